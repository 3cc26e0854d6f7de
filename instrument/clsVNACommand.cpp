/*
 * Mirrors the instrument's state (system records, default and current settings, three ports and
 * temperatures) and is the single path for packets in both directions. Outgoing packets from the
 * mirror, the sweep manager and the public calls all pass through SendPacket, which raises
 * SendPacketEvent and hands them to the protocol. Incoming packets arrive in
 * Protocol_PacketReceived and are routed by command group into the mirror, the sweep manager or
 * events. InitTransport or InitChannel must run first: CreateMirror builds the objects and Bind
 * attaches the protocol. File reads are kept in m_pendingReads and watched by a timer while any
 * read is open.
 */
#include "instrument/clsVNACommand.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <thread>

#include "foundation/AppHooks.h"
#include "foundation/modHelpers.h"
#include "foundation/modMain.h"
#include "instrument/clsVNASocketChannel.h"
#include "instrument/modVNAFuncs.h"
#include "link/clsSocket.h"
#include "link/clsTransport.h"
#include "platform/Error.h"
#include "platform/Numeric.h"

namespace {

constexpr const char* kSource = "clsVNACommand";
constexpr int32_t kBit12 = 0x1000;
constexpr int32_t kPortBits[3] = {1, 2, 4};

// A function-local static holds the program-wide command. ProgramVnaCommand returns the pointer by
// value, and SetProgramVnaCommand replaces it.
std::shared_ptr<clsVNACommand>& ProgramCommandSlot() {
  static std::shared_ptr<clsVNACommand> command;
  return command;
}

// The payload's text up to its first 0 byte (all of it without one).
std::string PayloadText(const std::vector<uint8_t>& data) {
  int32_t pos = 0;
  return modVNAFuncs::GetStringBytes(data, pos);
}

// The error an error reply of the instrument raises. The instrument group's wording has no blank
// after "File".
Error ErrorReplyError(int32_t command, int32_t param1, const std::vector<uint8_t>& data, bool systemGroup) {
  // Only the low 16 bits of the command are shown; param1 is reported as the line and the payload
  // text as the file.
  const std::string text = "Error in command 0x" + HexStr(command & 0xFFFF, 4) + "\r\nLine " + std::to_string(param1) +
                           (systemGroup ? ", File " : ", File") + PayloadText(data);
  return Error::Object(0, kSource, text);
}

std::vector<uint8_t> NameBytes(const std::string& name) {
  std::vector<uint8_t> out;
  modVNAFuncs::StringToBytes(out, name);
  return out;
}

}  // namespace

std::shared_ptr<clsVNACommand> ProgramVnaCommand() { return ProgramCommandSlot(); }
void SetProgramVnaCommand(std::shared_ptr<clsVNACommand> command) { ProgramCommandSlot() = std::move(command); }

clsVNACommand::clsVNACommand(IEventLoop& loop) : m_loop(loop) {}

clsVNACommand::~clsVNACommand() {
  // The timer is stopped first because its callback captures this. The subscriptions are then
  // dropped before the objects they listen to are released, and the socket and transport are
  // unhooked from each other last.
  if (m_readTimer != 0) m_loop.StopTimer(m_readTimer);
  m_connectSub.Reset();
  m_packetSub.Reset();
  if (m_protocol) m_protocol->SetSocket(nullptr);
  m_protocol.reset();
  m_portErrorSub.Reset();
  if (m_socket) m_socket->SetTransport(nullptr);
}

// ---- Set-up ----

void clsVNACommand::CreateMirror() {
  // Every call builds new mirror objects and clears m_sendSubs, so a second initialisation starts
  // from empty state instead of adding a second forwarding subscription.
  m_maxReadSize = kDefaultMaxReadSize;
  m_system = std::make_shared<clsVNASystem>();
  m_currentSettings = std::make_shared<clsVNASettings>();
  m_defaultSettings = std::make_shared<clsVNASettings>();
  for (size_t i = 0; i < 3; ++i) {
    m_currentPorts[i] = std::make_shared<clsVNAPort>();
    m_defaultPorts[i] = std::make_shared<clsVNAPort>();
  }
  m_sendSubs.clear();
  m_sendSubs.push_back(m_system->SendPacket.Subscribe(
      [this](int32_t c, int32_t a, int32_t ch, int32_t p1, int32_t p2, int32_t len, const std::vector<uint8_t>& d) {
        SendPacket(c, a, ch, p1, p2, len, d);
      }));
  m_pcaSub = m_system->PCA9554Status.Subscribe([this](int32_t handle, int32_t value) { PCA9554Status(handle, value); });
}

