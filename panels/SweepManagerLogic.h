#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "instrument/clsVNASweep.h"
#include "platform/Event.h"

class clsVNASweepManager;

// The sweep editor as the sweep manager sees it: it takes a copy of the sweep it is given (none
// gives an empty sweep) and hands out its own working sweep.
class ISweepEditorHost {
 public:
  virtual ~ISweepEditorHost() = default;
  virtual void SetVNASweepManager(const std::shared_ptr<clsVNASweepManager>& set) = 0;
  virtual void SetVNASweep(const SweepPtr& sweep) = 0;
  virtual SweepPtr VNASweep() = 0;
};

// What the sweep manager dialog decides: the list of the set's sweeps and its selection, the
// sweep shown in the editor, the save question, New, Save, Save As, Delete, Select and Close, and
// which buttons are enabled. Questions, names and error reports go through the foundation's hooks.
// The dialog shows this state after each call (Changed).
class SweepManagerLogic {
 public:
  explicit SweepManagerLogic(ISweepEditorHost& editor) : m_editor(editor) {}

  // The start of a modal run: the set, the list filled, SweepName (exact) selected and shown, or
  // nothing selected when it is not there.
  void Begin(const std::shared_ptr<clsVNASweepManager>& set, const std::string& SweepName);
  // The end of the run: the chosen sweep's name (empty unless Select chose one); the editor and
  // the set are released.
  std::string End();

  // The user picked list entry index (0-based, -1 none): the save question for pending edits,
  // then the entry shown; Cancel puts the previous selection back.
  void ListClick(int32_t index);
  void New();
  void Save();
  void SaveAs();
  void Delete();
  // True when the dialog is to be hidden (Select also sets the chosen flag).
  bool Select();
  bool Close();

  // The editor reports its sweep's dirty state.
  void EditorDirtyChange(bool dirty) { SetDirty(dirty); }

  bool Dirty() const { return m_dirty; }
  void SetDirty(bool value);
  bool Chosen() const { return m_chosen; }

  const std::vector<std::string>& Names() const { return m_names; }
  int32_t ListIndex() const { return m_listIndex; }
  int32_t CurrentIndex() const { return m_currentIndex; }
  bool SaveEnabled() const { return m_saveEnabled; }
  bool SaveAsEnabled() const { return m_saveAsEnabled; }
  bool DeleteEnabled() const { return m_deleteEnabled; }

  // A name of the set equal to name ignoring letter case.
  static bool NameTaken(const clsVNASweepManager& set, const std::string& name);
  // The entry selected after deleting entry index, leaving count entries (-1 none).
  static int32_t SelectionAfterDelete(int32_t index, int32_t count);
  static constexpr const char* kSaveQuestion = "Do you want to save this sweep?";
  static constexpr const char* kNamePrompt = "New Sweep Name";

  Event<> Changed;

 private:
  void FillSweepList();
  void SelectEntry(int32_t index);
  void ShowSelected();
  bool QuerySaveSweep();
  bool SaveCurrentSweep();
  SweepPtr EntrySweep(int32_t index) const;
  // Asks for a name; empty when cancelled or taken (reported).
  std::string AskNewName(const std::string& defaultText);
  void AddAndSelect(const SweepPtr& sweep);
  void Report(const char* action);

  ISweepEditorHost& m_editor;
  std::shared_ptr<clsVNASweepManager> m_set;
  std::vector<std::string> m_names;
  int32_t m_listIndex = -1;
  int32_t m_currentIndex = -1;
  bool m_dirty = false;
  bool m_chosen = false;
  bool m_filling = false;
  bool m_saveEnabled = false, m_saveAsEnabled = false, m_deleteEnabled = false;
};
