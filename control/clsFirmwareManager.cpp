/*
 * Serves the firmware dialog and is built in two layers. Static helpers turn device data into rows
 * and text: versions, port masks, FAT dates and times, hex sizes and grouped byte counts. The
 * stateful part holds two lists. Instrument files are read, viewed or deleted; local firmware
 * files are sent. Each run goes one ticked row at a time: the run starts the protocol on a row,
 * the protocol's OperationDone calls back, and the handler marks the row and steps to the next
 * until none is left. Load must come first, since it creates the protocol once and opens its
 * connection. File commands act only when FileOpsAllowed, and the view hears every change through
 * Notify.
 */
#include "control/clsFirmwareManager.h"

#include <cctype>
#include <cstdio>

#include "foundation/clsFile.h"
#include "foundation/modHelpers.h"
#include "instrument/clsVNASystem.h"
#include "platform/Text.h"

namespace {

// Zero-pads the magnitude and puts the sign in front: Pad(-5, 3) gives "-005", Pad(7, 2) gives
// "07".
std::string Pad(int64_t v, int width) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%s%0*lld", v < 0 ? "-" : "", width, static_cast<long long>(v < 0 ? -v : v));
  return buf;
}

// Version3(1, 2, 3) gives "1.02.003". The major number is not padded.
std::string Version3(int32_t major, int32_t minor, int32_t build) {
  return std::to_string(major) + "." + Pad(minor, 2) + "." + Pad(build, 3);
}

std::string Upper(std::string_view s) {
  std::string r(s);
  for (auto& c : r) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return r;
}

}  // namespace

clsFirmwareManager::DeviceInfo clsFirmwareManager::BuildDeviceInfo(bool commandLayer, bool connected,
                                                                   const clsVNASystem* s) {
  DeviceInfo info;
  info.Caption = "VNA Info";
  // Without a command layer the caption has no rows. Without a connection or a system there is a
  // single "Not connected" row.
  if (!commandLayer) return info;
  if (!connected || s == nullptr) {
    info.Rows.push_back({"VNA", "Not connected"});
    return info;
  }
  auto& r = info.Rows;
  r.push_back({"Vendor", s->Vendor});
  r.push_back({"Product", s->Product});
  std::string type = s->DeviceType == 33 ? "VNA" : s->DeviceType == 49 ? "Quv" : "?" + HexStr(s->DeviceType);
  r.push_back({"Device type", type});
  r.push_back({"Serial number", s->Serial});
  r.push_back({"Hardware version", HexStr(s->HardwareVersion)});
  std::string minHost = std::to_string(s->FwMinHostMajor) + "." + Pad(s->FwMinHostMinor, 2);
  // In the bootloader the top bit of FwMajor is masked off before the version is shown, and the
  // firmware-only rows are left out.
  if (s->IsBootloader()) {
    info.Caption = "VNA Info (bootloader)";
    r.push_back({"Bootloader version", Version3(s->FwMajor & 127, s->FwMinor, s->FwBuild)});
    r.push_back({"Min host version", minHost});
  } else {
    r.push_back({"Firmware version", Version3(s->FwMajor, s->FwMinor, s->FwBuild)});
    r.push_back({"CPLD version", Version3(s->CpldMajor, s->CpldMinor, s->CpldBuild)});
    r.push_back({"Min host version", minHost});
    r.push_back({"Ports", PortsText(s->HwoPORT_A)});
    r.push_back({"Bias option", s->HwoBIAS_A != 0 ? "Installed" : "Not installed"});
  }
  std::string id;
  // Four CPU serial words, each as 8 hex digits, joined with dashes.
  for (int i = 0; i < 4; ++i) id += (i ? "-" : "") + HexStr(s->CpuSerial(i), 8);
  r.push_back({"Device ID", id});
  return info;
}

clsFirmwareManager::Enabling clsFirmwareManager::BuildEnabling(bool connected, bool bootloader) {
  Enabling e;
  if (!connected) return e;
  e.SendFiles = e.SendFirmware = e.VNAControls = true;
  // Format and serial writing are offered only in the bootloader. All other controls follow the
  // connection alone.
  e.Format = e.SetSerial = bootloader;
  return e;
}

