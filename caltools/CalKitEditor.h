#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "calibration/clsVNACalKitManager.h"
#include "data/clsTouchStone.h"
#include "platform/Event.h"

class ICommonDialog;

// What the kit editor asks of the user beyond message boxes (which go through the app hooks).
class ICalKitPrompts {
 public:
  virtual ~ICalKitPrompts() = default;
  // An input box with OK and Cancel; Cancel answers "".
  virtual std::string InputBox(const std::string& Prompt, const std::string& Title, const std::string& Default) = 0;
  // The Touchstone read dialog: reads the chosen file into TTData; 0 when cancelled or nothing was
  // read, else the 1-based data set to use (1 unless PickDataset).
  virtual int16_t GetTouchstone(const std::string& Prompt, clsTouchStone& TTData, bool PickDataset,
                                bool ShowExtraFields) = 0;
  // A folder chooser (folders only) starting in InitialFolder; the folder chosen, "" on cancel.
  virtual std::string ChooseFolder(const std::string& InitialFolder, const std::string& Title) = 0;
};

// Programs the drive export starts: an argument vector, never a shell.
class IProgramRunner {
 public:
  virtual ~IProgramRunner() = default;
  // Starts argv[0] (looked up on PATH when it has no "/"); returns the program's id. A program that
  // cannot be started raises the system's error.
  virtual int64_t Start(const std::vector<std::string>& argv) = 0;
  // Waits at most ms for the program to end: its exit status (128 + the signal for a killed one),
  // none while it still runs.
  virtual std::optional<int32_t> Wait(int64_t id, int32_t ms) = 0;
  // Ends a program that still runs and collects it.
  virtual void Stop(int64_t id) = 0;
};

// The runner of the program: posix_spawnp and waitpid.
class PosixProgramRunner : public IProgramRunner {
 public:
  int64_t Start(const std::vector<std::string>& argv) override;
  std::optional<int32_t> Wait(int64_t id, int32_t ms) override;
  void Stop(int64_t id) override;
};

// Sets the volume label of the file system mounted at a folder; raises an Error when it cannot.
class IVolumeLabeller {
 public:
  virtual ~IVolumeLabeller() = default;
  virtual void SetLabel(const std::string& MountPoint, const std::string& Label) = 0;
};

// The fields of the element pane, in the order the pane shows them; FMin and later are numbers.
enum class ElementField : int {
  Name, Label, Serial, FMin, FMax, Delay, Conductance, Zr, Zi, Term0, Term1, Term2, Term3, Count
};
constexpr int kElementFieldCount = static_cast<int>(ElementField::Count);
constexpr bool IsNumberField(ElementField f) { return f >= ElementField::FMin && f < ElementField::Count; }

// One production element file: the base name "<code><serial digits><suffix>" of a measured standard.
struct ElementFileRecord {
  std::string FileName;
  std::string Code;        // up to the first digit, upper-cased
  std::string SerialText;  // the run of digits
  std::string Suffix;      // the rest as written; "M" when nothing follows
  int32_t Serial = 0;
  std::shared_ptr<clsTouchStone> TouchStone;
};

// The calibration kit editor without its window: the edited kit set, the three lists by position,
// the kit pane and the element pane as the user sees them (texts, selections, which parts show and
// which buttons work), the change marks with their save prompts, the kit, connector and element
// commands and the production tools. The window shows this state after every Changed and passes
// each user action to the operation of the same name. Message boxes go through the app hooks,
// input boxes, the Touchstone dialog and the folder chooser through the prompts, files through
// the common dialog.
class CalKitEditor {
 public:
  static constexpr const char* kSection = "frmCalKits";
  static constexpr const char* kVolumeLabel = "Dovex-SMA";

  CalKitEditor(ICommonDialog& Dialog, ICalKitPrompts& Prompts);

  // Raised after every kit save and every element save.
  Event<> UpdateCalKit;
  // Raised when anything the window shows may have changed.
  Event<> Changed;

  // ---- window life and editing runs ----
  // The window's load: remembered paths from the settings, empty panes, definition 0.
  void Load();
  // The window's unload: the remembered paths written back.
  void Unload();
  bool Loaded() const { return m_loaded; }
  // Starts an editing run on the caller's set: a copy of it (modal) or the set itself.
  void BeginEdit(const std::shared_ptr<clsVNACalKitManager>& CalKitManager, bool NonModal);
  // Ends a run: in modal use the caller's set takes the edited copy back, however the window closed.
  void EndEdit();
  // Sets the editor up afresh on the edited set.
  void InitEditor();
  const std::shared_ptr<clsVNACalKitManager>& EditedSet() const { return m_set; }
  bool NonModal() const { return m_nonModal; }
  bool ClosedWithOk() const { return m_closedWithOk; }
  bool ClosedWithCancel() const { return m_closedWithCancel; }
  // "Close": the kit, then the element prompt; true when the window is to be hidden.
  bool Close();
  // Esc: no prompts; the window is hidden.
  void Cancel();

