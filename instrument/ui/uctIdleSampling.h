#pragma once

#include <memory>

#include <QWidget>

#include "instrument/clsVNAIdleSample.h"
#include "platform/Event.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class clsVNACommand;

// The idle-sampling control: switches the instrument's idle sampling on and off, chooses the
// values it reports and their interval, and shows the latest values as text. It talks to the
// instrument only through its command object, taken when its container loads it.
class uctIdleSampling : public QWidget {
  Q_OBJECT

 public:
  explicit uctIdleSampling(QWidget* parent = nullptr);
  ~uctIdleSampling() override;

  // The container loads the control: it takes the command object (the program-wide one unless
  // given) and handles its Connect and IdleSample events.
  void ReadProperties();
  void ReadProperties(std::shared_ptr<clsVNACommand> command);
  const std::shared_ptr<clsVNACommand>& Command() const { return m_command; }

  QGroupBox* Frame4 = nullptr;
  QCheckBox* chkIdleSampling = nullptr;
  QLabel* Label1 = nullptr;
  QLineEdit* txtInterval = nullptr;
  QCheckBox* chkQuv = nullptr;
  QCheckBox* chkChannel1 = nullptr;
  QLabel* lblCH1 = nullptr;
  QCheckBox* chkBias = nullptr;
  QLabel* lblBias = nullptr;
  QCheckBox* chkChannel2 = nullptr;
  QLabel* lblCH2 = nullptr;
  QCheckBox* chkRot = nullptr;
  QLabel* lblRot = nullptr;
  QCheckBox* chkTemp = nullptr;
  QLabel* lblTemp = nullptr;
  QCheckBox* chkRFDet = nullptr;
  QLabel* lblRFDet = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* lblChannelDiff = nullptr;

 private:
  void BuildControls();
  // Every check box's click: sends the request, or unticks "Sampling on" while disconnected.
  void Apply();
  void chkIdleSampling_Click() { Apply(); }
  void chkChannel1_Click() { Apply(); }
  void chkChannel2_Click() { Apply(); }
  void chkQuv_Click() { Apply(); }
  void chkTemp_Click() { Apply(); }
  void chkRFDet_Click() { Apply(); }
  void chkBias_Click() { Apply(); }
  void chkRot_Click() { Apply(); }
  void clsVNACommand_Connect(bool connected);
  void clsVNACommand_IdleSample(const std::shared_ptr<clsVNAIdleSample>& sample);

  std::shared_ptr<clsVNACommand> m_command;
  Event<bool>::Subscription m_connectSub;
  Event<const std::shared_ptr<clsVNAIdleSample>&>::Subscription m_sampleSub;
};