// Bit i of w marks port i + 1. For example, w = 5 (binary 101) gives "1 x 3".
std::string clsFirmwareManager::PortsText(int32_t w) {
  std::string s;
  for (int i = 0; i < 3; ++i) {
    if (i) s += " ";
    s += (w >> i) & 1 ? std::to_string(i + 1) : "x";
  }
  return s;
}

bool clsFirmwareManager::ParseHex(std::string_view t, int64_t& value) {
  // At most 15 digits, 60 bits, so the value cannot overflow int64. Empty text or any non-hex
  // character returns false and leaves value untouched. For example, "1F" gives 31.
  if (t.empty() || t.size() > 15) return false;
  int64_t v = 0;
  for (char c : t) {
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return false;
    v = v * 16 + d;
  }
  value = v;
  return true;
}

std::string clsFirmwareManager::FatDateText(std::string_view hex) {
  int64_t v;
  if (!ParseHex(hex, v)) return {};
  // FAT date layout: the year as an offset from 1980 in bits 9 and up, the month in bits 5 to 8
  // and the day in bits 0 to 4. Non-hex input gives an empty string.
  return Pad(1980 + (v >> 9), 4) + "/" + Pad((v >> 5) & 15, 2) + "/" + Pad(v & 31, 2);
}

std::string clsFirmwareManager::FatTimeText(std::string_view hex) {
  int64_t v;
  if (!ParseHex(hex, v)) return {};
  // FAT time layout: hours in bits 11 and up, minutes in bits 5 to 10, and seconds halved in bits
  // 0 to 4. For example, "6000" gives "12:00:00".
  return Pad(v >> 11, 2) + ":" + Pad((v >> 5) & 63, 2) + ":" + Pad(2 * (v & 31), 2);
}

std::string clsFirmwareManager::Grouped(int64_t value) {
  std::string digits = std::to_string(value < 0 ? -value : value);
  std::string out;
  int n = static_cast<int>(digits.size());
  for (int i = 0; i < n; ++i) {
    // A comma goes before each digit that starts a group of three from the right. For 1234567, n =
    // 7, so commas fall before i = 1 and i = 4, giving "1,234,567". -1000 gives "-1,000".
    if (i && (n - i) % 3 == 0) out += ",";
    out += digits[i];
  }
  return value < 0 ? "-" + out : out;
}

std::string clsFirmwareManager::FileStatsText(const std::vector<std::string>& hexSizes, int64_t freeSpace) {
  int64_t sum = 0;
  for (const auto& s : hexSizes) {
    int64_t v;
    if (ParseHex(s, v)) sum += v;
  }
  // The count includes every entry, but only parsable sizes add to the sum. For example, {"10",
  // "", "20"} gives "3 Files; 48 Bytes".
  return std::to_string(hexSizes.size()) + " Files; " + Grouped(sum) + " Bytes\r\n" + Grouped(freeSpace) +
         " bytes free";
}

std::string clsFirmwareManager::IconFor(std::string_view ext) {
  // The extension is compared case-insensitively, so "vfw" and "VFW" give the same icon.
  std::string u = Upper(ext);
  if (u == "VFW") return "Image";
  if (u == "CAL") return "Properties";
  return "DOCUMENT";
}

bool clsFirmwareManager::IsPlainFileName(std::string_view name) {
  // Rejects empty names, "." and "..", any slash or backslash, control characters and DEL. A name
  // that passes cannot leave the folder it is joined to.
  if (name.empty() || name == "." || name == "..") return false;
  for (unsigned char c : name)
    if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F) return false;
  return true;
}

bool clsFirmwareManager::IsValidSerial(std::string_view text) {
  std::string latin;
  try {
    latin = Utf8ToLatin1(text);
  } catch (...) {
    return false;
  }
  // A failed conversion or a round trip that changes the text both mean the text cannot be stored
  // as Latin-1.
  if (Latin1ToUtf8(latin) != text) return false;  // a character beyond Latin-1
  // The 32-character limit is counted in Latin-1 bytes, so each character counts as one even when
  // it took two bytes in UTF-8.
  if (latin.size() > 32) return false;
  for (unsigned char c : latin)
    if (c < 0x20 || (c >= 0x7F && c < 0xA0)) return false;
  return true;
}

