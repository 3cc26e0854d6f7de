/*
 * Keeps the instrument connection as one status and loads and writes the instrument's calibration
 * files. SetVNACommand routes the command layer's notifications to the handlers here. A link
 * coming up sets Loading (2), and the identity handler checks the versions and picks the transmit
 * speed. With AutoLoad on, it then arms the connect timer, whose tick queues the file names and
 * requests the first. Each FileIO reply for the queue's front stores its data and requests the
 * next. An empty queue sets the firmware flags, then Load Finished (3) and Idle (4).
 * WritePortCalData checks everything first, then writes 18 files, waiting 1 s after each.
 */
#include "control/clsVNAControl.h"

#include <cstdio>
#include <thread>

#include "calibration/clsVNACalData.h"
#include "calibration/clsVNADetectorCalibration.h"
#include "foundation/AppHooks.h"
#include "foundation/clsOptions.h"
#include "foundation/modMain.h"
#include "instrument/clsVNACommand.h"
#include "link/clsSocket.h"
#include "link/clsTransport.h"
#include "measurement/PortCalDataSet.h"
#include "measurement/clsVNADataSet.h"
#include "platform/Error.h"
#include "platform/Text.h"

namespace {

// Shown after identification when the firmware compares below 1.08.000.
constexpr const char* kFirmwareAdvice =
    "It is strongly recommended to upgrade the VNA firmware to version 1.08.000 or later";
// Bits 15 to 31 of a FileIO Action: the transfer failed or nobody asked for it.
constexpr uint32_t kFileFailedBits = 0xFFFF8000u;
// Bit 4 of a FileIO Action: a reply that is no loading result.
constexpr int32_t kFileNotLoading = 16;
// The largest trace a format-8 image holds (its 16-bit size: 24 + 8 per point).
constexpr int32_t kMaxPortCalPoints = 4092;

// One letter of the port-calibration files: the set keys of measure port 1 and 2, the standard's
// measurement-type bit, the file's CalType, and whether the file carries the power (A to C) or
// the de-embedding time.
struct PortCalLetter {
  char letter;
  const char* key1;
  const char* key2;
  int32_t kind;
  int32_t calType;
  bool power;
};
constexpr PortCalLetter kLetters[] = {
    {'A', "P1-P1", "P2-P2", 16, clsVNACalData::TypeOpen, true},
    {'B', "P1-P1", "P2-P2", 32, clsVNACalData::TypeShort, true},
    {'C', "P1-P1", "P2-P2", 64, clsVNACalData::TypeLoad, true},
    {'D', "P1-P2", "P2-P1", 128, clsVNACalData::TypeThrough, false},
    {'E', "P1-P2", "P2-P1", 4, clsVNACalData::TypeIsolation, false},
    {'F', "P1-P2", "P2-P1", 8, clsVNACalData::TypeSinkImpedance, false},
    {'G', "P1-P3", "P2-P3", 128, clsVNACalData::TypeThrough, false},
    {'H', "P1-P3", "P2-P3", 4, clsVNACalData::TypeIsolation, false},
    {'I', "P1-P3", "P2-P3", 8, clsVNACalData::TypeSinkImpedance, false},
};

// 'A' and port 1 give "PCALA1.CAL", which has the 10 characters ParsePortCalName requires.
std::string PortCalName(char letter, int port) { return std::string("PCAL") + letter + std::to_string(port) + ".CAL"; }

// The letter and measure port of an exact port-calibration file name; none for any other name.
const PortCalLetter* ParsePortCalName(const std::string& name, int& port) {
  // Character 4 holds the letter, character 5 the port and 6 to 9 ".CAL". The compare is
  // case-sensitive, so "pcala1.cal" yields none.
  if (name.size() != 10 || name.compare(0, 4, "PCAL") != 0 || name.compare(6, 4, ".CAL") != 0) return nullptr;
  if (name[5] != '1' && name[5] != '2') return nullptr;
  port = name[5] - '0';
  for (const auto& l : kLetters)
    if (l.letter == name[4]) return &l;
  return nullptr;
}

// The text used in the write errors; "" for a bit that is no standard.
const char* StandardName(int32_t kind) {
  switch (kind) {
    case 16: return "open";
    case 32: return "short";
    case 64: return "load";
    case 128: return "through";
    case 4: return "isolation";
    case 8: return "sink impedance";
    default: return "";
  }
}

// The standard of one kind of a set, as the set holds it.
clsVNAData::Ptr Standard(const clsVNACalSet& set, int32_t kind) {
  // The same bits as kLetters' kind; nullptr for another bit or a standard the set lacks.
  switch (kind) {
    case 16: return set.CalOpen();
    case 32: return set.CalShort();
    case 64: return set.CalLoad();
    case 128: return set.CalThrough();
    case 4: return set.CalIsolation();
    case 8: return set.CalSinkImpedance();
    default: return nullptr;
  }
}

// The standard as the file keeps it: through and sink impedance as measured, without the kit's
// correction.
clsVNAData::Ptr StandardForFile(const clsVNACalSet& set, int32_t kind) {
  clsVNAData::Ptr s = Standard(set, kind);
  if (!s || (kind != 128 && kind != 8)) return s;
  // Only the copy loses the kit correction; the set's own standard keeps it. Without a Calibration
  // the copy goes to the file unchanged.
  clsVNAData::Ptr copy = s->GetCopy();
  if (set.Calibration) set.Calibration->RestorePreCalKit(*copy);
  return copy;
}

}  // namespace

