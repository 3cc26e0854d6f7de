#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/SerialPort.h"

// One serial port of the system: the virtual COM port under which an instrument shows up on USB.
// Opens with a fixed line setting, reads what the driver has queued (never waiting), writes byte
// buffers (waiting at most the write timeout), reads and sets the modem lines, and keeps a record
// of the last failure. Every operation reports failure through its result (0 success, else the
// recorded number; reads and writes -1) and the record; only SetPortOpen raises.
//
// The port is named by its COM number (see platform/PortEnumerator.h for the mapping to device
// nodes) or, when DevicePath is set, by that path.
class clsComIO {
 public:
  clsComIO();
  ~clsComIO();
  clsComIO(const clsComIO&) = delete;
  clsComIO& operator=(const clsComIO&) = delete;

  // True from a successful open until CommClose. Setting True on a closed port runs CommOpen with
  // PortNumber and PortSettings, False on an open one CommClose; a failure raises object error
  // base + the recorded number with the recorded source and message.
  bool PortOpen() const { return m_port.IsOpen(); }
  void SetPortOpen(bool open);

  // The setters only store; a new value takes effect at the next open (or CommSet).
  int32_t PortNumber() const { return m_portNumber; }
  void SetPortNumber(int32_t n) { m_portNumber = n; }
  // The device node opened in place of the one PortNumber names; "" (default) uses PortNumber.
  const std::string& DevicePath() const { return m_devicePath; }
  void SetDevicePath(std::string path) { m_devicePath = std::move(path); }
  const std::string& PortSettings() const { return m_settings; }
  void SetPortSettings(std::string settings) { m_settings = std::move(settings); }
  // Driver queue sizes asked for at open (bytes). The driver's queues here have a fixed size, so
  // they are kept for the callers only.
  int32_t RxBufferSize() const { return m_rxBufferSize; }
  void SetRxBufferSize(int32_t n) { m_rxBufferSize = n; }
  int32_t TxBufferSize() const { return m_txBufferSize; }
  void SetTxBufferSize(int32_t n) { m_txBufferSize = n; }
  // Longest a write waits for the driver, ms (1000); takes effect at once.
  int32_t WriteTimeout() const { return m_writeTimeout; }
  void SetWriteTimeout(int32_t ms) { m_writeTimeout = ms; }

  // The system's text for an error number, trimmed of blanks at both ends.
  static std::string GetSystemMessage(int32_t errorCode);

  int32_t CommOpen(int16_t portNumber, const std::string& settings);
  // Applies a new line setting to the open port.
  int32_t CommSet(const std::string& settings);
  int32_t CommClose();
  // Discards everything queued in both directions.
  int32_t CommFlush();
  // Reads what is queued, at most size bytes (0 = no limit): the count read, 0 when nothing is
  // queued (data untouched), -1 on failure. data holds exactly the bytes read.
  int32_t CommReadB(std::vector<uint8_t>& data, int32_t size);
  // Text twin: at most size and never more than 1024 characters (Latin-1 on the wire).
  int32_t CommRead(std::string& data, int32_t size);
  // Writes all bytes: the count written (short when the write timeout ended the call, which is
  // recorded as a timed-out write), -1 on failure.
  int32_t CommWriteB(std::span<const uint8_t> data);
  int32_t CommWrite(const std::string& data);
  // Modem status word (ModemStatus bits). A port without modem lines reads 0.
  int32_t CommGetLine(int32_t& line);
  // state = (modem status AND line) > 0.
  int32_t CommGetLine2(int32_t line, bool& state);
  // line 1 break, 2 DTR, 3 RTS; any other line is refused with the invalid-argument error.
  int32_t CommSetLine2(int32_t line, bool state);

  // The output lines CommSetLine2 drives, and the seam it drives them through: the port itself
  // unless replaced (a test records there what a pseudo-terminal cannot show). Returns 0 or errno.
  enum class OutputLine { Break, Dtr, Rts };
  std::function<int(OutputLine, bool)> SetOutputLine;
  // Bytes read and written since the object was made (diagnostics, tests).
  uint64_t BytesRead() const { return m_bytesRead; }
  uint64_t BytesWritten() const { return m_bytesWritten; }
  // Purges and closes since the object was made: only these can throw written bytes away.
  uint64_t Discards() const { return m_discards; }

  // The recorded number; message = "Error (" number "): " source " - " message.
  int32_t CommGetError(std::string& message) const;
  int32_t CommGetError2(std::string& source, std::string& message) const;

 private:
  void Record(int32_t number, const std::string& source, const std::string& message);
  // A failed system call: "Port is not connected" for error 2, else the system's text.
  int32_t RecordSystem(int err, const std::string& source);
  // A failed read or write: the system's text and the port's line error flags.
  void RecordIo(int err, const std::string& source);
  int32_t RecordUnexpected(const std::string& source);

  SerialPort m_port;
  int32_t m_portNumber = 1;
  std::string m_devicePath;
  std::string m_settings = "baud=256000 parity=N data=8 stop=1";
  int32_t m_rxBufferSize = 1024;
  int32_t m_txBufferSize = 1024;
  int32_t m_writeTimeout = 1000;
  SerialState m_state;
  uint64_t m_bytesRead = 0;
  uint64_t m_bytesWritten = 0;
  uint64_t m_discards = 0;
  int32_t m_errorNumber = 0;
  std::string m_errorSource;
  std::string m_errorMessage;
};