std::vector<std::string> clsFirmwareManager::UploadRow::Columns() const {
  const clsVFWFile& f = *File;
  // Rows that are not images show only the title, size and write name; the image columns stay
  // empty. File must be set.
  bool image = f.ImageType != 0;
  std::string title = File->File().FileTitle();
  return {title,
          std::to_string(Size),
          image ? f.ImageTypeString() : "",
          image ? f.ImageVersionString() : "",
          image ? f.Description : "",
          image ? HexStr(f.MinHardwareVersion) : "",
          image ? HexStr(f.MaxHardwareVersion) : "",
          f.WriteFile};
}

int32_t clsFirmwareManager::AddFiles(const std::vector<std::string>& names) {
  int32_t added = 0;
  for (const auto& name : names) {
    bool dup = false;
    // The duplicate test is case-insensitive and also covers names added earlier in the same call,
    // because m_upload grows inside the loop.
    for (const auto& r : m_upload)
      if (Upper(r.Key) == Upper(name)) dup = true;
    if (dup) continue;
    auto f = std::make_unique<clsVFWFile>();
    f->SetFileName(name);
    // Files whose header cannot be read are skipped without a message and are not counted in the
    // return value.
    if (!f->ReadDiskHeader()) continue;
    UploadRow row;
    row.Key = name;
    try {
      row.Size = f->File().FileSize();
      if (f->File().IsOpen()) f->File().FClose();
    } catch (...) {
      continue;  // gone between the header and the size
    }
    row.File = std::move(f);
    m_upload.push_back(std::move(row));
    ++added;
  }
  // Write names are assigned again across the whole list, so every addition renumbers all rows.
  AssignWriteFiles();
  return added;
}

void clsFirmwareManager::AssignWriteFiles() {
  int boot = 0, app = 0, control = 0, cpld = 0;
  for (auto& r : m_upload) {
    clsVFWFile& f = *r.File;
    auto name = [](const char* prefix, int n) { return std::string(prefix) + Pad(n, 3) + ".VFW"; };
    // Each image family is numbered separately, in list order. For example, an app image, a
    // bootloader and a second app image get VF001.VFW, VB001.VFW and VF002.VFW. Any other type
    // keeps its own file title.
    switch (f.ImageType) {
      case 1: f.WriteFile = name("VB", ++boot); break;
      case 2:
      case 4: f.WriteFile = name("VF", ++app); break;
      case 3:
      case 5: f.WriteFile = name("VK", ++control); break;
      case 6: f.WriteFile = name("VC", ++cpld); break;
      default: f.WriteFile = f.File().FileTitle(); break;
    }
  }
}

// ---- The dialog's state and its runs ----

#include "calibration/clsVNACalData.h"
#include "foundation/AppHooks.h"
#include "instrument/clsVNACommand.h"
#include "link/clsFileProtocolAscii.h"
#include "link/clsTransport.h"
#include "platform/Error.h"

namespace {

constexpr int32_t kBlack = 0;
constexpr int32_t kBlue = 0xFF0000;
constexpr int32_t kRed = 255;
constexpr int32_t kFilePort = 300;

// Wraps any subscription token as shared_ptr<void>, so tokens of different types can share
// m_tokens until it is cleared.
template <class S>
std::shared_ptr<void> Keep(S&& s) {
  return std::make_shared<std::decay_t<S>>(std::forward<S>(s));
}

// With no hooks the answer is empty, and every caller treats an empty answer as cancel.
std::string Input(const std::string& prompt, const std::string& title, const std::string& def) {
  IAppHooks* h = AppHooks();
  return h ? h->InputBox(prompt, title, def) : std::string();
}

}  // namespace

clsFirmwareManager::clsFirmwareManager() = default;
clsFirmwareManager::~clsFirmwareManager() {
  // The subscriptions are dropped first, then the protocol, whose connected handlers capture this.
  m_tokens.clear();
  m_protocol.reset();
}

void clsFirmwareManager::Critical(const std::string& message) { ShowMessage(message, MsgBox::Critical); }

void clsFirmwareManager::Notify() {
  if (m_view) m_view->Changed();
}

