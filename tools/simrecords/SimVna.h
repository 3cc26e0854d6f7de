#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/simrecords/SimDut.h"
#include "tools/simrecords/SimRecords.h"
#include "tools/simrecords/SimSweeps.h"

// The whole command protocol of the instrument on its command channel, as the instrument answers
// it: identity, settings and ports, temperatures, self test, the I/O expander, the LEDs, its files
// (command 0x0016), idle sampling and, through SimInstrument, its parameters, sweeps and sweep
// runs, measuring a modelled device. Messages in, messages out; no link, no clock.
namespace simrecords {

// The instrument's file store as the command set reaches it; names are upper case.
class SimFiles {
 public:
  virtual ~SimFiles() = default;
  virtual Bytes* Find(const std::string& name) = 0;
  virtual Bytes& Create(const std::string& name) = 0;
  virtual bool Remove(const std::string& name) = 0;
};

class SimFileMap : public SimFiles {
 public:
  Bytes* Find(const std::string& name) override;
  Bytes& Create(const std::string& name) override { return files[name]; }
  bool Remove(const std::string& name) override { return files.erase(name) > 0; }
  std::map<std::string, Bytes> files;
};

class SimVna {
 public:
  // Instrument error codes of the file command.
  static constexpr uint32_t kFileSyntax = 1;
  static constexpr uint32_t kFileNotFound = 2;
  static constexpr uint32_t kFilePieceTooLarge = 18;

  // A Zarit of this family with ports 1 and 2, firmware 1.01.12, measuring a through.
  SimVna();
  SimVna(const SimVna&) = delete;
  SimVna& operator=(const SimVna&) = delete;

  DeviceInfo deviceInfo;
  HardwareConfig hardware;
  UsbConfig usb;
  Options options;
  FirmwareVersion firmware;
  Settings settings, defaultSettings;
  std::array<PortState, 3> ports{}, defaultPorts{};
  std::array<int32_t, 3> temperatureMilli{31500, 32250, 30750};
  std::string serial = "SIM-0001";
  // The self test's answer (command 0x11): result 2 is a pass; the text lists what failed.
  uint32_t selfTestResult = 2;
  std::string selfTestText = "Self test passed";

  // The parameters, sweeps and sweep engine; it measures `measurement`.
  SimInstrument sweeps;
  SimMeasurement measurement;

  // The store the file command works on (the command set's own one unless set).
  SimFiles* files = &ownFiles;
  SimFileMap ownFiles;
  // A read asking for more than this answers error 18 (ask for smaller pieces).
  uint32_t maxFileRead = 4000;

  // Idle sampling as last requested (command 0x121).
  bool idleOn = false;
  uint16_t idleMask = 0;
  uint32_t idleIntervalMs = 500;
  // The report the instrument sends now with the requested mask.
  Bytes IdleSampleMessage() const;

  // The replies to one message from the host, in order; nothing for a message that is no command
  // message.
  std::vector<Bytes> Handle(const Bytes& message);
  // Commands received, in order.
  std::vector<Header> received;

 private:
  std::vector<Bytes> File(const Header& h, const Bytes& in);
  int32_t pcaHandle = 0;
};

// An error reply of the instrument: the action with bit 15, Param1 the code or line, the payload
// the given text and a 0 byte.
Bytes ErrorReplyFor(const Header& h, uint32_t param1, const std::string& text);

}  // namespace simrecords
