#pragma once

#include <cstdint>
#include <string>

#include <QDialog>

#include "foundation/AppServices.h"
#include "graph/GraphSignalList.h"

class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QWidget;

// "Graph Type": the user picks the view of one graph from the views a measurement-type mask
// allows (with the diagnostic views in debug mode). It works on a copy of the caller's
// descriptor; what it decides lives in GraphTypeChoice. One instance serves every call; it stays
// loaded, hidden, between calls and keeps its position in the settings file.
class frmGraphDescriptor : public QDialog, public IForm {
  Q_OBJECT

 public:
  explicit frmGraphDescriptor(QWidget* parent = nullptr);
  ~frmGraphDescriptor() override;

  std::string Name() const override { return "frmGraphDescriptor"; }
  bool Loaded() const override { return m_loaded; }
  void Load() override;
  void Show() override { show(); }
  void Hide() override { hide(); }
  void Unload() override;

  // Shows the views MeasurementType allows (0: all) with GD's view selected. True when the user
  // confirmed: GD then holds the chosen view's defaults; False leaves GD unchanged. A failure is
  // shown with the error report and gives False.
  bool GetGraphDescriptor(clsGraphDescriptor& GD, int32_t MeasurementType = 0);

  const GraphTypeChoice& Choice() const { return m_choice; }

  QWidget* Picture2 = nullptr;
  QWidget* Picture4 = nullptr;
  QGroupBox* fraGraphType = nullptr;
  QLabel* Label3 = nullptr;
  QListWidget* lstCalSignal = nullptr;
  QPushButton* cmdOk = nullptr;
  QPushButton* cmdCancel = nullptr;

 protected:
  void reject() override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildControls();
  // The list as the choice holds it, without selection events.
  void FillList();
  void ShowSelection();
  void lstCalSignal_Click(int row);
  void lstCalSignal_DblClick();
  void cmdOk_Click();
  void cmdCancel_Click();

  GraphTypeChoice m_choice;
  bool m_loaded = false;
  bool m_accepted = false;
};