void clsFirmwareManager::Load(std::shared_ptr<clsVNACommand> command, std::shared_ptr<clsTransport> transport,
                              IView* view) {
  m_view = view;
  m_command = std::move(command);
  m_transport = std::move(transport);
  // Each Load starts with an empty send list and hidden bars. LocalFile, when set, is the only
  // file offered again.
  m_upload.clear();
  SetSendFilesTodo(0);
  SetFilesTodo(0);
  SetBytes(0, 0);
  if (!LocalFile.empty()) AddFiles({LocalFile});
  if (m_command) {
    // Unload clears these subscriptions, so each Load adds a fresh pair.
    m_tokens.push_back(Keep(m_command->Connect.Subscribe([this](bool) { Notify(); })));
    m_tokens.push_back(Keep(m_command->SystemChange.Subscribe([this] { Notify(); })));
  }
  FileStats.clear();
  // The protocol and its handlers are created only on the first Load. Later loads reuse them and
  // only reopen the connection.
  if (!m_protocol) {
    m_protocol = std::make_unique<clsFileProtocolAscii>(m_transport);
    auto* p = m_protocol.get();
    p->RemoteConnect.Connect([this](int32_t) {
      if (m_transport) m_transport->SetPingInterval(200);
    });
    p->FileSysConnect.Connect([this](bool state) { SetFileSysReady(state); });
    p->OperationStateEvent.Connect([this](int32_t state) { SetRemoteOperationState(state); });
    p->OperationCommandEvent.Connect([this](const std::string& c) { SetRemoteCommandState(c); });
    // A protocol reset clears the shown states and ends any run in progress.
    p->ResetStates.Connect([this] {
      SetRemoteOperationState(0);
      SetRemoteCommandState({});
      AbandonRuns();
    });
    // A protocol error cancels any reboot that is waiting on a send.
    p->ErrorMessage.Connect([this](const std::string& message) {
      m_rebootAfterSend = false;
      m_rebootPending = false;
      Critical(message);
    });
    p->BytesDone.Connect([this](int32_t done, int32_t todo) {
      int32_t s = m_protocol->OperationState();
      // Byte progress is shown only for the states the names table calls Read file(s), Write
      // file(s), Read data and Write data.
      if (s == 3 || s == 4 || s == 6 || s == 7) SetBytes(done, todo);
    });
    p->FileFound.Connect([this](const std::string& n, const std::string& sz, const std::string& d, const std::string& t,
                                const std::string& a) { OnFileFound(n, sz, d, t, a); });
    p->OperationDone.Connect([this](int32_t state) { OnOperationDone(state); });
  }
  // Without a transport the connection is not opened, so FileOpsAllowed stays false until the file
  // system reports ready.
  if (m_transport) m_protocol->OpenConnection(kFilePort);
  Loaded = true;
  Notify();
}

void clsFirmwareManager::Unload() {
  m_tokens.clear();
  if (m_protocol) m_protocol->CloseConnection();
  Loaded = false;
}

bool clsFirmwareManager::Connected() const { return m_command && m_command->Connected(); }

clsFirmwareManager::DeviceInfo clsFirmwareManager::Info() const {
  return BuildDeviceInfo(m_command != nullptr, Connected(), m_command ? m_command->VNASystem().get() : nullptr);
}

clsFirmwareManager::Enabling clsFirmwareManager::CurrentEnabling() const {
  bool boot = Connected() && m_command->VNASystem() && m_command->VNASystem()->IsBootloader();
  return BuildEnabling(Connected(), boot);
}

std::string clsFirmwareManager::OperationStateText(int32_t state) {
  // Index 0 is the idle state with no text. Any value outside 0..8 reads "Unknown".
  static const char* const names[] = {"",     "Connecting", "Dir",        "Read file(s)", "Write file(s)",
                                      "Del file(s)", "Read data", "Write data", "Format Remote"};
  return state >= 0 && state <= 8 ? names[state] : "Unknown";
}

void clsFirmwareManager::SetFileSysReady(bool v) {
  m_fileSysReady = v;
  SetRemoteOperationState(0);
  SetRemoteCommandState({});
  // Losing the file system also ends any remote or send run.
  if (!v) AbandonRuns();
}