const std::vector<std::string>& clsVNAControl::LoadFileNames() {
  // Built once on the first call. There are 2 detector names plus 9 letters for each of ports 1
  // and 2, so 20 names, all of port 1 before port 2. GENPWR.CAL is not among them; StoreFile takes
  // it only from replies that arrive otherwise.
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n{"DETIQA.CAL", "DETIQB.CAL"};
    for (int port : {1, 2})
      for (const auto& l : kLetters) n.push_back(PortCalName(l.letter, port));
    return n;
  }();
  return names;
}

const std::vector<std::string>& clsVNAControl::WriteFileNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n;
    // These are the groups of WritePortCalData in the same order: 6 groups of 3 letters give 18
    // names.
    const std::pair<const char*, int> groups[] = {{"ABC", 1}, {"DEF", 1}, {"ABC", 2},
                                                  {"DEF", 2}, {"GHI", 1}, {"GHI", 2}};
    for (const auto& [letters, port] : groups)
      for (const char* l = letters; *l; ++l) n.push_back(PortCalName(*l, port));
    return n;
  }();
  return names;
}

clsVNAControl::clsVNAControl(IEventLoop& loop) : m_loop(loop), m_connectTimer(loop) {
  // The subscription lives in m_timerSub, so ticks reach this object only while it exists.
  m_timerSub = m_connectTimer.Timer.Subscribe([this](double) { ConnectTimer_Timer(); });
}

clsVNAControl::~clsVNAControl() {
  // Drops every command subscription before the members go; destroying m_alive then expires the
  // weak pointers of calls still posted.
  SetVNACommand(nullptr);
}

// ---- Properties ----

void clsVNAControl::SetSystemStatus(int32_t value) {
  // An equal value logs nothing and raises no event.
  if (value == m_systemStatus) return;
  m_systemStatus = value;
  DebugPrint("SystemStatus: " + SystemStatusText(value));
  SystemStatusEvent(m_systemStatus);
}

std::string clsVNAControl::SystemStatusText(int32_t value) {
  switch (value) {
    case 0: return "Disconnected";
    case 1: return "Initializing";
    case 2: return "Loading";
    case 3: return "Load Finished";
    case 4: return "Idle";
    case 5: return "Calibrating";
    case 6: return "Measuring";
    default: return "";
  }
}

