#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QDialog>

#include "foundation/AppServices.h"
#include "link/ComportChoice.h"
#include "link/clsDeviceEnumeration.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;

// The modal dialog in which the user picks the instrument's COM port among the instruments
// attached. It lists what its lister finds for the instruments' product ids (the instrument
// control's device scan, handed in by whoever opens the dialog). Keeps its position in the
// settings file; writes the port it was opened with to "Comport"/"PortNumber" when it unloads.
class frmCom : public QDialog, public IForm {
  Q_OBJECT

 public:
  using PortLister = std::function<std::shared_ptr<clsDeviceEnumeration>(const std::vector<std::string>&)>;

  explicit frmCom(PortLister lister, QWidget* parent = nullptr);
  ~frmCom() override;

  std::string Name() const override { return "frmCom"; }
  bool Loaded() const override { return m_loaded; }
  void Load() override;
  void Show() override { show(); }
  void Hide() override { hide(); }
  void Unload() override;

  // Shows the dialog modally with the instruments found. True when the user confirmed a listed
  // instrument, PortNumber then its port; False otherwise, PortNumber unchanged. A failure is
  // shown in the error report and gives False.
  bool SelectComport(int32_t& PortNumber);

  QLabel* picIcon = nullptr;
  QGroupBox* Frame1 = nullptr;
  QComboBox* cmbComport = nullptr;
  QPushButton* cmdOk = nullptr;
  QPushButton* cmdCancel = nullptr;

 protected:
  void reject() override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildControls();
  void cmdOk_Click();
  void cmdCancel_Click();

  PortLister m_lister;
  ComportChoice m_choice;
  bool m_confirmed = false;
  bool m_loaded = false;
};