  // The decimal separator of dialog fields ("." or ","); the user's locale by default.
  void SetDecimalSeparator(const std::string& Separator) { m_decimal = Separator; }
  const std::string& DecimalSeparator() const { return m_decimal; }
  // Whether the debug-only parts show (R im, the production panel); the options' debug mode by default.
  bool DebugMode() const;
  std::optional<bool> DebugModeOverride;

  // ---- lists (positions from 0; -1 none) ----
  const std::vector<std::string>& KitList() const { return m_kitList; }
  const std::vector<std::string>& ElementList() const { return m_elementList; }
  const std::vector<std::string>& ConnectorList() const { return m_connectors; }
  int32_t KitListIndex() const { return m_kitSel; }
  int32_t ElementListIndex() const { return m_elementSel; }
  int32_t ConnectorListIndex() const { return m_connectorSel; }
  // A click (or a selection in code) on a list.
  void SelectKit(int32_t p);
  void SelectElement(int32_t p);
  void SelectConnector(int32_t p);

  clsVNACalKit::Ptr CurrentCalKit() const { return m_kit; }
  clsVNACalElement::Ptr CurrentCalElement() const { return m_element; }
  int32_t CalKitIndex() const { return m_calKitIndex; }
  int32_t CalElementIndex() const { return m_calElementIndex; }
  bool CalKitChanged() const { return m_kitChanged; }
  bool CalElementChanged() const { return m_elementChanged; }
  void SetCalKitChanged(bool v);
  void SetCalElementChanged(bool v);

  // ---- kit pane ----
  std::string KitFrameCaption() const;
  const std::string& KitName() const { return m_kitName; }
  const std::string& KitLabel() const { return m_kitLabel; }
  void SetKitName(const std::string& text);
  // At most 3 characters are kept.
  void SetKitLabel(const std::string& text);
  bool SaveCalKit();
  bool ConfirmSaveCalKit();
  bool KitButtonsEnabled() const { return m_kitButtons; }

  // ---- element pane ----
  std::string ElementFrameCaption() const;
  const std::string& Field(ElementField f) const { return m_fields[static_cast<size_t>(f)]; }
  // A change of the field's text (label kept to 3 characters).
  void SetField(ElementField f, const std::string& text);
  // A number field shown red after a failed check.
  bool FieldInvalid(ElementField f) const { return m_invalid[static_cast<size_t>(f)]; }
  // Leaving a number field: false when its text is no number (the field turns red, a beep).
  bool ValidateNumberField(ElementField f);
  // Reading a number field at saving: a text that is no number becomes "0" (with a beep).
  double ReadNumberField(ElementField f);
  const std::string& TouchstoneFileField() const { return m_touchstoneFile; }
  int32_t SelectedElementType() const;
  int32_t SelectedDefinition() const;
  // Drop-down positions of connector row 0 or 1; -1 none.
  int32_t ConnectorSelection(int row) const { return m_connectorPick[static_cast<size_t>(row)]; }
  int32_t GenderSelection(int row) const { return m_genderPick[static_cast<size_t>(row)]; }
  void SetConnectorSelection(int row, int32_t p);
  void SetGenderSelection(int row, int32_t p);
  // Clicks on the type and definition options.
  void ClickElementType(int32_t t);
  void ClickDefinition(int32_t d);
  void TouchStoneSelect();
  void TouchStoneClear();
  bool SaveCalElement();
  bool ConfirmSaveCalElement();
  const clsIQData::Ptr& SParameterData() const { return m_sparameters; }
  bool ElementButtonsEnabled() const { return m_elementButtons; }

  // Which parts of the pane show.
  struct PaneLayout {
    bool SParameters = false;
    bool Delay = false;
    bool Termination = false;
    bool LoadPanel = false;
    bool TermsPanel = false;
    bool ConnectorRow1 = false;
    std::array<std::string, 4> TermLabels{"C0 (fF)", "C1 (fF / f)", "C2 (fF / f \xC2\xB2)", "C3 (fF / f \xC2\xB3)"};
  };
  const PaneLayout& Layout() const { return m_layout; }
  static const std::vector<std::string>& GenderNames();

  // ---- commands ----
  void NewCalKit();
  void CopyCalKit();
  void DeleteCalKit();
  void MoveCalKitUp();
  void MoveCalKitDown();
  void ImportCalKit();
  void ExportCalKit();
  void NewElement();
  void DeleteElement();
  void ImportElement();
  void ExportElement();
  void NewConnector();
  void DeleteConnector();
  bool ConnectorDeleteEnabled() const { return m_connectorDelete; }

