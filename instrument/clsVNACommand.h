#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "instrument/clsVNACommandFile.h"
#include "instrument/clsVNAIdleSample.h"
#include "instrument/clsVNAPort.h"
#include "instrument/clsVNAProtocol.h"
#include "instrument/clsVNASettings.h"
#include "instrument/clsVNASweepManager.h"
#include "instrument/clsVNASystem.h"
#include "platform/Collection.h"
#include "platform/Event.h"
#include "platform/EventLoop.h"

class clsSocket;
class clsTransport;

// The one command layer of the program: speaks the instrument's command protocol on channel 400,
// owns the mirrored instrument state (identity, current and default settings and ports, the port
// temperatures, the sweep manager), sends every request and dispatches every reply by its command
// group. Nobody else talks to the command channel: the sweep manager and the identity object raise
// SendPacket, which this layer sends. Files of the instrument's own store are written, read and
// deleted here too (command 0x0016).
//
// Everything runs on the event loop's thread; replies arrive inside the transport's service tick.
// A reply that fails (an error reply of the instrument, a record that cannot be read) is reported
// once the tick has returned and the next reply is handled normally.
class clsVNACommand {
 public:
  static constexpr int32_t kCommandChannel = 400;
  static constexpr int32_t kReadWriteMode = 3;
  // Largest read piece (bytes) for newer firmware, after the start and every disconnect.
  static constexpr int32_t kDefaultMaxReadSize = 2000;
  // Firmware older than this takes a write as one packet and reads of at most kSingleReadSize.
  static constexpr const char* kMultipleWriteFirmware = "1.00.283";
  static constexpr int32_t kSingleReadSize = 13000;
  static constexpr int32_t kWritePieceSize = 4000;
  static constexpr int32_t kDefaultReadSize = 25000;
  // The instrument's error code for "ask for smaller pieces".
  static constexpr int32_t kFileErrorPieceTooLarge = 18;
  // The piece size never halves below this; a read is restarted at most kMaxReadRetries times.
  // Past either the read ends with the instrument's error.
  static constexpr int32_t kMinReadSize = 16;
  static constexpr int32_t kMaxReadRetries = 8;
  // RWLength of a FileIO error for a read whose request the instrument never answered.
  static constexpr int32_t kFileErrorTimedOut = -1;
  // Pause after each piece of a multi-packet write (s).
  static constexpr double kWritePause = 0.3;

  // Command codes.
  static constexpr int32_t kCmdDeviceInfo = 0x0002;
  static constexpr int32_t kCmdSerial = 0x0003;
  static constexpr int32_t kCmdHardwareConfig = 0x0004;
  static constexpr int32_t kCmdFirmwareVersion = 0x0005;
  static constexpr int32_t kCmdSelfTest = 0x0011;
  static constexpr int32_t kCmdReboot = 0x0013;
  static constexpr int32_t kCmdInstallPCA9554 = 0x0014;
  static constexpr int32_t kCmdAccessPCA9554 = 0x0015;
  static constexpr int32_t kCmdFile = 0x0016;
  static constexpr int32_t kCmdUsbConfig = 0x0017;
  static constexpr int32_t kCmdSettings = 0x010B;
  static constexpr int32_t kCmdPortState = 0x010C;
  static constexpr int32_t kCmdVnaConfig = 0x010E;
  static constexpr int32_t kCmdTemperature = 0x0304;
  static constexpr int32_t kCmdLedOverride = 0x0501;
  // Actions of the file command.
  static constexpr int32_t kFileRead = 1;
  static constexpr int32_t kFileWrite = 2;
  static constexpr int32_t kFileDelete = 4;
  static constexpr int32_t kFileWriteReplace = 6;

  explicit clsVNACommand(IEventLoop& loop = EventLoop());
  ~clsVNACommand();
  clsVNACommand(const clsVNACommand&) = delete;
  clsVNACommand& operator=(const clsVNACommand&) = delete;

  // Creates the identity, settings and port objects; with a transport also the command channel
  // (400, send and receive), the sweep manager and the codec on that channel. Called once, before
  // the link connects.
  void InitTransport(const std::shared_ptr<clsTransport>& transport);
  // As InitTransport, on a channel of another kind (a recorded channel in tests).
  void InitChannel(const std::shared_ptr<IVNAChannel>& channel);

  // The command channel; none before InitTransport opened it.
  const std::shared_ptr<clsSocket>& Socket() const { return m_socket; }

  // Raises SendPacketEvent, then sends through the codec; true when the message was handed to the
  // channel (false before InitTransport). A field too wide for its 16 bits raises Overflow.
  bool SendPacket(int32_t command, int32_t action, int32_t channel, int32_t param1, int32_t param2, int32_t length,
                  const std::vector<uint8_t>& data);
  // One command as text: Command, Action, Channel, Param1, Param2 in hexadecimal joined by ",";
  // with a payload also its Length and bytes ("10B,2,0,1,0,3,00 20 FF").
  static std::string GetEventText(int32_t command, int32_t action, int32_t channel, int32_t param1, int32_t param2,
                                  int32_t length, const std::vector<uint8_t>& data);

