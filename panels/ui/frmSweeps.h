#pragma once

#include <memory>
#include <string>

#include <QDialog>

#include "foundation/AppServices.h"
#include "panels/SweepManagerLogic.h"

class QGroupBox;
class QListWidget;
class QPushButton;
class clsVNASweepManager;
class uctVNASweep;

// "Sweep Manager": the modal dialog over the program's sweep set that lists its sweeps, edits the
// selected one in the sweep editor, creates, stores, copies and deletes sweeps, and returns the
// name of the one the user selects. What it decides lives in SweepManagerLogic.
class frmSweeps : public QDialog, public IForm {
  Q_OBJECT

 public:
  explicit frmSweeps(QWidget* parent = nullptr);
  ~frmSweeps() override;

  std::string Name() const override { return "frmSweeps"; }
  bool Loaded() const override { return m_loaded; }
  void Load() override;
  void Show() override { show(); }
  void Hide() override { hide(); }
  void Unload() override;

  // Shows the dialog modally on that set with SweepName selected; the chosen sweep's name, or
  // empty text when it is closed without choosing. The form is unloaded afterwards.
  std::string GetSweep(const std::shared_ptr<clsVNASweepManager>& VNASweepManager, const std::string& SweepName);

  bool Dirty() const { return m_logic.Dirty(); }
  void SetDirty(bool value) { m_logic.SetDirty(value); }
  SweepManagerLogic& Logic() { return m_logic; }

  QGroupBox* fraSweeps = nullptr;
  QListWidget* lstSweeps = nullptr;
  QPushButton* cmdAddSweep = nullptr;
  QPushButton* cmdSaveSweep = nullptr;
  QPushButton* cmdSaveSweepAs = nullptr;
  QPushButton* cmdRemoveSweep = nullptr;
  QPushButton* cmdOk = nullptr;
  QPushButton* cmdCancel = nullptr;
  uctVNASweep* uctSweep = nullptr;

 protected:
  void reject() override { cmdCancel_Click(); }
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildControls();
  // Shows the logic's list, selection and buttons.
  void Sync();
  void lstSweeps_Click(int row);
  void cmdOk_Click();
  void cmdCancel_Click();

  uctVNASweep* BuildEditor();
  SweepManagerLogic m_logic;
  bool m_syncing = false;
  bool m_loaded = false;
};