void clsVNACommand::Bind(const std::shared_ptr<IVNAChannel>& channel) {
  // Bind runs after CreateMirror: it appends to m_sendSubs, which CreateMirror has just cleared.
  m_sweepManager = std::make_shared<clsVNASweepManager>();
  m_sendSubs.push_back(m_sweepManager->SendPacket.Subscribe(
      [this](int32_t c, int32_t a, int32_t ch, int32_t p1, int32_t p2, int32_t len, const std::vector<uint8_t>& d) {
        SendPacket(c, a, ch, p1, p2, len, d);
      }));
  m_progressSub = m_sweepManager->SweepProgress.Subscribe(
      [this](int32_t received, int32_t total) { SweepProgress(received, total); });
  m_traceSub = m_sweepManager->SweepTrace.Subscribe(
      [this](const SweepPtr& sweep, const TracePtr& trace) { SweepTrace(sweep, trace); });
  m_idleSub = m_sweepManager->IdleSample.Subscribe(
      [this](const std::shared_ptr<clsVNAIdleSample>& sample) { IdleSample(sample); });
  m_plainSubs.clear();
  m_plainSubs.push_back(m_sweepManager->SweepParametersComplete.Subscribe([this] { ParametersComplete(); }));
  m_plainSubs.push_back(m_sweepManager->SweepsCompleteEvent.Subscribe([this] { SweepsComplete(); }));

  m_channel = channel;
  m_protocol = std::make_unique<clsVNAProtocol>();
  m_connectSub = m_protocol->Connect.Subscribe([this](int32_t mode) { Protocol_Connect(mode); });
  m_packetSub = m_protocol->PacketReceived.Subscribe(
      [this](int32_t c, int32_t a, int32_t ch, int32_t p1, int32_t p2, int32_t len, const std::vector<uint8_t>& d) {
        Protocol_PacketReceived(c, a, ch, p1, p2, len, d);
      });
  m_protocol->SetSocket(channel);
}

void clsVNACommand::InitTransport(const std::shared_ptr<clsTransport>& transport) {
  CreateMirror();
  // Without a transport only the mirror exists: no protocol is bound, so SendPacket returns false
  // and Connected is false.
  if (!transport) return;
  m_socket = transport->CreateSocket(kCommandChannel, kReadWriteMode);
  m_socket->MonitorAll = false;
  m_portErrorSub = m_socket->PortError.Subscribe(
      [this](int32_t number, const std::string& source, const std::string& text) { PortError(number, source, text); });
  Bind(std::make_shared<clsVNASocketChannel>(m_socket));
}

void clsVNACommand::InitChannel(const std::shared_ptr<IVNAChannel>& channel) {
  CreateMirror();
  if (!channel) return;
  Bind(channel);
}

std::shared_ptr<clsTransport> clsVNACommand::LinkTransport() const {
  return m_socket ? m_socket->Transport() : nullptr;
}

// ---- Sending ----

bool clsVNACommand::SendPacket(int32_t command, int32_t action, int32_t channel, int32_t param1, int32_t param2,
                               int32_t length, const std::vector<uint8_t>& data) {
  // The event is raised before the protocol check, so listeners see every packet even when there
  // is no protocol to send it.
  SendPacketEvent(command, action, channel, param1, param2, length, data);
  if (!m_protocol) return false;
  return m_protocol->SendPacket(command, action, channel, param1, param2, length, data, false);
}

std::string clsVNACommand::GetEventText(int32_t command, int32_t action, int32_t channel, int32_t param1,
                                        int32_t param2, int32_t length, const std::vector<uint8_t>& data) {
  std::string text = HexStr(command) + "," + HexStr(action) + "," + HexStr(channel) + "," + HexStr(param1) + "," +
                     HexStr(param2);
  if (length > 0) {
    // The dump is clamped to the bytes present; for example, length 10 with a 4-byte payload lists
    // 4 bytes and reports length 4.
    if (static_cast<size_t>(length) > data.size()) length = static_cast<int32_t>(data.size());
    text += "," + HexStr(length) + ",";
    for (int32_t i = 0; i < length; ++i) {
      if (i > 0) text += " ";
      text += HexStr(data[static_cast<size_t>(i)], 2);
    }
  }
  return text;
}