void clsFirmwareManager::SetRemoteOperationState(int32_t v) {
  m_remoteOperationState = v;
  // The busy cursor stays on for as long as any operation state other than 0 is set.
  if (IAppHooks* h = AppHooks()) h->SetBusyCursor(v != 0);
  Notify();
}

void clsFirmwareManager::SetRemoteCommandState(const std::string& v) {
  m_remoteCommandState = v;
  Notify();
}

void clsFirmwareManager::SetFilesTodo(int32_t n) {
  m_filesTodo = n;
  // One bar serves both remote runs and send runs. A count of 0 switches it off.
  FilesBar = {n, 0, n != 0};
}
void clsFirmwareManager::SetFilesDone(int32_t n) {
  m_filesDone = n;
  FilesBar.Value = n;
}
void clsFirmwareManager::SetSendFilesTodo(int32_t n) {
  m_sendFilesTodo = n;
  FilesBar = {n, 0, n != 0};
}
void clsFirmwareManager::SetSendFilesDone(int32_t n) {
  m_sendFilesDone = n;
  FilesBar.Value = n;
}

void clsFirmwareManager::SetBytes(int32_t done, int32_t total) {
  // A total below 1 keeps a range of 1 with the bar off. done is clamped, so done 700 of 500 shows
  // 500.
  if (total < 1) BytesBar = {1, 0, false};
  else BytesBar = {total, std::min(done, total), true};
  Notify();
}

// Stored as int16_t, the 1-based row of the current remote run, with 0 meaning none.
void clsFirmwareManager::SetRemoteCurFileIndex(int32_t i) { m_remoteCurFileIndex = static_cast<int16_t>(i); }

// File commands need a protocol, no operation in progress and a ready file system.
bool clsFirmwareManager::FileOpsAllowed() const { return m_protocol && m_remoteOperationState == 0 && m_fileSysReady; }

void clsFirmwareManager::tmrTimeOut_Timer() {
  if (m_protocol) m_protocol->Timer(TimerInterval);
  // A reboot requested by EndSendRun is carried out here on the next tick, outside the protocol's
  // completion callback, and only once.
  if (m_rebootPending) {
    m_rebootPending = false;
    if (m_command) m_command->Reboot(0);
  }
}

// An abandoned operation ends the run it belonged to; the rows it did not reach stay ticked.
void clsFirmwareManager::AbandonRuns() {
  // The remote run and the send run are reset independently; any pending reboot is always dropped.
  if (m_run != Run::None) {
    m_run = Run::None;
    m_remoteFileName.clear();
    SetRemoteCurFileIndex(0);
    SetFilesTodo(0);
  }
  if (m_sendRunning) {
    m_sendRunning = false;
    LocalCurFileIndex = 0;
    SetSendFilesTodo(0);
  }
  m_rebootAfterSend = false;
  m_rebootPending = false;
  Notify();
}

// ---- Instrument files ----

void clsFirmwareManager::OnFileFound(const std::string& name, const std::string& size, const std::string& date,
                                     const std::string& time, const std::string& attributes) {
  RemoteRow r;
  r.Key = name;
  clsFile f;
  f.SetFileName(name);
  r.Base = f.FileBase();
  r.Ext = f.FileExtension();
  // The extension is kept without its leading dot, so IconFor compares "VFW" rather than ".VFW".
  if (!r.Ext.empty() && r.Ext[0] == '.') r.Ext.erase(0, 1);
  int64_t v;
  // A size that is not hex leaves SizeValid false and Bytes empty. View runs skip such rows.
  r.SizeValid = ParseHex(size, v);
  if (r.SizeValid) {
    r.Size = v;
    r.Bytes = Grouped(v);
  }
  r.Date = FatDateText(date);
  r.Time = FatTimeText(time);
  r.Attributes = attributes;
  r.Icon = IconFor(r.Ext);
  m_remote.push_back(std::move(r));
  Notify();
}

void clsFirmwareManager::cmdRemoteDir_Click() {
  if (!FileOpsAllowed()) return;
  m_remote.clear();
  SetBytes(0, 0);
  SetFilesTodo(0);
  SetFilesDone(0);
  // Rows come back one by one through OnFileFound. The end of the listing arrives as state 2 in
  // OnOperationDone.
  m_protocol->StartDir();
}