  // Re-reads identity, settings, ports, parameters and sweeps; the loading flags stay as they are.
  void RefreshAll();
  void LoadSettings();
  // Current state of all three ports.
  void LoadPorts();
  // Read-back state of all three ports.
  void ReadPorts();
  void LoadTemperature();
  // The current settings / the three current ports to the instrument (refresh: have them sent back).
  void UploadSettings(bool refresh = false);
  void UploadPorts(bool refresh = false);

  // Writes all of data to the instrument's file from fileOffset: one packet for older firmware,
  // else 4000-byte pieces each followed by a pause in which the loop runs (so the caller may be
  // re-entered). No reply is awaited. Raises object error 0 when the instrument is not connected,
  // when the link drops during the write, or when a write is already running; a single packet
  // beyond 32767 bytes raises Overflow. Nothing for empty data.
  void WriteFile(const std::string& fileName, int32_t fileOffset, const std::vector<uint8_t>& data, bool overWrite);
  // Starts a read of at most readSize bytes (0: 25000) from fileOffset; the data arrive through
  // FileIO. A read of that name (letter case ignored) still running raises object error 12345; a
  // read while not connected raises object error 0.
  void ReadFile(const std::string& fileName, int32_t readSize, int32_t fileOffset = 0);
  void DeleteFile(const std::string& fileName);

  void SetSerial(const std::string& serial);
  // Port bits 1, 2, 4; colour bits 1 red, 2 green, 4 blue; state 0 off, 1 on, 2 blink, 3 fast.
  void OverrideLedState(int32_t port, int32_t color, int32_t state);
  // Sends the reboot as the link's last frame (the port closes behind it), pings held meanwhile;
  // beeps. A failure is shown in the error report.
  void Reboot(int32_t bootMode);
  // Raise Suspend with 1, 2, 0 and 3; nothing is sent.
  void SuspendSweep() { Suspend(1); }
  void HaltSweep() { Suspend(2); }
  void ResumeSweep() { Suspend(0); }
  void ResetSuspend() { Suspend(3); }

  // The mirrored state; none before InitTransport (the sweep manager also without a transport).
  const std::shared_ptr<clsVNASystem>& VNASystem() const { return m_system; }
  const std::shared_ptr<clsVNASettings>& VNASettings() const { return m_currentSettings; }
  const std::shared_ptr<clsVNASettings>& DefaultSettings() const { return m_defaultSettings; }
  // The current port object of index 0..2; none for any other index.
  std::shared_ptr<clsVNAPort> VNAPort(int16_t port) const;
  std::shared_ptr<clsVNAPort> DefaultPort(int16_t port) const;
  const std::shared_ptr<clsVNASweepManager>& VNASweepManager() const { return m_sweepManager; }

  bool Connected() const;
  // From a connect until both lists have completed once.
  bool LoadingVNA() const { return m_loadingParameters || m_loadingSweeps; }
  // Degrees; a port outside 0..2 raises Subscript out of range.
  double Temperature(int32_t port) const;
  std::array<double, 3> Temperatures() const { return m_temperatures; }
  // The transport's, through the command channel; 0 without one.
  int32_t TransmitSpeed() const;
  void SetTransmitSpeed(int32_t value);
  int32_t TransmitSpeedLow() const;
  int32_t TransmitSpeedHigh() const;

  // File transfer state: firmware older than 1.00.283 (from the last firmware reply), the read
  // piece size, and the reads in progress keyed by file name.
  bool SingleWrite() const { return m_singleWrite; }
  int32_t MaxReadSize() const { return m_maxReadSize; }
  const Collection<std::shared_ptr<clsVNACommandFile>>& PendingReads() const { return m_pendingReads; }
  // A read whose request has gone unanswered this long (ms of loop time) ends with a FileIO error.
  int32_t FileTimeoutMs = 5000;

  // Port bits of a received Channel to a port index: bit 8 gives 4, bit 4 gives 2, bit 2 gives 1,
  // else 0 (so 1 gives 0, 2 and 3 give 1, 4 to 7 give 2).
  static int32_t ChannelToPort(int32_t channel);

