// The kit editor's production tools: element files of one physical kit read into a kit built on
// the shown one, and exported into a folder or onto a drive with a volume label.
#include <cctype>
#include <climits>

#include "caltools/CalKitEditor.h"
#include "caltools/CalKitEditorText.h"
#include "foundation/AppHooks.h"
#include "foundation/clsFile.h"
#include "foundation/modMain.h"
#include "foundation/modWindows.h"
#include "platform/Error.h"
#include "platform/EventLoop.h"
#include "platform/Text.h"

namespace {

// Source name for every error CreateDrive raises or reports.
constexpr const char* kDriveSource = "frmCalKits.cmdCreateDrive_Click";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A folder without its trailing "/" (the root stays "/").
std::string WithoutSlash(std::string folder) {
  while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
  return folder;
}

// Shows the hourglass for as long as it lives.
class BusyCursor {
 public:
  BusyCursor() {
    if (AppHooks()) AppHooks()->SetBusyCursor(true);
  }
  ~BusyCursor() {
    if (AppHooks()) AppHooks()->SetBusyCursor(false);
  }
};

}  // namespace

// Letters before the first digit are the upper-cased code, the digits the serial, the rest the
// suffix: "fo042a" gives FO, 42 and "a"; "MMT7" gives MMT, 7 and suffix "M".
ElementFileRecord CalKitEditor::SplitElementFileName(const std::string& BaseName) {
  ElementFileRecord r;
  size_t p1 = 0;
  while (p1 < BaseName.size() && !IsDigit(BaseName[p1])) ++p1;
  size_t p2 = p1;
  while (p2 < BaseName.size() && IsDigit(BaseName[p2])) ++p2;
  r.Code = UCase(BaseName.substr(0, p1));
  r.SerialText = BaseName.substr(p1, p2 - p1);
  r.Suffix = p2 < BaseName.size() ? BaseName.substr(p2) : "M";
  // A name without digits cannot be read and raises Type mismatch.
  if (r.SerialText.empty()) throw Error::Runtime(RtErr::TypeMismatch, "frmCalKits.ImportMultipleElements");
  long long serial = 0;
  for (char c : r.SerialText) {
    serial = serial * 10 + (c - '0');
    // Checked after each digit, so a long serial raises Overflow here instead of wrapping.
    if (serial > INT32_MAX) throw Error::Runtime(RtErr::Overflow, "frmCalKits.ImportMultipleElements");
  }
  r.Serial = static_cast<int32_t>(serial);
  return r;
}

std::string CalKitEditor::ProductionKitName(const std::string& KitName, int32_t Serial) {
  std::string base = KitName;
  while (!base.empty() && IsDigit(base.back())) base.pop_back();
  if (base.empty()) base = "CalKit-";
  return base + CalKitText::Format000(Serial);
}

std::string CalKitEditor::ElementKeyOfCode(const std::string& Code) {
  static const std::pair<const char*, const char*> kCodes[] = {
      {"FO", "F-Open"},       {"FS", "F-Short"},      {"FL", "F-Load"},       {"MO", "M-Open"},
      {"MS", "M-Short"},      {"ML", "M-Load"},       {"FFT", "FF-Through"},  {"MMT", "MM-Through"},
      {"FMT", "FM-Through"},  {"MFT", "MF-Through"},
  };
  for (const auto& [code, key] : kCodes)
    if (Code == code) return key;
  // An unknown code gives an empty key, which CreateProductionKit treats as a missing element.
  return {};
}

void CalKitEditor::ImportMultipleElements() {
  try {
    ImportFiles();
  } catch (...) {
    Report("frmCalKits.cmdImportMultipleElements_Click");
  }
  Notify();
}

void CalKitEditor::ImportFiles() {
  // The dialog opens at the last picked file, and the first new pick is remembered for next time.
  const std::vector<std::string> files = PickFiles(TouchstoneFile, true, kTouchstoneFilter, true);
  if (files.empty()) return;
  TouchstoneFile = files.front();
  m_status.clear();
  m_kitSerial = 0;
  // All records are reset for the new pick, and m_kitSerial 0 means no serial taken yet.
  m_files.assign(files.size(), ElementFileRecord{});
  for (size_t i = 0; i < files.size(); ++i) {
    std::string drive, folder, base, ext;
    modWindows::SplitPath(files[i], drive, folder, base, ext);
    if (files[i].empty()) return;
    ElementFileRecord r = SplitElementFileName(base);
    r.FileName = files[i];
    // Every file must carry the serial of the first file read; a differing one stops the import
    // with a message.
    if (m_kitSerial != 0 && r.Serial != m_kitSerial) {
      ShowMessage("Can not process elements with different serial number", MsgBox::Critical | MsgBox::OKOnly,
                  kAppTitle);
      return;
    }
    if (m_kitSerial == 0) m_kitSerial = r.Serial;
    r.TouchStone = std::make_shared<clsTouchStone>();
    r.TouchStone->ReadTouchTone("", files[i]);
    // The status collects codes and the serial, e.g. "FO;FS;Nr042" followed by a line break.
    m_status += r.Code + ";";
    m_files[i] = std::move(r);
  }
  m_status += "Nr" + CalKitText::Format000(m_kitSerial) + "\r\n";
  // A kit built from earlier files is dropped so the next export builds one from these.
  m_createdKit.reset();
}