void clsFirmwareManager::cmdReadFromRemote_Click() { StartRun(Run::Save); }
void clsFirmwareManager::cmdViewRemoteFile_Click() { StartRun(Run::View); }
void clsFirmwareManager::cmdDeleteFromRemote_Click() { StartRun(Run::Delete); }

void clsFirmwareManager::cmdInvertSelection_Click() {
  for (auto& r : m_remote) r.Checked = !r.Checked;
  Notify();
}

void clsFirmwareManager::lvwVNAFiles_DblClick(int32_t row) {
  // row is 1-based. Only that row stays ticked, and its contents are shown through a View run.
  if (row < 1 || row > static_cast<int32_t>(m_remote.size())) return;
  for (size_t i = 0; i < m_remote.size(); ++i) m_remote[i].Checked = static_cast<int32_t>(i) + 1 == row;
  std::vector<std::string> sizes;
  // Sizes are turned back into hex so FileStatsText can parse them the same way as protocol data.
  for (const auto& r : m_remote) sizes.push_back(r.SizeValid ? HexStr(static_cast<int32_t>(r.Size)) : "");
  if (m_protocol) FileStats = FileStatsText(sizes, m_protocol->FreeSpace());
  cmdViewRemoteFile_Click();
}

void clsFirmwareManager::StartRun(Run run) {
  if (!FileOpsAllowed()) return;
  int32_t ticked = 0;
  for (auto& r : m_remote) {
    // Every row turns black again, so the colours show only this run's progress.
    r.Colour = kBlack;
    if (r.Checked) ++ticked;
  }
  // The path prompt and the delete confirmation appear only when something is ticked. An empty
  // answer or a No leaves everything as it was.
  if (run == Run::Save && ticked > 0) {
    std::string answer = Input("Save to path", "Torvan", SavePath);
    if (answer.empty()) return;
    SavePath = answer;
  }
  if (run == Run::Delete && ticked > 0) {
    if (ShowMessage("Are you sure to delete?", MsgBox::YesNo) != MsgBox::ResultYes) return;
  }
  SetBytes(0, 0);
  SetFilesTodo(ticked);
  SetFilesDone(0);
  SetRemoteCurFileIndex(0);
  m_run = run;
  // With nothing ticked, RemoteStep finds no row and ends the run at once.
  RemoteStep();
}

void clsFirmwareManager::RemoteStep() {
  for (;;) {
    SetBytes(0, 0);
    int32_t next = 0;
    // The search continues after the current 1-based row. For example, with rows 2 and 4 ticked
    // and row 2 current, it starts at 3 and picks 4.
    for (int32_t i = m_remoteCurFileIndex + 1; i <= static_cast<int32_t>(m_remote.size()); ++i) {
      const RemoteRow& r = m_remote[i - 1];
      // A View run skips rows with an unknown or zero size.
      if (r.Checked && (m_run != Run::View || (r.SizeValid && r.Size >= 1))) {
        next = i;
        break;
      }
    }
    // No ticked row is left after the current one, so the run ends.
    if (next == 0) {
      EndRemoteRun();
      return;
    }
    SetRemoteCurFileIndex(next);
    RemoteRow& row = m_remote[next - 1];
    m_remoteFileName = row.Key;
    row.Colour = kBlue;
    try {
      if (m_run == Run::Save) {
        // Only a plain name is written, and only inside the chosen folder.
        if (!IsPlainFileName(m_remoteFileName)) {
          row.Colour = kBlack;
          Critical("Not saved: \"" + m_remoteFileName + "\" is not a plain file name");
          // The row stays ticked but is not counted as done, and the loop moves on to the next
          // row.
          continue;
        }
        clsFile local;
        local.SetFileName(m_remoteFileName);
        local.SetFilePath(SavePath);
        // The local path is SavePath joined with the remote name, which IsPlainFileName has
        // checked above.
        m_protocol->StartReadFile(local.FileName(), m_remoteFileName, static_cast<int32_t>(row.Size), true);
      } else if (m_run == Run::View) {
        m_protocol->StartReadData(m_remoteFileName, static_cast<int32_t>(row.Size));
      } else {
        m_protocol->StartDeleteFile(m_remoteFileName);
      }
    } catch (const Error& e) {
      row.Colour = kBlack;
      Critical(e.Description);
      continue;  // the protocol refused this name; the run goes on with the next row
    }
    Notify();
    // One operation is now running. OnOperationDone resumes the run when the protocol reports it
    // finished.
    return;
  }
}

