#pragma once

#include <array>
#include <memory>

#include <QDialog>
#include <QImage>

#include "measurement/MeasureSetupDialogLogic.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QtListView;
class uctVNAMeasurement;

// "VNA Measurement": the port configuration as one of fifteen pictures, the measure-from
// choices and, in debug mode, the dual-kit switch and the list of calibration steps. It edits a
// copy of the setup it is given; what it decides lives in clsMeasureSetupDialogLogic.
class frmVNAMeasurement : public QDialog {
  Q_OBJECT

 public:
  explicit frmVNAMeasurement(QWidget* parent = nullptr);
  ~frmVNAMeasurement() override;

  // The edited copy of Setup after OK (or a double click on a picture), none after Cancel or
  // Escape; PortConfig is the fitted-ports mask (bit 2: port 3). The caller's setup never changes.
  clsVNAMeasureSetup::Ptr GetSetup(const clsVNAMeasureSetup& Setup, int32_t PortConfig);
  bool Loaded() const { return m_loaded; }
  void Load();
  void Unload();
  clsMeasureSetupDialogLogic& Logic() { return m_logic; }

  QGroupBox* fraMeasurement = nullptr;
  std::array<QToolButton*, clsMeasureSetupDialogLogic::kPictures> optPortConfig{};
  QImage pclPictures;
  uctVNAMeasurement* uctVNAMeasurement1 = nullptr;
  QCheckBox* chkDualCalkit = nullptr;
  QPushButton* cmdOk = nullptr;
  QPushButton* cmdCancel = nullptr;
  QTreeWidget* lvwList = nullptr;

 protected:
  void reject() override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildControls();
  void ShowState();
  void optPortConfig_Click(int index);
  void optPortConfig_DblClick(int index);
  void chkDualCalkit_Click();

  clsMeasureSetupDialogLogic m_logic;
  std::unique_ptr<QtListView> m_list;
  QButtonGroup* m_pictures = nullptr;
  Event<>::Subscription m_hide, m_refresh;
  bool m_loaded = false;
  bool m_showing = false;
};