void clsVNAControl::SetVNACommand(std::shared_ptr<clsVNACommand> command) {
  // The old command's notifications stop before the new one's start; with nullptr nothing stays
  // subscribed.
  m_connectSub.Reset();
  m_systemSub.Reset();
  m_parametersSub.Reset();
  m_selfTestSub.Reset();
  m_selfTest2Sub.Reset();
  m_portErrorSub.Reset();
  m_fileSub.Reset();
  m_command = std::move(command);
  if (!m_command) return;
  clsVNACommand& c = *m_command;
  m_connectSub = c.Connect.Subscribe([this](bool up) { VNACommand_Connect(up); });
  m_systemSub = c.SystemChange.Subscribe([this] { VNACommand_SystemChange(); });
  m_parametersSub = c.SweepsParameterListLoaded.Subscribe([this] { VNACommand_SweepsParameterListLoaded(); });
  m_selfTestSub = c.SelfTest.Subscribe(
      [this](int32_t level, int32_t result, const std::string& text) { VNACommand_SelfTest(level, result, text); });
  m_selfTest2Sub = c.SelfTest2.Subscribe(
      [this](int32_t level, int32_t result, const std::string& text) { SelfTest2(level, result, text); });
  m_portErrorSub = c.PortError.Subscribe(
      [this](int32_t, const std::string&, const std::string&) { VNACommand_PortError(); });
  m_fileSub = c.FileIO.Subscribe([this](const std::string& name, int32_t action, int32_t rw, int32_t, int32_t,
                                        const Bytes& data) { VNACommand_FileIO(name, action, rw, data); });
}

// ---- Connecting ----

void clsVNAControl::Connect() {
  // Already connected: nothing happens and the status stays.
  if (m_connected) return;
  try {
    SetSystemStatus(1);
    std::shared_ptr<clsTransport> transport =
        m_command && m_command->Socket() ? m_command->Socket()->Transport() : nullptr;
    // A missing command, socket or transport raises here; the catch below sets status 0 and passes
    // the error on.
    if (!transport) throw Error::Runtime(RtErr::ObjectNotSet, "clsVNAControl.Connect");
    transport->Connect();
  } catch (...) {
    SetSystemStatus(0);
    throw;
  }
}

void clsVNAControl::Disconnect() {
  DisarmConnectTimer();
  // The transport is only asked to close when the link is up; the status becomes 0 either way.
  if (m_connected && m_command && m_command->Socket())
    if (auto transport = m_command->Socket()->Transport()) transport->Disconnect();
  SetSystemStatus(0);
}

void clsVNAControl::VNACommand_Connect(bool connected) {
  // A port that could not be opened reports the link down without it ever coming up: the attempt
  // stays "Initializing" until the next Connect or Disconnect.
  if (!connected && !m_connected && m_systemStatus == 1) return;
  // Up while down: mark up, "Connecting", status 2. Up while up: ignored. Down while up, or down
  // while down at any status but 1: LinkDown.
  if (connected != m_connected) {
    m_connected = connected;
    if (connected) {
      DebugPrint("\f");
      SetProductInfo("Connecting");
      SetSystemStatus(2);
      return;
    }
  } else if (connected) {
    return;
  }
  LinkDown();
}

void clsVNAControl::LinkDown() {
  // A tick after the drop would start a load on a closed link.
  DisarmConnectTimer();
  SetProductInfo("");
  // Only with AutoLoad on are the loaded tables dropped; without it they stay as they are.
  if (m_autoLoad) {
    DetCalA = nullptr;
    DetCalB = nullptr;
    GeneratorPowerCal = nullptr;
    PortCalDataSet = nullptr;
  }
  // LoadFinished sets status 4 before the 0 below, so watchers see 4 and then 0.
  LoadFinished();
  SetSystemStatus(0);
}

void clsVNAControl::SetProductInfo(const std::string& text) {
  if (m_command && m_command->VNASystem()) {
    // The " (BootL.)" suffix and the event come only once the instrument's system record exists;
    // before that the text is stored silently.
    m_productInfo = text + (m_command->VNASystem()->IsBootloader() ? " (BootL.)" : "");
    ProductInfoEvent(m_productInfo);
  } else {
    m_productInfo = text;
  }
}