void clsFirmwareManager::EndRemoteRun() {
  m_run = Run::None;
  SetRemoteOperationState(0);
  m_remoteFileName.clear();
  SetRemoteCurFileIndex(0);
  SetFilesTodo(0);
  Notify();
}

void clsFirmwareManager::OnOperationDone(int32_t state) {
  // A finished row turns red and is unticked, so running the same command again skips it.
  auto finishRow = [this] {
    if (m_remoteCurFileIndex >= 1 && m_remoteCurFileIndex <= static_cast<int32_t>(m_remote.size())) {
      m_remote[m_remoteCurFileIndex - 1].Colour = kRed;
      m_remote[m_remoteCurFileIndex - 1].Checked = false;
    }
  };
  switch (state) {
    // State 2 is the end of a directory listing. The file count, total size and free space are
    // worked out from the collected rows.
    case 2: {
      std::vector<std::string> sizes;
      for (const auto& r : m_remote) sizes.push_back(r.SizeValid ? HexStr(static_cast<int32_t>(r.Size)) : "");
      FileStats = FileStatsText(sizes, m_protocol->FreeSpace());
      Notify();
      break;
    }
    case 3:
    case 5:
      // A completion that arrives after the run was abandoned is ignored.
      if (m_run == Run::None) break;
      SetFilesDone(m_filesDone + 1);
      finishRow();
      RemoteStep();
      break;
    case 6: {
      if (m_run == Run::None) break;
      SetFilesDone(m_filesDone + 1);
      finishRow();
      // The data is shown before the next row starts, so each viewed file opens in turn.
      ShowViewer(m_remoteFileName, m_protocol->ReadData());
      RemoteStep();
      break;
    }
    case 4:
      // State 4 ends one file write and advances the send run.
      if (!m_sendRunning) break;
      SetSendFilesDone(m_sendFilesDone + 1);
      SendStep();
      break;
    default: break;
  }
}