  // The channel opened (after every loading request went out) or closed (after the mirror was
  // cleared).
  Event<bool> Connect;
  // Every message sent, before it goes out; every message received, before it is handled.
  VNAPacketEvent SendPacketEvent;
  VNAPacketEvent ReceivePacket;
  // A settings (Port 0) or port reply (Port = port index) was stored: Port, Command, IsDefault.
  Event<int32_t, int32_t, bool> SettingsChange;
  // An identity record was stored.
  Event<> SystemChange;
  // The parameter / sweep list completed outside the first load after a connect.
  Event<> SweepsParameterListChange;
  Event<> SweepListChange;
  // The first parameter / sweep list after a connect is complete.
  Event<> SweepsParameterListLoaded;
  Event<> SweepListLoaded;
  Event<const SweepPtr&, const TracePtr&> SweepTrace;
  // A temperature reply was stored.
  Event<> TemperatureEvent;
  Event<int32_t, int32_t> SweepProgress;
  // A file operation completed or failed: FileName, Action (bit 15 set on failure), RWLength,
  // FileOffset, Length, Data.
  Event<const std::string&, int32_t, int32_t, int32_t, int32_t, const std::vector<uint8_t>&> FileIO;
  // TestLevel, TestResult, ResultText; SelfTest2 for replies with Action bit 4.
  Event<int32_t, int32_t, const std::string&> SelfTest;
  Event<int32_t, int32_t, const std::string&> SelfTest2;
  // The command channel's port failed: ErrorNumber, ErrorSource, ErrorDescription.
  Event<int32_t, const std::string&, const std::string&> PortError;
  Event<const std::shared_ptr<clsVNAIdleSample>&> IdleSample;
  Event<int32_t, int32_t> PCA9554Status;
  // 0 resume, 1 suspend, 2 halt, 3 reset.
  Event<int32_t> Suspend;

 private:
  void CreateMirror();
  void Bind(const std::shared_ptr<IVNAChannel>& channel);
  std::shared_ptr<clsTransport> LinkTransport() const;

  void Protocol_Connect(int32_t readWriteMode);
  void Protocol_PacketReceived(int32_t command, int32_t action, int32_t channel, int32_t param1, int32_t param2,
                               int32_t length, const std::vector<uint8_t>& data);
  void HandleSystemPacket(int32_t command, int32_t action, int32_t channel, int32_t param1, int32_t param2,
                          int32_t length, const std::vector<uint8_t>& data);
  void HandleVnaPacket(int32_t command, int32_t action, int32_t channel, int32_t param1, int32_t param2,
                       int32_t length, const std::vector<uint8_t>& data);
  void HandleTemperaturePacket(int32_t command, int32_t channel, int32_t param1);
  void HandleFilePacket(int32_t action, int32_t param1, int32_t param2, const std::vector<uint8_t>& data);
  void ParametersComplete();
  void SweepsComplete();

  // Logs, once per connection and command, a record reply shorter than its record of size bytes.
  void NoteRecordSize(int32_t command, size_t received, int32_t size);
  void LoadSystem();
  void LoadAll();
  void ClearDeviceState();

  void WriteFileSingle(const std::string& fileName, int32_t fileOffset, const std::vector<uint8_t>& data,
                       bool overWrite);
  void StartRead(const std::string& fileName, int32_t readSize, int32_t fileOffset, int32_t retries);
  int32_t RequestFileRead(const std::string& name, int32_t wanted, int32_t offset);
  void RemoveRead(const std::string& name);
  void CheckReadTimeouts();
  void UpdateReadTimer();
  void WaitSeconds(double seconds);

  IEventLoop& m_loop;
  std::shared_ptr<clsSocket> m_socket;
  std::shared_ptr<IVNAChannel> m_channel;
  std::unique_ptr<clsVNAProtocol> m_protocol;
  std::shared_ptr<clsVNASystem> m_system;
  std::shared_ptr<clsVNASweepManager> m_sweepManager;
  std::shared_ptr<clsVNASettings> m_currentSettings;
  std::shared_ptr<clsVNASettings> m_defaultSettings;
  std::array<std::shared_ptr<clsVNAPort>, 3> m_currentPorts;
  std::array<std::shared_ptr<clsVNAPort>, 3> m_defaultPorts;
  std::array<double, 3> m_temperatures{};
  bool m_loadingParameters = false;
  bool m_loadingSweeps = false;
  // Commands whose short records this connection has logged already.
  std::set<int32_t> m_shortRecordsLogged;

  bool m_singleWrite = false;
  int32_t m_maxReadSize = kDefaultMaxReadSize;
  Collection<std::shared_ptr<clsVNACommandFile>> m_pendingReads;
  IEventLoop::TimerId m_readTimer = 0;
  bool m_writeBusy = false;

  std::vector<Event<>::Subscription> m_plainSubs;
  Event<int32_t>::Subscription m_connectSub;
  VNAPacketEvent::Subscription m_packetSub;
  std::vector<VNAPacketEvent::Subscription> m_sendSubs;
  Event<int32_t, int32_t>::Subscription m_pcaSub;
  Event<int32_t, int32_t>::Subscription m_progressSub;
  Event<const SweepPtr&, const TracePtr&>::Subscription m_traceSub;
  Event<const std::shared_ptr<clsVNAIdleSample>&>::Subscription m_idleSub;
  Event<int32_t, const std::string&, const std::string&>::Subscription m_portErrorSub;
};

// The program-wide command object made by the link start-up; none before it. Measurement
// configurations and the idle-sampling view take it when they are created.
std::shared_ptr<clsVNACommand> ProgramVnaCommand();
void SetProgramVnaCommand(std::shared_ptr<clsVNACommand> command);
