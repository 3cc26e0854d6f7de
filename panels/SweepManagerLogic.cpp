/*
 * Runs the sweep manager dialog as state, without widgets. Begin fills the name list from the set
 * and selects an entry. After that, every selection change goes through ShowSelected, which first
 * asks whether to save pending edits and on Cancel restores the old selection. m_listIndex is the
 * list's selection and m_currentIndex is the entry the editor actually shows; they differ only
 * while a change is being decided. Each public action catches exceptions, reports them under
 * "frmSweeps.<action>" and raises Changed.
 */
#include "panels/SweepManagerLogic.h"

#include "foundation/AppHooks.h"
#include "foundation/modMain.h"
#include "instrument/clsVNASweepManager.h"
#include "platform/Error.h"
#include "platform/Text.h"

namespace {

constexpr const char* kSource = "frmSweeps";

// Clears the flag however the scope ends.
struct FlagScope {
  bool& flag;
  // Sets the flag on construction and clears it in the destructor.
  explicit FlagScope(bool& f) : flag(f) { flag = true; }
  ~FlagScope() { flag = false; }
};

}  // namespace

void SweepManagerLogic::Report(const char* action) {
  const Error e = CurrentError(std::string(kSource) + "." + action);
  ShowErrorReport(e.Number, e.Description, e.Source);
}

void SweepManagerLogic::SetDirty(bool value) {
  m_dirty = value;
  // Save becomes enabled exactly when there are pending edits.
  m_saveEnabled = value;
  Changed();
}

void SweepManagerLogic::Begin(const std::shared_ptr<clsVNASweepManager>& set, const std::string& SweepName) {
  try {
    m_chosen = false;
    m_editor.SetVNASweepManager(set);
    m_set = set;
    {
      // While filling, ShowSelected returns at once, so refilling the list neither asks a question
      // nor changes the editor.
      FlagScope filling(m_filling);
      FillSweepList();
    }
    SetDirty(false);
    int32_t found = -1;
    for (size_t i = 0; i < m_names.size(); ++i)
      if (m_names[i] == SweepName) {
        found = static_cast<int32_t>(i);
        break;
      }
    // FillSweepList has set m_listIndex to -1, so a missing name (found = -1) would make
    // SelectEntry return early; ShowSelected is then called directly to clear the editor.
    if (found == m_listIndex) ShowSelected();
    else SelectEntry(found);
  } catch (...) {
    m_filling = false;
    Report("GetSweep");
  }
  Changed();
}

std::string SweepManagerLogic::End() {
  std::string result;
  try {
    if (m_chosen) {
      SweepPtr s = m_editor.VNASweep();
      if (s) result = s->Name;
    }
  } catch (...) {
    Report("GetSweep");
  }
  // The unload: the set and the editor's sweep let go.
  m_set.reset();
  try {
    m_editor.SetVNASweep(nullptr);
    m_editor.SetVNASweepManager(nullptr);
  } catch (...) {
    Report("Form_Unload");
  }
  m_names.clear();
  // Both indexes go back to -1 so the next Begin starts with no selection.
  m_listIndex = m_currentIndex = -1;
  m_dirty = m_saveEnabled = m_saveAsEnabled = m_deleteEnabled = false;
  Changed();
  return result;
}

void SweepManagerLogic::FillSweepList() {
  m_names.clear();
  m_listIndex = -1;
  if (m_set)
    for (const SweepPtr& s : m_set->SweepList())
      if (s) m_names.push_back(s->Name);
  m_currentIndex = -1;
}

void SweepManagerLogic::SelectEntry(int32_t index) {
  if (index == m_listIndex) return;  // an unchanged selection raises no click
  m_listIndex = index;
  ShowSelected();
}

void SweepManagerLogic::ListClick(int32_t index) {
  // Clicking the entry that is already shown does nothing; the same index is shown again only when
  // m_currentIndex differs.
  if (index == m_listIndex && index == m_currentIndex) return;
  m_listIndex = index;
  ShowSelected();
  Changed();
}

void SweepManagerLogic::ShowSelected() {
  if (m_filling) return;
  try {
    // On Cancel the list selection goes back to the shown entry, under the filling flag so that
    // any re-entry does not show it again.
    if (!QuerySaveSweep()) {
      FlagScope filling(m_filling);
      m_listIndex = m_currentIndex;
      return;
    }
    m_currentIndex = m_listIndex;
    if (m_currentIndex >= 0) {
      m_editor.SetVNASweep(EntrySweep(m_currentIndex));
      // A freshly shown entry has no edits yet; Save As and Delete need only a selection.
      m_saveEnabled = false;
      m_saveAsEnabled = m_deleteEnabled = true;
    } else {
      m_editor.SetVNASweep(nullptr);
      m_saveEnabled = m_saveAsEnabled = m_deleteEnabled = false;
    }
  } catch (...) {
    Report("lstSweeps_Click");
  }
}

SweepPtr SweepManagerLogic::EntrySweep(int32_t index) const {
  if (!m_set || index < 0 || index >= static_cast<int32_t>(m_names.size())) return nullptr;
  // Entries are looked up in the set by name, not by position.
  return m_set->Sweep(std::string_view(m_names[static_cast<size_t>(index)]));
}