void clsFirmwareManager::ShowViewer(const std::string& name, const std::vector<uint8_t>& data) {
  std::string text;
  // Any name containing ".CAL", in any case, is decoded as calibration data; everything else is
  // shown as text.
  if (UCase(name).find(".CAL") != std::string::npos) {
    clsVNACalData cal;
    cal.PutData(data);
    text = cal.GetText();
  } else {
    text = BytesToText(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
  }
  if (m_view) m_view->ShowViewer(name, text);
}

void clsFirmwareManager::cmdFormat_Click() {
  // Formatting needs the same readiness as the other file commands.
  if (!FileOpsAllowed()) return;
  if (ShowMessage("Are you sure to format the VNA?", MsgBox::OKCancel | MsgBox::Question) != MsgBox::ResultOK) return;
  m_protocol->StartFormat(clsFileProtocolAscii::FormatParameter);
}

void clsFirmwareManager::cmdSetSerial_Click() {
  // Connected() is checked first, so VNASystem is dereferenced only when a command layer is
  // connected.
  if (!Connected() || !m_command->VNASystem()->IsBootloader()) {
    ShowMessage("Can only set Serial Number in the bootloader", MsgBox::Critical);
    return;
  }
  std::string text = Input("New Device Serial number:", "Write Serial number", "");
  if (text.empty()) return;
  if (!IsValidSerial(text)) {
    ShowMessage("The serial number \"" + text + "\" is longer than 32 characters or holds characters that cannot be "
                "stored; nothing was written",
                MsgBox::Critical);
    return;
  }
  if (ShowMessage("Are you sure to write Serial number:\r\n\r\n" + text, MsgBox::OKCancel | MsgBox::Question) !=
      MsgBox::ResultOK)
    return;
  // The serial is sent as Latin-1 bytes, the form IsValidSerial checked.
  m_command->SetSerial(Utf8ToLatin1(text));
}

void clsFirmwareManager::cmdReboot_Click() {
  if (m_command) m_command->Reboot(0);
}
void clsFirmwareManager::cmdRebootBoot_Click() {
  if (m_command) m_command->Reboot(1);
}

// ---- Sending ----

void clsFirmwareManager::cmdClearPCFiles_Click() {
  m_upload.clear();
  // LocalFile is cleared too, so the next Load does not add it back.
  LocalFile.clear();
  Notify();
}

void clsFirmwareManager::cmdSendFiles_Click() { SendRun(); }

void clsFirmwareManager::cmdSendFirmware_Click() {
  bool ticked = false;
  for (const auto& r : m_upload) ticked = ticked || r.Checked;
  // The reboot is requested only when a run actually started and is still sending; a run that
  // ended in SendStep requests none.
  if (!ticked) return;  // nothing to send: no reboot is requested either
  if (SendRun() && m_sendRunning) m_rebootAfterSend = true;
}

bool clsFirmwareManager::SendRun() {
  // Returns false without starting a run when file operations are not allowed, the list is empty,
  // or the user declines a device-type mismatch.
  if (!FileOpsAllowed() || m_upload.empty()) return false;
  // A reboot requested by an earlier run never carries over to this one.
  m_rebootAfterSend = false;
  m_rebootPending = false;
  int32_t ticked = 0;
  for (auto& r : m_upload) {
    r.Blue = false;
    if (r.Checked) ++ticked;
  }
  // An image made for another device type is sent only when the user says so.
  const clsVNASystem* sys = m_command ? m_command->VNASystem().get() : nullptr;
  if (sys && Connected()) {
    for (const auto& r : m_upload) {
      // The check covers only ticked image files, and only while the instrument is connected.
      if (!r.Checked || r.File->ImageType == 0 || r.File->DeviceType == sys->DeviceType) continue;
      std::string q = "The firmware file is for device type " + std::to_string(r.File->DeviceType) +
                      ", the instrument is type " + std::to_string(sys->DeviceType) + ". Send it anyway?";
      if (ShowMessage(q, MsgBox::YesNo | MsgBox::Question | MsgBox::DefaultButton2) != MsgBox::ResultYes) return false;
    }
  }
  SetBytes(0, 0);
  SetSendFilesTodo(ticked);
  SetSendFilesDone(0);
  LocalCurFileIndex = 0;
  m_sendRunning = true;
  // When no row is ticked, SendStep ends the run at once, but SendRun still returns true.
  SendStep();
  return true;
}

void clsFirmwareManager::SendStep() {
  SetBytes(0, 0);
  int32_t next = 0;
  for (int32_t i = LocalCurFileIndex + 1; i <= static_cast<int32_t>(m_upload.size()); ++i)
    if (m_upload[i - 1].Checked) {
      next = i;
      break;
    }
  if (next == 0) {
    EndSendRun();
    return;
  }
  LocalCurFileIndex = static_cast<int16_t>(next);
  UploadRow& row = m_upload[next - 1];
  row.Blue = true;
  try {
    clsFile check;
    check.SetFileName(row.Key);
    // Opening the local file first confirms it still exists. The protocol then writes it under its
    // assigned name.
    check.FOpen(GENERIC_READ, OPEN_EXISTING);
    check.FClose();
    m_protocol->StartWriteFile(row.Key, row.File->WriteFile, OverwriteRemote);
  } catch (const Error& e) {
    // A file gone at its turn ends the run, and no reboot follows it.
    m_sendRunning = false;
    m_rebootAfterSend = false;
    m_rebootPending = false;
    SetRemoteOperationState(0);
    LocalCurFileIndex = 0;
    SetSendFilesTodo(0);
    Critical("Cannot send " + row.Key + ": " + e.Description);
    return;
  }
  Notify();
}

void clsFirmwareManager::EndSendRun() {
  m_sendRunning = false;
  SetRemoteOperationState(0);
  LocalCurFileIndex = 0;
  SetSendFilesTodo(0);
  // The reboot is only marked here. The timer performs it on its next tick.
  if (m_rebootAfterSend) {
    m_rebootAfterSend = false;
    m_rebootPending = true;
  }
  Notify();
}