void clsVNAControl::VNACommand_SystemChange() {
  try {
    if (!m_command || !m_command->VNASystem()) return;
    const clsVNASystem& sys = *m_command->VNASystem();
    SetProductInfo(sys.Vendor + "-" + sys.Product);
    // Firmware below 0.01.00 stops after the product text, with no version check, speed choice or
    // load.
    if (sys.CompareFirmware("0.01.00") < 0) return;
    // With host 1.00 and firmware minimum 1.02, the majors are equal and 0 < 2, so this raises
    // with "1.02".
    if (HostMajor < sys.FwMinHostMajor || (HostMajor == sys.FwMinHostMajor && HostMinor < sys.FwMinHostMinor)) {
      char version[32];
      std::snprintf(version, sizeof version, "%d.%02d", sys.FwMinHostMajor, sys.FwMinHostMinor);
      throw Error::Object(0, "", std::string("This device requires host version: ") + version);
    }
    // A bootloader gets the fast speed only with BootLoaderFastMode and never arms the load timer.
    if (sys.IsBootloader()) {
      if (AppOptions && AppOptions->BootLoaderFastMode) {
        DebugPrint("Using Fast TX");
        m_command->SetTransmitSpeed(m_command->TransmitSpeedHigh());
      }
      return;
    }
    if (sys.CompareFirmware("1.08.000") < 0) {
      // The box may not open inside the link's tick; what follows it waits for it.
      std::weak_ptr<bool> alive = m_alive;
      // alive is checked again after the box returns, because the control may have been destroyed
      // while it was open.
      m_loop.Post([this, alive] {
        if (alive.expired()) return;
        ShowMessage(kFirmwareAdvice, MsgBox::OKOnly | MsgBox::Exclamation, kAppTitle);
        if (alive.expired()) return;
        try {
          ChooseSpeedAndArm();
        } catch (...) {
          const Error e = CurrentError("clsVNAControl.VNACommand_SystemChange");
          ShowErrorReport(e.Number, e.Description, e.Source);
          Disconnect();
        }
      });
      return;
    }
    ChooseSpeedAndArm();
  } catch (...) {
    const Error e = CurrentError("");
    std::weak_ptr<bool> alive = m_alive;
    // The report is shown even if the control is gone, since e is captured by value; Disconnect
    // runs only while it exists.
    m_loop.Post([this, alive, e] {
      ShowErrorReport(e.Number, e.Description, e.Source);
      if (!alive.expired()) Disconnect();
    });
  }
}

void clsVNAControl::ChooseSpeedAndArm() {
  if (!m_command) return;
  const auto& sys = m_command->VNASystem();
  // Fast mode needs AllowFastMode and firmware 1.00.250 or later; otherwise the low speed is set
  // explicitly.
  if (AppOptions && AppOptions->AllowFastMode && sys && sys->CompareFirmware("1.00.250") >= 0) {
    DebugPrint("Using Fast TX");
    m_command->SetTransmitSpeed(m_command->TransmitSpeedHigh());
  } else {
    m_command->SetTransmitSpeed(m_command->TransmitSpeedLow());
  }
  // The timer is armed only while Loading with AutoLoad on; its tick, after interval 500, starts
  // the load.
  if (m_systemStatus == 2 && m_autoLoad) {
    m_connectTimer.SetInterval(500);
    m_connectTimer.SetEnabled(true);
  }
}

void clsVNAControl::DisarmConnectTimer() { m_connectTimer.SetEnabled(false); }

void clsVNAControl::VNACommand_SweepsParameterListLoaded() {
  // Without AutoLoad the parameter list ends the connect at Idle; with it the load sets the
  // status.
  if (!m_autoLoad) SetSystemStatus(4);
  ParametersLoaded();
}

void clsVNAControl::VNACommand_SelfTest(int32_t, int32_t result, const std::string& text) {
  // Only result 2 counts as passed; any other result shows the instrument's text.
  const std::string prompt = result == 2 ? std::string("VNA hardware passed") : "VNA hardware errors:\r\n\r\n" + text;
  std::weak_ptr<bool> alive = m_alive;
  m_loop.Post([this, alive, prompt] {
    ShowMessage(prompt, MsgBox::OKOnly, "VNA Hardware test");
    if (alive.expired()) return;
    // Reboot and beep run after the box closes, and only while the control exists.
    if (m_command) m_command->Reboot(0);
    if (IAppHooks* hooks = AppHooks()) hooks->Beep();
  });
}

void clsVNAControl::VNACommand_PortError() {
  if (IAppHooks* hooks = AppHooks()) hooks->Beep();
}

// ---- The load of the calibration files ----

void clsVNAControl::ConnectTimer_Timer() {
  try {
    // Disarmed first, so each arming gives one load.
    m_connectTimer.SetEnabled(false);
    StartAutoLoad();
    ReadNextFile();
  } catch (...) {
    ReportCurrentError("clsVNAControl.clsConnectTimer_Timer");
  }
}

