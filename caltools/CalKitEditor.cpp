/*
 * Holds the calibration kit editor's state without its window: remembered paths, the editing run
 * on a kit set, the kit and element lists, and the kit pane with its save prompt. BeginEdit picks
 * the set to edit, which is a copy in modal use, and InitEditor rebuilds the lists from it.
 * Choosing a list entry first passes the save prompts, then ShowCalKit or ShowCalElement refills
 * the pane. List positions start at 0 while the set's collections start at 1, so Item receives p +
 * 1. Most public operations end in Notify so the window redraws.
 */
#include "caltools/CalKitEditor.h"

#include "caltools/CalKitEditorText.h"
#include "foundation/AppHooks.h"
#include "foundation/clsOptions.h"
#include "foundation/modHelpers.h"
#include "foundation/modMain.h"
#include "foundation/modSettings.h"
#include "platform/Error.h"
#include "platform/Text.h"

CalKitEditor::CalKitEditor(ICommonDialog& Dialog, ICalKitPrompts& Prompts)
    : m_dialog(Dialog), m_prompts(Prompts), m_decimal(::DecimalSeparator) {}

// A set override wins over the options' debug mode.
bool CalKitEditor::DebugMode() const { return DebugModeOverride ? *DebugModeOverride : DebugModeOn(); }

const std::vector<std::string>& CalKitEditor::GenderNames() {
  static const std::vector<std::string> names{"Female", "Male", "Neutral"};
  return names;
}

void CalKitEditor::Notify() { Changed.Raise(); }

void CalKitEditor::Report(const char* source) {
  const Error e = CurrentError(source);
  ShowErrorReport(e.Number, e.Description, e.Source);
}

// ---- window life ----

void CalKitEditor::Load() {
  // Both panes start empty before the settings are read.
  ShowCalKit(nullptr);
  SetDefinition(0);
  // Each remembered path falls back to "" when the setting is absent.
  TouchstoneFile = GetIniSetting(kAppTitle, kSection, "TouchstoneFile", "");
  ExportCreatedPath = GetIniSetting(kAppTitle, kSection, "ExportCreatedPath", "");
  ExportCreatedSource = GetIniSetting(kAppTitle, kSection, "ExportCreatedSource", "");
  ExportCreatedDrive = GetIniSetting(kAppTitle, kSection, "ExportCreatedDrive", "");
  m_loaded = true;
  Notify();
}

void CalKitEditor::Unload() {
  {
    // The inner block ends the group's life right after the four writes.
    IniSaveGroup group;
    SaveIniSetting(kAppTitle, kSection, "TouchstoneFile", TouchstoneFile);
    SaveIniSetting(kAppTitle, kSection, "ExportCreatedPath", ExportCreatedPath);
    SaveIniSetting(kAppTitle, kSection, "ExportCreatedSource", ExportCreatedSource);
    SaveIniSetting(kAppTitle, kSection, "ExportCreatedDrive", ExportCreatedDrive);
  }
  m_loaded = false;
}

void CalKitEditor::BeginEdit(const std::shared_ptr<clsVNACalKitManager>& CalKitManager, bool NonModal) {
  m_closedWithOk = false;
  m_closedWithCancel = false;
  // Loading is lazy, so a run may start before the window's own Load.
  if (!m_loaded) Load();
  m_caller = CalKitManager;
  m_nonModal = NonModal;
  // With no caller set, edits go to a fresh set that EndEdit never copies anywhere, since m_caller
  // is null.
  if (!CalKitManager) m_set = std::make_shared<clsVNACalKitManager>();
  else m_set = NonModal ? CalKitManager : CalKitManager->GetCopy();
  InitEditor();
}

void CalKitEditor::EndEdit() {
  // The copy back happens only in modal use and only when the edited set is a separate object; in
  // non-modal use the edits were already made on the caller's set.
  if (!m_nonModal && m_caller && m_set && m_caller != m_set) m_caller->CopyFrom(*m_set);
  m_caller.reset();
}

void CalKitEditor::InitEditor() {
  m_files.clear();
  m_kitSerial = 0;
  m_status.clear();
  m_connectors.clear();
  ShowCalKit(nullptr);
  ShowCalElement(nullptr);
  FillConnectorLists();
  FillCalKitList();
  // This returns at once when ShowCalKit has already shown element 0, because of the index check
  // in SelectElementHandling.
  if (!m_elementList.empty()) SelectElementHandling(0);
  Notify();
}

bool CalKitEditor::Close() {
  // The calls short-circuit: when the kit prompt is cancelled, no element prompt is shown.
  bool ok = ConfirmSaveCalKit() && ConfirmSaveCalElement();
  if (ok) m_closedWithOk = true;
  Notify();
  return ok;
}

void CalKitEditor::Cancel() {
  m_closedWithCancel = true;
  Notify();
}

// ---- lists ----

void CalKitEditor::FillCalKitList() {
  m_kitList.clear();
  m_kitSel = -1;
  if (m_set)
    for (const clsVNACalKit::Ptr& k : m_set->CalKits()) m_kitList.push_back(k ? k->Name() : std::string());
  // The index is reset to -1 so that selecting position 0 passes the early return in
  // SelectKitHandling.
  m_calKitIndex = -1;
  if (!m_kitList.empty()) SelectKitHandling(0);
}

void CalKitEditor::FillConnectorLists() {
  m_connectors.clear();
  m_connectorSel = -1;
  m_connectorPick = {-1, -1};
  if (m_set)
    for (const std::string& c : m_set->Connectors()) m_connectors.push_back(c);
  // Deleting stays disabled until a connector is clicked in SelectConnector.
  m_connectorDelete = false;
}

