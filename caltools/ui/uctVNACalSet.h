#pragma once

#include <QWidget>

#include "caltools/DeembedPanel.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The "Deembed" box of the measurement panel: the delay and attenuation taken out of the selected
// calibration set, and its open, short or through reference from the present measurement. What it
// decides lives in DeembedPanel; the control copies the user's typing there and mirrors it back.
// The host answers DeembedChanged by renormalising and assigning CalSetIndex again.
class uctVNACalSet : public QWidget {
  Q_OBJECT

 public:
  explicit uctVNACalSet(QWidget* parent = nullptr);

  void SetVNAMeasurement(clsVNAMeasurement::Ptr Measurement);
  int16_t CalSetIndex() const { return m_panel.CalSetIndex(); }
  void SetCalSetIndex(int16_t Value);
  Event<>& DeembedChanged() { return m_panel.DeembedChanged; }
  DeembedPanel& Panel() { return m_panel; }
  // Shows the panel's state in every control.
  void Refresh();

  QGroupBox* fraDeembed = nullptr;
  QLabel* lblCalSet = nullptr;
  QLineEdit *txtDeembedTime = nullptr, *txtDeembedAmp = nullptr;
  QLabel *lblDeembedTimeUnit = nullptr, *lblDeembedAmpUnit = nullptr;
  QPushButton *cmdDeembedSetOpen = nullptr, *cmdDeembedSetShort = nullptr, *cmdDeembedSetThrough = nullptr,
              *cmdDeembedReset = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLineEdit* Edit(DeembedPanel::Field F) const {
    return F == DeembedPanel::Field::Time ? txtDeembedTime : txtDeembedAmp;
  }
  std::string& Text(DeembedPanel::Field F) {
    return F == DeembedPanel::Field::Time ? m_panel.txtDeembedTime : m_panel.txtDeembedAmp;
  }
  // The field's typing into the panel, the key handled, the panel back into the controls.
  int32_t txtDeembed_KeyPress(DeembedPanel::Field F, int32_t KeyAscii);

  DeembedPanel m_panel;
};