void clsVNAControl::SetProgressMax(int32_t max) {
  m_progressMax = max;
  m_progressValue = 0;
  Progress(0, m_progressMax, 0);
}

void clsVNAControl::StepProgress() {
  ++m_progressValue;
  Progress(0, m_progressMax, m_progressValue);
}

void clsVNAControl::QueueFile(const std::string& name) {
  // An empty optional means no load runs. Each queued name sets Max to the queue's size and Value
  // to 0, so after 20 names Max is 20.
  if (!m_queue) m_queue.emplace();
  m_queue->push_back(name);
  SetProgressMax(static_cast<int32_t>(m_queue->size()));
}

void clsVNAControl::ReadNextFile() {
  // Only the front is requested; the next request waits for this one's reply in DequeueFile.
  if (m_queue && !m_queue->empty() && m_command) m_command->ReadFile(m_queue->front(), 0, 0);
}

void clsVNAControl::DequeueFile() {
  if (!m_queue) return;
  if (!m_queue->empty()) m_queue->pop_front();
  if (m_queue->empty()) {
    // The optional is reset rather than left empty, which FileLoaded reads as the load's end.
    m_queue.reset();
    return;
  }
  ReadNextFile();
}

void clsVNAControl::StartAutoLoad() {
  GeneratorPowerCal = nullptr;
  DetCalA = nullptr;
  DetCalB = nullptr;
  PortCalDataSet = nullptr;
  // A second start never appends to the queue of the first.
  m_queue.reset();
  for (const std::string& name : LoadFileNames()) QueueFile(name);
}

void clsVNAControl::FileLoaded() {
  // With the link gone the load ends without the firmware flags or status 3.
  if (!m_command || !m_command->Connected()) {
    LoadFinished();
    return;
  }
  StepProgress();
  DequeueFile();
  // A queue still present means files are pending and the next request is already out.
  if (m_queue) return;
  SetFirmwareFlags();
  // InitPortCal runs only when at least one port-calibration file was stored.
  if (PortCalDataSet) PortCalDataSet->InitPortCal();
  SetSystemStatus(3);
  LoadFinished();
}

void clsVNAControl::LoadFinished() {
  // Reached on success and on a dropped link alike, so the status becomes 4 in both.
  m_queue.reset();
  SetProgressMax(0);
  SetSystemStatus(4);
}

void clsVNAControl::SetFirmwareFlags() {
  const auto& sys = m_command->VNASystem();
  // Firmware 1.00.100 sets FwAtLeast1_00 and clears FwAtLeast1_00_127.
  FwAtLeast1_00 = sys && sys->CompareFirmware("1.00.00") >= 0;
  FwAtLeast1_00_127 = sys && sys->CompareFirmware("1.00.127") >= 0;
  // With port-calibration files loaded, PortCalHasPower keeps what PCALA1.CAL set.
  if (!PortCalDataSet) PortCalHasPower = FwAtLeast1_00_127;
}

void clsVNAControl::VNACommand_FileIO(const std::string& name, int32_t action, int32_t rwLength, const Bytes& data) {
  // Action 0x8000, or any negative action, counts as failed; action 16 is logged and then ignored
  // below.
  const bool failed = (static_cast<uint32_t>(action) & kFileFailedBits) != 0;
  DebugPrint(failed ? "File: " + name + " Error " + std::to_string(rwLength) : "File: " + name + " OK");
  if (action & kFileNotLoading) return;
  // Only the reply to the file the load asked for ends a load step; write acknowledgements and
  // reads made by others store what they carry and nothing more.
  const bool asked = m_queue && !m_queue->empty() && IEquals(m_queue->front(), name);
  // A failed reply stores nothing but still ends its step, so the load goes on past a failed file.
  if (!failed) {
    try {
      StoreFile(name, data);
    } catch (...) {
      // A damaged file is skipped; what was loaded before stays.
      const Error e = CurrentError("clsVNAControl.VNACommand_FileIO");
      LogErrorReport(e.Number, name + " is not loaded: " + e.Description, e.Source);
    }
  }
  if (!asked) return;
  try {
    FileLoaded();
  } catch (...) {
    ReportCurrentError("clsVNAControl.VNACommand_FileIO");
  }
}