void CalKitEditor::SelectKit(int32_t p) {
  SelectKitHandling(p);
  Notify();
}

void CalKitEditor::SelectKitHandling(int32_t p) {
  m_kitSel = p;
  // Clicking the kit already shown changes only the list selection.
  if (p == m_calKitIndex) return;
  try {
    // The element prompt runs before the kit prompt. If either is declined or its save fails, the
    // shown kit stays and the list selection moves back.
    if (ConfirmSaveCalElement() && ConfirmSaveCalKit()) {
      m_calKitIndex = p;
      // For example, list position 2 shows CalKits().Item(3).
      ShowCalKit(p >= 0 ? m_set->CalKits().Item(p + 1) : nullptr);
    } else {
      m_kitSel = m_calKitIndex;
    }
  } catch (...) {
    Report("frmCalKits.lstCalKits_Click");
  }
}

void CalKitEditor::SelectElement(int32_t p) {
  SelectElementHandling(p);
  Notify();
}

void CalKitEditor::SelectElementHandling(int32_t p) {
  m_elementSel = p;
  if (p == m_calElementIndex) return;
  try {
    if (ConfirmSaveCalElement()) {
      m_calElementIndex = p;
      // When no kit is shown, there is no element to show.
      ShowCalElement(p >= 0 && m_kit ? m_kit->Elements().Item(p + 1) : nullptr);
    } else {
      m_elementSel = m_calElementIndex;
    }
  } catch (...) {
    Report("frmCalKits.lstCalKitElements_Click");
  }
}

void CalKitEditor::SelectConnector(int32_t p) {
  m_connectorSel = p;
  m_connectorDelete = true;
  Notify();
}

// ---- kit pane ----

void CalKitEditor::ShowCalKit(const clsVNACalKit::Ptr& Kit) {
  m_kit = Kit;
  m_elementList.clear();
  m_elementSel = -1;
  m_calElementIndex = -1;
  m_kitName.clear();
  m_kitLabel.clear();
  m_kitButtons = false;
  ShowCalElement(nullptr);
  if (!Kit) {
    SetCalKitChanged(false);
    return;
  }
  m_kitName = Kit->Name();
  m_kitLabel = Kit->Label();
  for (const clsVNACalElement::Ptr& e : Kit->Elements()) m_elementList.push_back(e ? e->Name : std::string());
  // Since m_calElementIndex was reset to -1, position 0 passes the index check.
  if (!m_elementList.empty()) SelectElementHandling(0);
  m_kitButtons = true;
  // Filling the pane from the kit is not an edit, so the change mark is cleared.
  SetCalKitChanged(false);
}

void CalKitEditor::SetCalKitChanged(bool v) { m_kitChanged = v; }

// For example, an unsaved edit gives "Cal Kit *".
std::string CalKitEditor::KitFrameCaption() const { return std::string("Cal Kit") + (m_kitChanged ? " *" : ""); }

void CalKitEditor::SetKitName(const std::string& text) {
  m_kitName = text;
  SetCalKitChanged(true);
  Notify();
}

void CalKitEditor::SetKitLabel(const std::string& text) {
  m_kitLabel = CalKitText::FirstChars(text, 3);
  SetCalKitChanged(true);
  Notify();
}

bool CalKitEditor::KitNameInUse(const std::string& name, const clsVNACalKit* except) const {
  if (!m_set) return false;
  const auto& kits = m_set->CalKits();
  for (int32_t i = 1; i <= kits.Count(); ++i) {
    const clsVNACalKit::Ptr& k = kits.Item(i);
    // Comparing raw pointers lets the kit being saved keep its own name.
    if (k.get() == except) continue;
    // A name clashes with either the collection key or another kit's name, in any letter case. For
    // example, "KIT1" clashes with a kit named "kit1".
    if (IEquals(kits.KeyAt(i), name) || (k && IEquals(k->Name(), name))) return true;
  }
  return false;
}

bool CalKitEditor::SaveCalKit() {
  bool ok = false;
  try {
    if (!m_kit) {
      // With no kit shown there is nothing to save, which counts as success.
      ok = true;
    } else if (m_kitName.empty()) {
      ShowMessage("A Cal Kit needs a name", MsgBox::Exclamation | MsgBox::OKOnly, kAppTitle);
    } else if (KitNameInUse(m_kitName, m_kit.get())) {
      // Two kits of one name (or a name that is another kit's key) would make the set fail to copy.
      ShowMessage("Cal Kit '" + m_kitName + "' is already in use", MsgBox::Exclamation | MsgBox::OKOnly, kAppTitle);
    } else {
      // The name and label are written only after both checks pass.
      m_kit->SetName(m_kitName);
      m_kit->SetLabel(m_kitLabel);
      SetCalKitChanged(false);
      UpdateCalKit.Raise();
      ok = true;
    }
  } catch (...) {
    Report("frmCalKits.SaveCalKit");
    ok = false;
  }
  Notify();
  return ok;
}

bool CalKitEditor::ConfirmSaveCalKit() {
  if (!m_kitChanged) return true;
  // Yes returns the save's result, No discards the edits, and Cancel or any other answer stops the
  // caller's step.
  switch (ShowMessage("Save this Cal Kit?", MsgBox::YesNoCancel | MsgBox::Question, kAppTitle)) {
    case MsgBox::ResultYes: return SaveCalKit();
    case MsgBox::ResultNo: return true;
    default: return false;
  }
}