void clsVNACommand::LoadSystem() {
  // Each query uses action 1 with no payload; the replies fill m_system through HandleSystemPacket
  // or HandleVnaPacket.
  for (int32_t command : {kCmdDeviceInfo, kCmdUsbConfig, kCmdHardwareConfig, kCmdVnaConfig, kCmdFirmwareVersion})
    SendPacket(command, 1, 0, 0, 0, 0, {});
}

void clsVNACommand::LoadSettings() { SendPacket(kCmdSettings, 1, 0, 1, 0, 0, {}); }
// Channel 7 addresses all three port bits. Replies whose param1 is 1 or 2 update the current
// ports, and 0 updates the defaults.
void clsVNACommand::LoadPorts() { SendPacket(kCmdPortState, 1, 7, 1, 0, 0, {}); }
void clsVNACommand::ReadPorts() { SendPacket(kCmdPortState, 1, 7, 2, 0, 0, {}); }
void clsVNACommand::LoadTemperature() { SendPacket(kCmdTemperature, 1, 7, 0, 0, 0, {}); }

void clsVNACommand::UploadSettings(bool refresh) {
  if (!m_currentSettings) throw Error::Runtime(RtErr::ObjectNotSet, "clsVNACommand.UploadSettings");
  std::vector<uint8_t> record;
  m_currentSettings->GetSettings(record);
  // The action is 3 when a refresh is asked for, else 2; param1 1 targets the current settings,
  // matching the reply path.
  SendPacket(kCmdSettings, refresh ? 3 : 2, 0, 1, 0, static_cast<int32_t>(record.size()), record);
}

void clsVNACommand::UploadPorts(bool refresh) {
  for (size_t i = 0; i < 3; ++i) {
    if (!m_currentPorts[i]) throw Error::Runtime(RtErr::ObjectNotSet, "clsVNACommand.UploadPorts");
    std::vector<uint8_t> record;
    m_currentPorts[i]->GetSettings(record);
    // One packet is sent per port, addressed by that port's single channel bit: 1, 2 or 4.
    SendPacket(kCmdPortState, refresh ? 3 : 2, kPortBits[i], 1, 0, static_cast<int32_t>(record.size()), record);
  }
}

void clsVNACommand::RefreshAll() {
  LoadSystem();
  LoadSettings();
  LoadPorts();
  if (m_sweepManager) {
    m_sweepManager->RefreshSweepParameters();
    m_sweepManager->RefreshSweeps();
  }
}

void clsVNACommand::SetSerial(const std::string& serial) {
  std::vector<uint8_t> data = NameBytes(serial);
  SendPacket(kCmdSerial, 2, 0, 0, 0, static_cast<int32_t>(data.size()), data);
}

void clsVNACommand::OverrideLedState(int32_t port, int32_t color, int32_t state) {
  SendPacket(kCmdLedOverride, 2, port, color, state, 0, {});
}

void clsVNACommand::Reboot(int32_t bootMode) {
  try {
    auto transport = LinkTransport();
    // The ping interval is set to 0 around the reboot packet and the previous interval is restored
    // afterwards. An Error is shown to the user rather than raised.
    const int32_t pingInterval = transport ? transport->PingInterval() : 0;
    if (transport) transport->SetPingInterval(0);
    if (m_protocol) m_protocol->SendPacket(kCmdReboot, 2, 0, bootMode, 0, 0, {}, true);
    if (transport) transport->SetPingInterval(pingInterval);
    if (IAppHooks* hooks = AppHooks()) hooks->Beep();
  } catch (const Error& e) {
    ShowErrorReport(e.Number, e.Description, e.Source);
  }
}

// ---- State ----

std::shared_ptr<clsVNAPort> clsVNACommand::VNAPort(int16_t port) const {
  if (port < 0 || port > 2) return nullptr;
  return m_currentPorts[static_cast<size_t>(port)];
}

std::shared_ptr<clsVNAPort> clsVNACommand::DefaultPort(int16_t port) const {
  if (port < 0 || port > 2) return nullptr;
  return m_defaultPorts[static_cast<size_t>(port)];
}

bool clsVNACommand::Connected() const { return m_protocol && m_protocol->Connected(); }