  static constexpr const char* kKitFilter = "Dovex Cal Kit files (*.vck)|*.vck|All files       (*.*)|*.*";
  static constexpr const char* kElementFilter = "Dovex Cal Element files (*.vce)|*.vce|All files       (*.*)|*.*";
  static constexpr const char* kTouchstoneFilter =
      "Touchstone files (*.s1p;*.s2p;*.s3p)|*.s1p;*.s2p;*.s3p|All files     (*.*)|*.*";

  // ---- production tools ----
  void ImportMultipleElements();
  void ExportCreatedCalKit();
  void GetExportSource();
  void CreateDrive();
  const std::string& StatusText() const { return m_status; }
  const std::vector<ElementFileRecord>& ElementFiles() const { return m_files; }
  int32_t KitSerial() const { return m_kitSerial; }
  clsVNACalKit::Ptr CreatedKit() const { return m_createdKit; }
  // Builds the production kit from the shown kit and the imported files.
  void CreateProductionKit();
  // Writes the production kit and the element files into Folder (ending in "/").
  void ExportProductionKit(const std::string& Folder);

  // The remembered paths.
  std::string TouchstoneFile, ExportCreatedPath, ExportCreatedSource, ExportCreatedDrive;
  // The drive export's helpers; none leaves the step failing with its reason.
  IProgramRunner* Runner = nullptr;
  IVolumeLabeller* Labeller = nullptr;
  std::string CopyProgram = "cp";
  // How long the drive export waits for the copy, in seconds.
  double CopyTimeoutSeconds = 900;

  // The pickers: one file ("" for none), several (empty for none), a folder with its trailing "/".
  std::string PickFile(const std::string& FileName, bool OpenDialog, const std::string& Filter);
  std::vector<std::string> PickFiles(const std::string& FileName, bool OpenDialog, const std::string& Filter,
                                     bool MultiSelect);
  std::string PickFolder(const std::string& InitialFolder, const std::string& Title);

  // The parts of a production file's base name; a name without a digit or a serial beyond 32 bits
  // raises the number conversion's error.
  static ElementFileRecord SplitElementFileName(const std::string& BaseName);
  // The shown kit's name without its trailing digits ("CalKit-" when nothing remains) and the
  // serial with at least three digits.
  static std::string ProductionKitName(const std::string& KitName, int32_t Serial);
  // The element key of a production code; "" for an unknown code.
  static std::string ElementKeyOfCode(const std::string& Code);
  // Numbers as the dialog fields show and read them.
  std::string FormatNumber(double v) const;
  // False when the text is no number in the field's locale.
  bool ParseNumber(const std::string& text, double& v) const;

 private:
  void Notify();
  void FillCalKitList();
  void FillConnectorLists();
  void ShowCalKit(const clsVNACalKit::Ptr& Kit);
  void ShowCalElement(const clsVNACalElement::Ptr& Element);
  void ShowElementType(int32_t t);
  void SetDefinition(int32_t d);
  void SelectKitHandling(int32_t p);
  void SelectElementHandling(int32_t p);
  // A kit other than except whose name or key equals name in any letter case.
  bool KitNameInUse(const std::string& name, const clsVNACalKit* except) const;
  void Report(const char* source);
  void ImportFiles();

  ICommonDialog& m_dialog;
  ICalKitPrompts& m_prompts;
  std::shared_ptr<clsVNACalKitManager> m_caller;
  std::shared_ptr<clsVNACalKitManager> m_set;
  bool m_nonModal = false;
  bool m_loaded = false;
  bool m_closedWithOk = false;
  bool m_closedWithCancel = false;
  std::string m_decimal;

  std::vector<std::string> m_kitList, m_elementList, m_connectors;
  int32_t m_kitSel = -1, m_elementSel = -1, m_connectorSel = -1;
  clsVNACalKit::Ptr m_kit;
  clsVNACalElement::Ptr m_element;
  int32_t m_calKitIndex = -1, m_calElementIndex = -1;
  bool m_kitChanged = false, m_elementChanged = false;
  bool m_kitButtons = false, m_elementButtons = false, m_connectorDelete = false;

  std::string m_kitName, m_kitLabel;
  std::array<std::string, kElementFieldCount> m_fields;
  std::array<bool, kElementFieldCount> m_invalid{};
  std::string m_touchstoneFile;
  int32_t m_type = 0;
  int32_t m_definition = 0;
  std::array<int32_t, 2> m_connectorPick{-1, -1};
  std::array<int32_t, 2> m_genderPick{-1, -1};
  clsIQData::Ptr m_sparameters;
  PaneLayout m_layout;

  std::vector<ElementFileRecord> m_files;
  int32_t m_kitSerial = 0;
  clsVNACalKit::Ptr m_createdKit;
  std::string m_status;
};