void CalKitEditor::CreateProductionKit() {
  if (!m_kit || m_kitSerial == 0) return;
  // The production kit is a renamed copy of the shown kit, so the shown kit's element settings
  // carry over.
  clsVNACalKit::Ptr kit = m_kit->GetCopy();
  kit->SetName(ProductionKitName(m_kit->Name(), m_kitSerial));
  m_status += kit->Name();
  const std::string serial = CalKitText::Format000(m_kitSerial);
  for (const ElementFileRecord& r : m_files) {
    const std::string key = ElementKeyOfCode(r.Code);
    clsVNACalElement::Ptr e = key.empty() ? nullptr : kit->Element(key);
    // An element the kit lacks aborts with a message and no kit is kept.
    if (!e) {
      ShowMessage("Can not find element for: " + r.Code, MsgBox::Critical | MsgBox::OKOnly, kAppTitle);
      return;
    }
    if (!r.TouchStone || !r.TouchStone->IQData)
      throw Error::Object(0, "frmCalKits.CreateProductionKit", "No data read for element " + r.Code);
    e->Serial = serial;
    // Each matched element switches to definition 1 and takes its measured data, S21 for a Through
    // and S11 otherwise, with a TouchstoneFile such as "FO042a".
    e->ElementDefinition = 1;
    e->TouchstoneFile = r.Code + serial + r.Suffix;
    e->Data = r.TouchStone->IQData->Item(e->ElementType == CalElementType::Through ? "S21" : "S11");
  }
  m_createdKit = kit;
}

void CalKitEditor::ExportProductionKit(const std::string& Folder) {
  if (!m_createdKit) return;
  CalKitText::CheckFileNamePart(m_createdKit->Name(), "frmCalKits.ExportProductionKit");
  {
    clsFile f;
    // Folder must end in "/" as PickFolder returns it; the kit file is written first, then one
    // Touchstone file per imported file.
    f.SetFileName(Folder + m_createdKit->Name() + ".vck");
    f.FOpen(GENERIC_WRITE, CREATE_ALWAYS);
    m_createdKit->SaveToFile(f, m_createdKit->Name(), 5);
    f.FClose();
  }
  const std::string serial = CalKitText::Format000(m_kitSerial);
  for (const ElementFileRecord& r : m_files) {
    if (!r.TouchStone || !r.TouchStone->IQData) continue;
    // Two or more parameters are saved as .s2p, one as .s1p.
    const std::string ext = r.TouchStone->IQData->Count() >= 2 ? "s2p" : "s1p";
    r.TouchStone->SaveToTouchstone2(Folder + r.Code + serial + r.Suffix + "." + ext, nullptr, "");
  }
}

void CalKitEditor::ExportCreatedCalKit() {
  try {
    // The kit is built on demand from the last import and stays for later exports.
    if (!m_createdKit) CreateProductionKit();
    if (m_createdKit) {
      const std::string folder = PickFolder(ExportCreatedPath, "Export path");
      if (!folder.empty()) {
        ExportCreatedPath = folder;
        BusyCursor busy;
        ExportProductionKit(folder);
      }
    }
  } catch (...) {
    Report("frmCalKits.cmdExportCreatedCalKit_Click");
  }
  Notify();
}

void CalKitEditor::GetExportSource() {
  try {
    const std::string folder = PickFolder(ExportCreatedSource, "Source for Export to Drive");
    if (!folder.empty()) ExportCreatedSource = folder;
  } catch (...) {
    Report("frmCalKits.cmdGetExportSource_Click");
  }
  Notify();
}

void CalKitEditor::CreateDrive() {
  try {
    if (!m_createdKit) CreateProductionKit();
    if (m_createdKit && ExportCreatedSource.empty()) GetExportSource();
    if (m_createdKit && !ExportCreatedSource.empty()) {
      const std::string target = PickFolder(ExportCreatedDrive, "Export to Drive");
      if (!target.empty()) {
        ExportCreatedDrive = target;
        BusyCursor busy;
        // Trailing slashes are dropped so the copy gets plain folder paths.
        const std::string source = WithoutSlash(ExportCreatedSource);
        const std::string drive = WithoutSlash(target);

        // The copy runs first and is waited for, so the kit files written next are the ones that stay.
        if (!Runner) throw Error::Object(0, kDriveSource, "Copy: no program runner");
        const int64_t id = Runner->Start({CopyProgram, "-R", "-T", "--", source, drive});
        IEventLoop& loop = EventLoop();
        const double start = loop.Seconds();
        std::optional<int32_t> status;
        // The wait is polled in steps of 20 while DoEvents keeps the window responsive; past
        // CopyTimeoutSeconds the copy is stopped and reported.
        while (!(status = Runner->Wait(id, 20))) {
          loop.DoEvents();
          if (loop.Seconds() - start > CopyTimeoutSeconds) {
            Runner->Stop(id);
            throw Error::Object(0, kDriveSource,
                                "Copy of '" + source + "' to '" + drive + "' did not finish in time; it was stopped");
          }
        }
        // A nonzero exit status counts as failure.
        if (*status != 0)
          throw Error::Object(0, kDriveSource,
                              "Copy of '" + source + "' to '" + drive + "' failed: " + CopyProgram +
                                  " ended with status " + std::to_string(*status));

        try {
          ExportProductionKit(target);
        } catch (const Error& e) {
          // Rethrown with the same number and source but a description naming the drive.
          throw Error(e.Number, e.Source, "Export of the Cal Kit to '" + drive + "' failed: " + e.Description);
        }

        if (!Labeller) throw Error::Object(0, kDriveSource, "Volume label: no labelling service");
        try {
          Labeller->SetLabel(drive, kVolumeLabel);
        } catch (const Error& e) {
          throw Error(e.Number, e.Source, "Volume label of '" + drive + "' could not be set: " + e.Description);
        }
        // Done is added only after copy, export and label have all succeeded.
        m_status += "\r\nDone";
      }
    }
  } catch (...) {
    Report(kDriveSource);
  }
  Notify();
}