double clsVNACommand::Temperature(int32_t port) const {
  if (port < 0 || port > 2) throw Error::Runtime(RtErr::SubscriptOutOfRange, "clsVNACommand.Temperature");
  return m_temperatures[static_cast<size_t>(port)];
}

int32_t clsVNACommand::TransmitSpeed() const {
  auto t = LinkTransport();
  return t ? t->TransmitSpeed() : 0;
}

void clsVNACommand::SetTransmitSpeed(int32_t value) {
  if (auto t = LinkTransport()) t->SetTransmitSpeed(value);
}

int32_t clsVNACommand::TransmitSpeedLow() const { return LinkTransport() ? clsTransport::TransmitSpeedLow : 0; }
int32_t clsVNACommand::TransmitSpeedHigh() const { return LinkTransport() ? clsTransport::TransmitSpeedHigh : 0; }

// The highest set bit wins: 8 gives 4, which the port-state handler rejects; 4 gives 2, 2 gives 1,
// and anything else 0. So channel 7 maps to index 2 and channel 3 to index 1.
int32_t clsVNACommand::ChannelToPort(int32_t channel) {
  if (channel & 8) return 4;
  if (channel & 4) return 2;
  if (channel & 2) return 1;
  return 0;
}

void clsVNACommand::ClearDeviceState() {
  if (m_system) m_system->Clear();
  if (m_currentSettings) m_currentSettings->Clear();
  for (auto& p : m_currentPorts)
    if (p) p->Clear();
}

// ---- Connecting ----

void clsVNACommand::LoadAll() {
  LoadSystem();
  LoadSettings();
  LoadPorts();
  // The flags are set before the manager starts loading, so the first completion events count as
  // the initial load (the Loaded events) and later ones as changes.
  m_loadingParameters = true;
  m_loadingSweeps = true;
  if (m_sweepManager) {
    m_sweepManager->LoadParameters();
    m_sweepManager->LoadSweeps();
  }
}

void clsVNACommand::NoteRecordSize(int32_t command, size_t received, int32_t size) {
  // Only short records are logged, and the set insert lets each command through once per
  // connection. For example, a settings reply shorter than kRecordSize is logged the first time
  // and is silent the next time.
  if (received >= static_cast<size_t>(size) || !m_shortRecordsLogged.insert(command).second) return;
  // The buffer fits "0x", four hex digits and the terminator.
  char hex[8];
  std::snprintf(hex, sizeof hex, "0x%04X", static_cast<unsigned>(command) & 0xFFFFu);
  DebugPrint(">>> Short record: command " + std::string(hex) + " carries " + std::to_string(received) + " of " +
             std::to_string(size) + " bytes; the fields past its end read as zero");
}

void clsVNACommand::Protocol_Connect(int32_t readWriteMode) {
  // Each connection may be another instrument with other firmware: log its short records afresh.
  m_shortRecordsLogged.clear();
  // A non-zero mode is a new connection: everything is reloaded, then Connect(true) is raised.
  if (readWriteMode != 0) {
    LoadAll();
    Connect(true);
    return;
  }
  // On disconnect, the read size lowered by halving is reset and open reads are dropped with the
  // timer stopped. Partial traces are dropped and the mirror is cleared before Connect(false).
  m_maxReadSize = kDefaultMaxReadSize;
  if (m_pendingReads.Count() > 0)
    DebugPrint(">>> Data lost: " + std::to_string(m_pendingReads.Count()) + " file read(s) ended by the disconnect");
  m_pendingReads.Clear();
  UpdateReadTimer();
  // Parts of a trace from before the drop must never be joined with data of a later connection.
  if (m_sweepManager && m_sweepManager->PartialTraces().Count() > 0) {
    DebugPrint(">>> Data lost: " + std::to_string(m_sweepManager->PartialTraces().Count()) +
               " incomplete trace(s) ended by the disconnect");
    m_sweepManager->DropPartialTraces();
  }
  ClearDeviceState();
  Connect(false);
}

void clsVNACommand::ParametersComplete() {
  if (m_loadingParameters) {
    m_loadingParameters = false;
    SweepsParameterListLoaded();
  } else {
    SweepsParameterListChange();
  }
}

void clsVNACommand::SweepsComplete() {
  if (m_loadingSweeps) {
    m_loadingSweeps = false;
    SweepListLoaded();
  } else {
    SweepListChange();
  }
}

// ---- Replies ----

