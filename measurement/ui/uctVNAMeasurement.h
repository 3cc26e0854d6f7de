#pragma once

#include <array>
#include <vector>

#include <QWidget>

#include "measurement/MeasureSetupDialogLogic.h"

class QButtonGroup;
class QLabel;
class QRadioButton;

// The measure-from choices of a setup: for port 1 and port 2 one column of options per
// generator position (P1, P3, P2). What it decides lives in clsMeasureSetupControlLogic.
class uctVNAMeasurement : public QWidget {
  Q_OBJECT

 public:
  explicit uctVNAMeasurement(QWidget* parent = nullptr);

  clsMeasureSetupControlLogic& Logic() { return *m_logic; }
  // The dialog hands in its own logic's control; by default the control keeps one of its own.
  void SetLogic(clsMeasureSetupControlLogic* logic);
  clsVNAMeasureSetup::Ptr VNAMeasureSetup() const { return m_logic->VNAMeasureSetup(); }
  void SetVNAMeasureSetup(clsVNAMeasureSetup::Ptr setup);
  bool Enabled() const { return isEnabled(); }
  void SetEnabled(bool value) { setEnabled(value); }
  // Shows the setup's masks, then the options the logic selected.
  void UpdateProperties();
  // Selects the options the logic holds, without raising clicks.
  void ShowSelection();

  // Option buttons of each group in index order, by MeasureFromGroups number.
  std::array<std::vector<QRadioButton*>, MeasureFromGroups::Count> Options;
  QLabel *lblGen1 = nullptr, *lblGen2 = nullptr;
  // Column headers "P1", "P3", "P2" of each half.
  std::array<QLabel*, 6> lblHeader{};
  QLabel *lblMeasureAt1 = nullptr, *lblMeasureAt2 = nullptr;

  QSize sizeHint() const override;

 private:
  void BuildHalf(int half);
  void Option_Click(int group, int index);

  clsMeasureSetupControlLogic m_own;
  clsMeasureSetupControlLogic* m_logic = &m_own;
  std::array<QButtonGroup*, MeasureFromGroups::Count> m_groups{};
};