void clsVNAControl::StoreFile(const std::string& name, const Bytes& data) {
  // The names are compared exactly; any other name goes to StorePortCalFile, which ignores names
  // that are no port-calibration file.
  if (name == "DETIQA.CAL") {
    StoreDetectorTable(true, name, data);
  } else if (name == "DETIQB.CAL") {
    StoreDetectorTable(false, name, data);
  } else if (name == "GENPWR.CAL") {
    auto table = std::make_shared<clsVNACalData>();
    table->PutData(data);
    GeneratorPowerCal = table;
  } else {
    StorePortCalFile(name, data);
  }
}

void clsVNAControl::StoreDetectorTable(bool detectorA, const std::string& name, const Bytes& data) {
  // A fresh object is built, so a refused image leaves the previous table in place.
  auto cal = std::make_shared<clsVNADetectorCalibration>();
  cal->SetIQCalibrationTable(data);
  // The reader answers an image it refuses with an empty table, which would empty a good one.
  if (cal->IQBins().empty())
    throw Error::Object(0, "clsVNAControl.VNACommand_FileIO",
                        name + " holds no detector table that can be read; the detector calibration is kept.");
  (detectorA ? DetCalA : DetCalB) = cal;
}

void clsVNAControl::StorePortCalFile(const std::string& name, const Bytes& data) {
  int port = 0;
  const PortCalLetter* letter = ParsePortCalName(name, port);
  if (!letter) return;
  auto file = std::make_shared<clsVNACalData>();
  file->PutData(data);
  // This raises before the data set is created or touched.
  if (!file->VNAData)
    throw Error::Object(0, "clsVNAControl.VNACommand_FileIO", name + " holds no measured standard.");
  // Created by the first accepted file; each later file fills one more standard of it.
  CreatePortCalDataSet();
  // The instrument's detector correction is already in the standard.
  file->VNAData->NormState = 1;
  // PCALD2.CAL gives letter D and port 2, so set "P2-P1" and kind 128.
  PortCalDataSet->GetCalSet(port == 1 ? letter->key1 : letter->key2)->SetData(letter->kind, file->VNAData);
  // Only port 1's A file gives the power and only D1 the delay time; the other files' parameters
  // are not kept.
  if (name == "PCALA1.CAL") {
    PortCalDataSet->PortCalibrationPower = static_cast<double>(file->Parameter());
    PortCalHasPower = file->Parameter() != 0;
  } else if (name == "PCALD1.CAL") {
    PortCalDataSet->PortDelayTimeps = file->Parameter();
  }
}

void clsVNAControl::CreatePortCalDataSet() {
  if (PortCalDataSet) return;
  struct SetDef {
    const char* key;
    int32_t type;
    int16_t measure, generator;
  };
  // Type 1 marks the reflection sets, where measure and generator port match; type 2 marks the
  // transmission sets.
  static constexpr SetDef kSets[] = {{"P1-P1", 1, 1, 1}, {"P1-P2", 2, 1, 2}, {"P1-P3", 2, 1, 3},
                                     {"P2-P1", 2, 2, 1}, {"P2-P2", 1, 2, 2}, {"P2-P3", 2, 2, 3}};
  auto ds = std::make_shared<clsVNADataSet>();
  ds->IsPortCal = true;
  ds->SetUseCalibration(true);
  for (const SetDef& d : kSets) {
    auto set = ds->AddCalSet(d.key);
    set->MeasurementType = d.type;
    set->MeasurePort = d.measure;
    set->GeneratorPort = d.generator;
  }
  ds->SetupCalSets();
  PortCalDataSet = ds;
  // Stays false until PCALA1.CAL sets it from its parameter.
  PortCalHasPower = false;
}

// ---- Writing a port calibration ----