void clsVNACommand::Protocol_PacketReceived(int32_t command, int32_t action, int32_t channel, int32_t param1,
                                            int32_t param2, int32_t length, const std::vector<uint8_t>& data) {
  try {
    ReceivePacket(command, action, channel, param1, param2, length, data);
    // Packets are routed by the command's group (its upper bits): 0x0000 system, 0x0100
    // instrument, 0x0300 temperature. Any other group only raises ReceivePacket.
    switch (command & ~0xFF) {
      case 0x0000: HandleSystemPacket(command, action, channel, param1, param2, length, data); break;
      case 0x0100: HandleVnaPacket(command, action, channel, param1, param2, length, data); break;
      case 0x0300: HandleTemperaturePacket(command, channel, param1); break;
      default: break;
    }
  } catch (...) {
    // Inside the transport's tick: the report waits until the tick has returned.
    ReportCurrentError(kSource);
  }
}

void clsVNACommand::HandleSystemPacket(int32_t command, int32_t action, int32_t channel, int32_t param1,
                                       int32_t param2, int32_t length, const std::vector<uint8_t>& data) {
  // File error replies are not thrown here; HandleFilePacket turns them into FileIO events.
  if (IsErrorReply(action) && command != kCmdFile) throw ErrorReplyError(command, param1, data, true);
  switch (command) {
    case kCmdDeviceInfo:
      NoteRecordSize(command, data.size(), clsVNASystem::kDeviceInfoSize);
      m_system->PutDeviceInfo(data);
      SystemChange();
      break;
    case kCmdHardwareConfig:
      NoteRecordSize(command, data.size(), clsVNASystem::kHardwareConfigSize);
      m_system->PutHardwareConfig(data);
      SystemChange();
      break;
    case kCmdFirmwareVersion:
      NoteRecordSize(command, data.size(), clsVNASystem::kFirmwareVersionSize);
      m_system->PutFirmwareVersion(data);
      // Firmware older than kMultipleWriteFirmware switches file writes to one packet per write
      // and caps reads at kSingleReadSize.
      m_singleWrite = m_system->CompareFirmware(kMultipleWriteFirmware) < 0;
      DebugPrint(m_singleWrite ? "Single WriteFile" : "Multiple WriteFile");
      SystemChange();
      break;
    case kCmdSelfTest:
      // Action bit 0x10 selects the second self-test event.
      if (action & 0x10) SelfTest2(param1, param2, PayloadText(data));
      else SelfTest(param1, param2, PayloadText(data));
      break;
    case kCmdInstallPCA9554:
      m_system->HandleInstallPCA9554(command, action, channel, param1, param2, length, data);
      break;
    case kCmdAccessPCA9554:
      m_system->HandleAccessPCA9554(command, action, channel, param1, param2, length, data);
      break;
    case kCmdFile:
      HandleFilePacket(action, param1, param2, data);
      break;
    case kCmdUsbConfig:
      NoteRecordSize(command, data.size(), clsVNASystem::kUsbConfigSize);
      m_system->PutUsbConfig(data);
      SystemChange();
      break;
    default:
      break;
  }
}

