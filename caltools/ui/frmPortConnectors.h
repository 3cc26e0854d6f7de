#pragma once

#include <QDialog>
#include <array>
#include <memory>

#include "caltools/PortConnectorChoice.h"
#include "foundation/AppServices.h"

class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;

// "Select Port Connectors": the connector and gender at the calibration point of each port, and
// the kit element found for every standard the calibration needs there. What it decides lives in
// PortConnectorChoice; the window mirrors it after every action. Every port control is an array
// of three, index 0..2 for ports 1..3.
class frmPortConnectors : public QDialog, public IForm {
  Q_OBJECT

 public:
  explicit frmPortConnectors(QWidget* parent = nullptr);
  ~frmPortConnectors() override;

  std::string Name() const override { return "frmPortConnectors"; }
  bool Loaded() const override { return m_loaded; }
  void Load() override;
  void Show() override { show(); }
  void Hide() override { hide(); }
  void Unload() override;

  // Shows the dialog modally on the measurement's master set-up and the kit manager; true when
  // the user left it with Ok. False at once, showing nothing, when either is none. The window
  // stays loaded when hidden; the next call fills it again.
  bool GetPortConnectors(const clsVNAMeasurement::Ptr& Measurement, const clsVNACalKitManager::Ptr& CalKitManager);
  PortConnectorChoice& Choice() { return m_choice; }
  // Shows the choice's state in every control.
  void Refresh();

  std::array<QGroupBox*, 3> fraPort{};
  std::array<QLabel*, 3> lblPortConnector{}, lblPortGender{}, lblPortCalKit{}, lblPortCalElement{};
  std::array<QListWidget*, 3> lstPortConnector{}, lstPortGender{};
  std::array<QLabel*, 3> lblCalOpen{}, lblCalShort{}, lblCalLoad{}, lblCalThrough{};
  std::array<QLabel*, 3> lblCalKitOpen{}, lblCalKitShort{}, lblCalKitLoad{}, lblCalKitThrough{};
  std::array<QLabel*, 3> lblCalElementOpen{}, lblCalElementShort{}, lblCalElementLoad{}, lblCalElementThrough{};
  QPushButton *cmdCalKits = nullptr, *cmdOk = nullptr, *cmdCancel = nullptr;

  // The kit and element labels of port Index for standard S (PortStandard::Open ...).
  QLabel* KitLabel(int Index, int S) const;
  QLabel* ElementLabel(int Index, int S) const;

 protected:
  void reject() override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildPort(int Index);
  void lstPortConnector_Click(int Index);
  void lstPortGender_Click(int Index);
  void cmdCalKits_Click();
  void cmdOk_Click();
  void cmdCancel_Click();

  PortConnectorChoice m_choice;
  bool m_loaded = false;
  bool m_refreshing = false;
};