bool SweepManagerLogic::QuerySaveSweep() {
  if (!m_dirty) return true;
  // Yes saves, No drops the edits and goes on; Cancel or any other answer stops the action.
  switch (ShowMessage(kSaveQuestion, MsgBox::YesNoCancel | MsgBox::Question)) {
    case MsgBox::ResultYes: return SaveCurrentSweep();
    case MsgBox::ResultNo: SetDirty(false); return true;
    default: return false;
  }
}

bool SweepManagerLogic::SaveCurrentSweep() {
  // With no entry shown there is nothing to save, and that counts as success.
  if (m_currentIndex == -1) return true;
  SweepPtr edited = m_editor.VNASweep();
  // An edited sweep without a name cannot be saved, so the question then acts like Cancel.
  if (!edited || edited->Name.empty()) return false;
  SweepPtr entry = EntrySweep(m_currentIndex);
  if (!entry) return false;
  // The set's own entry takes the editor's working sweep; the editor keeps its copy.
  entry->CopyFrom(edited.get());
  SetDirty(false);
  return true;
}

bool SweepManagerLogic::NameTaken(const clsVNASweepManager& set, const std::string& name) {
  for (const SweepPtr& s : set.SweepList())
    if (s && IEquals(s->Name, name)) return true;
  return false;
}

int32_t SweepManagerLogic::SelectionAfterDelete(int32_t index, int32_t count) {
  // Deleting entry 2 of 3 leaves a count of 2 and selects 1; deleting the only entry gives -1.
  return index < count ? index : count - 1;
}

std::string SweepManagerLogic::AskNewName(const std::string& defaultText) {
  IAppHooks* hooks = AppHooks();
  // Without hooks the name is empty, which is treated as cancelled.
  const std::string name = hooks ? hooks->InputBox(kNamePrompt, "", defaultText) : std::string();
  if (name.empty()) return {};
  // The check ignores letter case, so "Sweep1" and "sweep1" collide.
  if (m_set && NameTaken(*m_set, name)) {
    ShowMessage("Sweep: " + name + " already exists.", MsgBox::Critical | MsgBox::OKOnly);
    return {};
  }
  return name;
}

void SweepManagerLogic::AddAndSelect(const SweepPtr& sweep) {
  m_set->AddSweep(sweep);
  m_names.push_back(sweep->Name);
  // The new last entry is selected through ShowSelected, so pending edits are asked about first.
  SelectEntry(static_cast<int32_t>(m_names.size()) - 1);
  SetDirty(false);
}

void SweepManagerLogic::New() {
  try {
    if (!m_set) return;
    const std::string name = AskNewName("");
    if (name.empty()) return;
    auto sweep = std::make_shared<clsVNASweep>();
    sweep->Name = name;
    // A new sweep starts with a copy of every set parameter as fixed and no swept parameter.
    for (const SweepParameterPtr& p : m_set->ParameterList()) {
      auto copy = std::make_shared<clsVNASweepParameter>();
      copy->CopyFrom(p.get());
      sweep->AddToFixedParameterList(copy);
    }
    AddAndSelect(sweep);
  } catch (...) {
    Report("cmdAddSweep_Click");
  }
  Changed();
}

void SweepManagerLogic::Save() {
  try {
    // The result is not used here; Changed shows whatever state followed.
    SaveCurrentSweep();
  } catch (...) {
    Report("cmdSaveSweep_Click");
  }
  Changed();
}

void SweepManagerLogic::SaveAs() {
  try {
    if (!m_set) return;
    SweepPtr edited = m_editor.VNASweep();
    if (!edited || edited->Name.empty()) return;
    const std::string name = AskNewName(edited->Name);
    if (name.empty()) return;
    auto sweep = std::make_shared<clsVNASweep>();
    // The new sweep copies the editor's working sweep, unsaved edits included, and takes the new
    // name.
    sweep->CopyFrom(edited.get());
    sweep->Name = name;
    AddAndSelect(sweep);
  } catch (...) {
    Report("cmdSaveSweepAs_Click");
  }
  Changed();
}

void SweepManagerLogic::Delete() {
  try {
    if (m_currentIndex == -1 || !m_set) return;
    SweepPtr entry = EntrySweep(m_currentIndex);
    if (!entry) return;
    const int32_t index = m_currentIndex;
    // Dirty is cleared first so that ShowSelected does not ask to save edits of the removed sweep.
    SetDirty(false);
    m_editor.SetVNASweep(nullptr);
    m_set->RemoveSweep(entry->Name);
    m_names.erase(m_names.begin() + index);
    // The entry that moves into its place (or the new last one) is shown; with none left the
    // editor stays empty and the buttons that need a sweep go off.
    m_currentIndex = -1;
    m_listIndex = SelectionAfterDelete(index, static_cast<int32_t>(m_names.size()));
    ShowSelected();
  } catch (...) {
    Report("cmdRemoveSweep_Click");
  }
  Changed();
}

bool SweepManagerLogic::Select() {
  bool hide = false;
  try {
    if (QuerySaveSweep()) {
      // End returns a name only when this flag is set.
      m_chosen = true;
      hide = true;
    }
  } catch (...) {
    Report("cmdOk_Click");
  }
  Changed();
  return hide;
}

bool SweepManagerLogic::Close() {
  bool hide = false;
  try {
    // Close hides the dialog unless the save question is cancelled.
    hide = QuerySaveSweep();
  } catch (...) {
    Report("cmdCancel_Click");
  }
  Changed();
  return hide;
}