void clsVNACommand::HandleVnaPacket(int32_t command, int32_t action, int32_t channel, int32_t param1,
                                    int32_t param2, int32_t length, const std::vector<uint8_t>& data) {
  // An error reply with bit 12 of the action set is not raised and falls through to the normal
  // handling below.
  if (IsErrorReply(action) && !(action & kBit12)) throw ErrorReplyError(command, param1, data, false);
  auto& manager = m_sweepManager;
  switch (command) {
    case clsVNASweepManager::kCmdParameterList:
      if (!manager) break;
      manager->PutParameterList(data);
      // An empty list asks for no records, so no record reply would ever complete it.
      if (manager->ParameterList().Count() == 0) ParametersComplete();
      break;
    case clsVNASweepManager::kCmdSweep:
      if (manager) manager->PutSweep(data);
      break;
    case clsVNASweepManager::kCmdParameter:
      if (manager) manager->PutParameter(data);
      break;
    case clsVNASweepManager::kCmdSweepList:
      if (!manager) break;
      manager->PutSweepList(data);
      if (manager->SweepList().Count() == 0) SweepsComplete();
      break;
    case clsVNASweepManager::kCmdSweepRun:
      if (manager) manager->HandleSweepData(command, action, channel, param1, param2, length, data);
      break;
    case clsVNASweepManager::kCmdIdleSample:
      if (manager) manager->HandleIdleSample(command, action, channel, param1, param2, length, data);
      break;
    case kCmdSettings:
      // param1 0 is the default record and 1 the current one; other values are ignored.
      if (param1 == 0 || param1 == 1) NoteRecordSize(command, data.size(), clsVNASettings::kRecordSize);
      if (param1 == 0) {
        m_defaultSettings->PutSettings(data);
        SettingsChange(0, command, true);
      } else if (param1 == 1) {
        m_currentSettings->PutSettings(data);
        SettingsChange(0, command, false);
      }
      break;
    case kCmdPortState: {
      const int32_t index = ChannelToPort(channel);
      // Channel bit 8 maps to index 4, which has no mirror slot.
      if (index > 2) throw Error::Runtime(RtErr::SubscriptOutOfRange, "clsVNACommand.HandleVnaPacket");
      if (param1 >= 0 && param1 <= 2) NoteRecordSize(command, data.size(), clsVNAPort::kRecordSize);
      if (param1 == 0) {
        m_defaultPorts[static_cast<size_t>(index)]->PutSettings(data);
        SettingsChange(index, command, true);
      } else if (param1 == 1 || param1 == 2) {
        m_currentPorts[static_cast<size_t>(index)]->PutSettings(data);
        SettingsChange(index, command, false);
      }
      break;
    }
    case kCmdVnaConfig:
      NoteRecordSize(command, data.size(), clsVNASystem::kVnaConfigSize);
      m_system->PutVnaConfig(data);
      SystemChange();
      break;
    default:
      break;
  }
}

void clsVNACommand::HandleTemperaturePacket(int32_t command, int32_t channel, int32_t param1) {
  if (command != kCmdTemperature) return;
  for (size_t i = 0; i < 3; ++i)
    if (channel & kPortBits[i]) m_temperatures[i] = static_cast<double>(param1) / 1000.0;
  TemperatureEvent();
}

// ---- Instrument files ----

void clsVNACommand::WaitSeconds(double seconds) {
  // The loop's clock is monotonic, so the time of day never ends the wait early or late.
  const double until = m_loop.Seconds() + seconds;
  while (m_loop.Seconds() < until) {
    // DoEvents lets replies and timers run during the wait, so handlers may re-enter this object;
    // this is why WriteFile refuses nested writes.
    m_loop.DoEvents();
    std::this_thread::yield();
  }
}

void clsVNACommand::WriteFileSingle(const std::string& fileName, int32_t fileOffset,
                                    const std::vector<uint8_t>& data, bool overWrite) {
  std::vector<uint8_t> payload = NameBytes(fileName);
  payload.insert(payload.end(), data.begin(), data.end());
  const int64_t length = static_cast<int64_t>(payload.size());
  // The name and the data travel in one packet whose length must fit in 16 bits, so above 32767
  // bytes this raises Overflow.
  if (length > INT16_MAX) throw Error::Runtime(RtErr::Overflow, "clsVNACommand.WriteFile");
  SendPacket(kCmdFile, overWrite ? kFileWriteReplace : kFileWrite, 0, static_cast<int32_t>(data.size()), fileOffset,
             static_cast<int32_t>(length), payload);
}

void clsVNACommand::WriteFile(const std::string& fileName, int32_t fileOffset, const std::vector<uint8_t>& data,
                              bool overWrite) {
  constexpr const char* source = "clsVNACommand.WriteFile";
  if (data.empty()) return;
  if (data.size() > static_cast<size_t>(INT32_MAX)) throw Error::Runtime(RtErr::Overflow, source);
  // A write inside the pauses of another would interleave two files' pieces and nest the waits.
  if (m_writeBusy) throw Error::Object(0, source, "A file write to the instrument is already running.");
  if (!Connected()) throw Error::Object(0, source, "The instrument is not connected.");
  if (m_singleWrite) {
    WriteFileSingle(fileName, fileOffset, data, overWrite);
    return;
  }
  // The guard below resets m_writeBusy on every exit, including the throws further down.
  m_writeBusy = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{m_writeBusy};

  const std::vector<uint8_t> name = NameBytes(fileName);
  const size_t head = name.size();
  std::vector<uint8_t> buffer(name);
  const int32_t count = static_cast<int32_t>(data.size());
  int32_t index = 0;
  int32_t remaining = count;
  for (;;) {
    // Each piece carries the name and up to kWritePieceSize bytes, sent at fileOffset plus the
    // bytes already sent. For example, 2500 bytes in pieces of 1000 go as 1000, 1000 and 500 at
    // offsets +0, +1000 and +2000.
    const int32_t piece = std::min(remaining, kWritePieceSize);
    buffer.resize(head + static_cast<size_t>(piece));
    std::copy_n(data.begin() + index, piece, buffer.begin() + static_cast<std::ptrdiff_t>(head));
    SendPacket(kCmdFile, overWrite ? kFileWriteReplace : kFileWrite, 0, piece, AddI32(fileOffset, index),
               static_cast<int32_t>(buffer.size()), buffer);
    // Only the first piece may replace the file; the later pieces write into it.
    overWrite = false;
    index += piece;
    remaining -= piece;
    // The pause follows every piece, the last one included, and the connection is checked before
    // the loop can end.
    WaitSeconds(kWritePause);
    // The pieces sent into a closed channel would be lost without a word.
    if (!Connected())
      throw Error::Object(0, source,
                          "The connection to the instrument was lost while writing " + fileName + " (" +
                              std::to_string(index) + " of " + std::to_string(count) + " bytes sent).");
    if (remaining == 0) break;
  }
}