void clsVNAControl::CheckPortCalData(const clsVNADataSet* DataSet) const {
  constexpr const char* source = "clsVNAControl.WritePortCalData";
  if (!m_command || !m_command->Connected())
    throw Error::Object(0, source, "The instrument is not connected; the port calibration was not written.");
  if (!DataSet) throw Error::Runtime(RtErr::ObjectNotSet, source);
  const std::string none = "; nothing was written.";
  for (const auto& set : {DataSet->CalS11(), DataSet->CalS12(), DataSet->CalS22(), DataSet->CalS21(),
                          DataSet->CalS13(), DataSet->CalS23()}) {
    // Absent sets are skipped; a present set must hold all three of its standards.
    if (!set) continue;
    // A set counts as reflection by pointer identity with S11 or S22.
    const bool reflection = set.get() == DataSet->CalS11().get() || set.get() == DataSet->CalS22().get();
    for (int32_t kind : reflection ? std::vector<int32_t>{16, 32, 64} : std::vector<int32_t>{128, 4, 8}) {
      const clsVNAData::Ptr s = Standard(*set, kind);
      const std::string what = "The " + std::string(StandardName(kind)) + " standard of the set " + set->SName();
      if (!s) throw Error::Object(0, source, what + " is missing" + none);
      const int32_t points = s->NrSamples();
      // A trace of 4,093 points, or an empty one, is refused before anything is written.
      if (points < 1 || points > kMaxPortCalPoints)
        throw Error::Object(0, source,
                            what + " has " + std::to_string(points) + " points; an instrument file holds 1 to " +
                                std::to_string(kMaxPortCalPoints) + none);
      if (s->NrSamplesR() != points)
        throw Error::Object(0, source, what + " holds fewer readings than frequencies" + none);
    }
  }
}

void clsVNAControl::WritePortCalData(const std::shared_ptr<clsVNADataSet>& DataSet, int32_t DeembedTimeps,
                                     int32_t CalPowermdBm) {
  constexpr const char* source = "clsVNAControl.WritePortCalData";
  // Its waits let other work run, which may not start a second write inside the first.
  if (m_writing) {
    ShowErrorReport(ObjectErrorBase, "A port calibration is being written already.", source);
    return;
  }
  m_writing = true;
  IAppHooks* hooks = AppHooks();
  if (hooks) hooks->SetBusyCursor(true);
  try {
    CheckPortCalData(DataSet.get());
    // Max is 18 even with sets missing; Value then stops at the files written.
    SetProgressMax(18);
    struct Group {
      clsVNACalSet::Ptr set;
      const char* letters;
      int port;
    };
    const Group groups[] = {{DataSet->CalS11(), "ABC", 1}, {DataSet->CalS12(), "DEF", 1},
                            {DataSet->CalS22(), "ABC", 2}, {DataSet->CalS21(), "DEF", 2},
                            {DataSet->CalS13(), "GHI", 1}, {DataSet->CalS23(), "GHI", 2}};
    for (const Group& g : groups) {
      if (!g.set) continue;
      for (const char* l = g.letters; *l; ++l) {
        // letter.kind selects the standard, while calType and power decide the file's content.
        const PortCalLetter& letter = kLetters[*l - 'A'];
        const clsVNAData::Ptr standard = StandardForFile(*g.set, letter.kind);
        // The waits let other work run, which may have reset the calibration meanwhile.
        if (!standard)
          throw Error::Object(0, source,
                              "The " + std::string(StandardName(letter.kind)) + " standard of the set " + g.set->SName() +
                                  " is gone; the port calibration was written only in part.");
        clsVNACalData file;
        // Open, short and load files carry the power; through, isolation and sink impedance files
        // carry the delay time.
        file.PutVNAData(*standard, 1, letter.calType, letter.power ? CalPowermdBm : DeembedTimeps);
        m_command->WriteFile(PortCalName(letter.letter, g.port), 0, file.GetData(), true);
        StepProgress();
        // Each write is followed by a one-second pause in which events, such as the write
        // acknowledgements, are processed.
        WaitSeconds(1.0);
      }
    }
  } catch (...) {
    // The error is taken before any cleanup. The flag, cursor and progress are then reset as on
    // success, and the caller gets a report instead of an exception.
    const Error e = CurrentError(source);
    m_writing = false;
    if (hooks) hooks->SetBusyCursor(false);
    SetProgressMax(0);
    ShowErrorReport(e.Number, e.Description, e.Source);
    return;
  }
  m_writing = false;
  if (hooks) hooks->SetBusyCursor(false);
  SetProgressMax(0);
}

void clsVNAControl::WaitSeconds(double seconds) {
  // Busy-waits on the loop's clock, running pending events on each pass, so handlers of this class
  // may run inside it.
  const double until = m_loop.Seconds() + seconds;
  while (m_loop.Seconds() < until) {
    m_loop.DoEvents();
    std::this_thread::yield();
  }
}
