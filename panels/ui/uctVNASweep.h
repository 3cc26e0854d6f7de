#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QWidget>

#include "instrument/clsVNASweep.h"
#include "panels/SweepManagerLogic.h"
#include "platform/Event.h"

class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QScrollArea;
class clsVNASweepManager;
class frmAddParameter;
class uctVNAParam;

// The sweep editor: its own copy of one sweep, the swept parameters as a grid of parameter
// editors (one row per level, outermost at the top, co-parameters to the right of a level's
// first), an "Add" button per level for a co-parameter and one below for a new innermost level,
// and the fixed parameters as a list with one editor for the selected entry.
class uctVNASweep : public QWidget, public ISweepEditorHost {
  Q_OBJECT

 public:
  explicit uctVNASweep(QWidget* parent = nullptr);
  ~uctVNASweep() override;

  QLabel* lblCaption = nullptr;
  QGroupBox* fraSweep = nullptr;
  QLabel* picIconSweep = nullptr;
  QScrollArea* scrSweep = nullptr;  // the sweep area inside fraSweep; scrolls when the grid outgrows it
  QWidget* picSweepArea = nullptr;
  // Element 0 of each array is the hidden template; the rows' elements follow.
  std::vector<uctVNAParam*> uctParam;
  std::vector<QWidget*> picAddNext;
  std::vector<QPushButton*> cmdAddNext;
  QWidget* picAddChild = nullptr;
  QPushButton* cmdAddChild = nullptr;
  QGroupBox* fraFixed = nullptr;
  QLabel* picIconFixed = nullptr;
  QListWidget* lstFixedParams = nullptr;
  uctVNAParam* uctFixedParam = nullptr;

  // Stored only; nothing is shown without it.
  std::shared_ptr<clsVNASweepManager> VNASweepManager() const { return m_set; }
  void SetVNASweepManager(const std::shared_ptr<clsVNASweepManager>& set) override { m_set = set; }
  // Set: a fresh working sweep, a copy of the given one (empty for none), then shown. Get: the
  // editors still marked dirty are written back, then the working sweep itself is returned.
  SweepPtr VNASweep() override;
  void SetVNASweep(const SweepPtr& sweep) override;
  std::string Caption() const;
  void SetCaption(const std::string& value);
  // Setting False also clears the row editors' marks; DirtyChange only on a change.
  bool Dirty() const { return m_dirty; }
  void SetDirty(bool value);

  // The dialog that picks a parameter to add (a shared one unless set).
  frmAddParameter* AddDialog = nullptr;

  Event<const SweepParameterPtr&> ParameterGotFocus;
  Event<const SweepParameterPtr&> ParameterLostFocus;
  Event<bool> DirtyChange;

  // The user actions, as the buttons and the list run them.
  void cmdAddChild_Click();
  void cmdAddNext_Click(size_t Index);
  void uctParam_ButtonClick(size_t Index);
  void lstFixedParams_Click();

 private:
  void BuildControls();
  void ShowSweep(const SweepPtr& sweep);
  size_t AddParameterRow(size_t Reference, int32_t Placement, const SweepParameterPtr& Par);
  void ClearParameterRows();
  void CreateAddBox(size_t editor, const SweepParameterPtr& Par);
  SweepParameterPtr AskParameter(const char* prompt);
  void ParamDirtyChange(bool dirty);
  void FitSweepArea();

  SweepPtr m_sweep;
  std::shared_ptr<clsVNASweepManager> m_set;
  bool m_dirty = false;
  bool m_building = false;
};