void clsVNACommand::ReadFile(const std::string& fileName, int32_t readSize, int32_t fileOffset) {
  constexpr const char* source = "clsVNACommand.ReadFile";
  if (m_pendingReads.Exists(fileName))
    throw Error::Object(12345, source, "The file " + fileName + " is being read already.");
  // A readSize of 0 is allowed; StartRead turns it into the default size.
  if (readSize < 0 || fileOffset < 0) throw Error::Runtime(RtErr::InvalidCall, source);
  if (!Connected()) throw Error::Object(0, source, "The instrument is not connected.");
  StartRead(fileName, readSize, fileOffset, 0);
}

void clsVNACommand::StartRead(const std::string& fileName, int32_t readSize, int32_t fileOffset, int32_t retries) {
  if (readSize == 0) readSize = kDefaultReadSize;
  // Old firmware caps each read at kSingleReadSize.
  if (m_singleWrite && readSize > kSingleReadSize) readSize = kSingleReadSize;
  auto read = std::make_shared<clsVNACommandFile>();
  read->StartRead(fileName, fileOffset, readSize);
  read->Retries = retries;
  // The name is the key: an empty name (which no key can hold) is kept under a blank.
  m_pendingReads.Add(read, fileName.empty() ? std::string_view(" ") : std::string_view(read->FileName));
  // The time is stamped before sending, so the timeout counts from the request.
  read->RequestedAtMs = m_loop.TickCount();
  // The size actually requested may be smaller than readSize when m_maxReadSize has been lowered.
  read->CurrentReadSize = RequestFileRead(fileName, readSize, fileOffset);
  UpdateReadTimer();
}

int32_t clsVNACommand::RequestFileRead(const std::string& name, int32_t wanted, int32_t offset) {
  // m_maxReadSize is the cap that halving lowers after a piece-too-large error.
  const int32_t size = std::min(wanted, m_singleWrite ? kSingleReadSize : m_maxReadSize);
  std::vector<uint8_t> payload = NameBytes(name);
  SendPacket(kCmdFile, kFileRead, 0, size, offset, static_cast<int32_t>(payload.size()), payload);
  return size;
}

void clsVNACommand::DeleteFile(const std::string& fileName) {
  std::vector<uint8_t> payload = NameBytes(fileName);
  SendPacket(kCmdFile, kFileDelete, 0, 0, 0, static_cast<int32_t>(payload.size()), payload);
}

void clsVNACommand::RemoveRead(const std::string& name) {
  const std::string_view key = name.empty() ? std::string_view(" ") : std::string_view(name);
  // RemoveRead also updates the timer, which stops when the last read leaves.
  if (m_pendingReads.Exists(key)) m_pendingReads.Remove(key);
  UpdateReadTimer();
}

void clsVNACommand::HandleFilePacket(int32_t action, int32_t param1, int32_t param2,
                                     const std::vector<uint8_t>& data) {
  int32_t pos = 0;
  // pos moves past the name, so HandleReadData reads the file bytes that follow it.
  const std::string name = modVNAFuncs::GetStringBytes(data, pos);
  const std::string_view key = name.empty() ? std::string_view(" ") : std::string_view(name);
  std::shared_ptr<clsVNACommandFile> read = m_pendingReads.Exists(key) ? m_pendingReads.Item(key) : nullptr;
  // Setting the action's top bits marks a failed transfer for FileIO, in the same form the timeout
  // report uses.
  const int32_t failed = static_cast<int32_t>(static_cast<uint32_t>(action) | 0xFFFF8000u);

  if (!IsErrorReply(action)) {
    if (!read) {
      // A write or delete acknowledgement, or data nobody asked for.
      FileIO(name, failed, param1, param2, 0, data);
      return;
    }
    read->RequestedAtMs = m_loop.TickCount();
    // Each piece refreshes the timeout stamp, and a piece that HandleReadData rejects ends the
    // read with a failure event.
    if (!read->HandleReadData(param1, param2, data, pos)) {
      RemoveRead(name);
      FileIO(name, failed, param1, param2, 0, data);
      return;
    }
    if (read->Eof) {
      // Taken out first, so that a handler may read the same file again.
      RemoveRead(name);
      const std::vector<uint8_t> bytes = read->TakeData();
      FileIO(read->FileName, action, read->BytesToRead, read->FileOffset, read->BytesRead, bytes);
      return;
    }
    // More is needed, so the rest is requested at the next offset. For example, BytesToRead 5000
    // with BytesRead 2048 asks for 2952 bytes, capped by the current maximum.
    read->CurrentReadSize =
        RequestFileRead(name, read->BytesToRead - read->BytesRead, AddI32(read->FileOffset, read->BytesRead));
    return;
  }

  // An error ends any pending read of that name, and every error other than piece-too-large goes
  // straight to FileIO.
  if (read) RemoveRead(name);
  if (param1 != kFileErrorPieceTooLarge) {
    FileIO(name, action, param1, param2, 0, data);
    return;
  }
  DebugPrint("File: " + name + " Error " + std::to_string(param1));
  // The instrument rejected the piece size, so the maximum is halved, for example 4096 to 2048.
  // The whole read then restarts from its original offset with one more retry.
  const int32_t halved = CInt(static_cast<double>(m_maxReadSize) / 2.0);
  // Smaller pieces without end would never finish: below the floor, or after too many
  // restarts, the read ends with the instrument's error instead.
  if (read && (halved < kMinReadSize || read->Retries >= kMaxReadRetries)) {
    FileIO(name, action, param1, param2, 0, data);
    return;
  }
  // The new maximum never drops below kMinReadSize, and it is lowered even when no read was
  // pending.
  m_maxReadSize = std::max(halved, kMinReadSize);
  if (read) StartRead(read->FileName, read->BytesToRead, read->FileOffset, read->Retries + 1);
}

void clsVNACommand::UpdateReadTimer() {
  const bool wanted = m_pendingReads.Count() > 0;
  if (wanted && m_readTimer == 0) {
    // A 250 ms timer runs only while reads are pending.
    m_readTimer = m_loop.StartTimer(250, [this] { CheckReadTimeouts(); });
  } else if (!wanted && m_readTimer != 0) {
    m_loop.StopTimer(m_readTimer);
    m_readTimer = 0;
  }
}

void clsVNACommand::CheckReadTimeouts() {
  try {
    const uint32_t now = m_loop.TickCount();
    std::vector<std::shared_ptr<clsVNACommandFile>> late;
    // Late reads are collected first and removed afterwards, so the collection is not changed
    // while it is iterated. Unsigned subtraction keeps the age right across a wraparound of the
    // tick counter.
    for (const auto& r : m_pendingReads)
      if (now - r->RequestedAtMs >= static_cast<uint32_t>(std::max(FileTimeoutMs, 1))) late.push_back(r);
    for (const auto& r : late) {
      RemoveRead(r->FileName);
      DebugPrint(">>> File: " + r->FileName + " not answered; read ended after " + std::to_string(r->BytesRead) +
                 " bytes");
      const std::vector<uint8_t> payload = NameBytes(r->FileName);
      // The timeout is reported as a failed read with kFileErrorTimedOut and the offset reached,
      // with the file name as payload.
      FileIO(r->FileName, static_cast<int32_t>(0xFFFF8000u | kFileRead), kFileErrorTimedOut,
             AddI32(r->FileOffset, r->BytesRead), 0, payload);
    }
  } catch (...) {
    ReportCurrentError("clsVNACommand.ReadFile");
  }
}
