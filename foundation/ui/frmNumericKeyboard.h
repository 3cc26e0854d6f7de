#pragma once

#include <array>
#include <cstdint>
#include <string>

#include <QDialog>

#include "foundation/AppServices.h"
#include "foundation/EntryKeys.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The numeric key pad for touch screens: a whole number between two limits, shown around the text
// field, typed with digit and sign keys (or the hardware keyboard).
class frmNumericKeyboard : public QDialog, public IForm {
  Q_OBJECT

 public:
  explicit frmNumericKeyboard(QWidget* parent = nullptr);
  ~frmNumericKeyboard() override;

  std::string Name() const override { return "frmNumericKeyboard"; }
  bool Loaded() const override { return m_loaded; }
  void Load() override;
  void Show() override { show(); }
  void Hide() override { hide(); }
  void Unload() override;

  // Asks for a whole number from MinValue to MaxValue (limits at the ends of the 32-bit range are
  // not shown), starting from Val (selected). OK accepts only such a number and returns it as
  // plain decimal text ("+007" gives "7"); the window then unloads. Cancel or Esc raise
  // ObjectErrorBase + 0 "Canceled" (source "frmNumericKeyboard") and keep the window loaded,
  // hidden; closing it from the title bar raises the same error after unloading it.
  std::string GetLong(const std::string& Caption, std::string Val, int32_t MinValue = NumericKeys::NoMinimum,
                      int32_t MaxValue = NumericKeys::NoMaximum);

  QGroupBox* Frame1 = nullptr;
  QLabel* lblMinValue = nullptr;
  QLabel* lblLessThan = nullptr;
  QLineEdit* txtValue = nullptr;
  QLabel* lblGreaterThan = nullptr;
  QLabel* lblMaxValue = nullptr;
  // Digits 0..9, the decimal key 10 (disabled) and the sign key 11.
  std::array<QPushButton*, NumericKeys::KeyCount> cmdKey{};
  QPushButton* cmdHome = nullptr;
  QPushButton* cmdEnd = nullptr;
  QPushButton* cmdBack = nullptr;
  QPushButton* cmdDelete = nullptr;
  QPushButton* cmdLeft = nullptr;
  QPushButton* cmdRight = nullptr;
  QPushButton* cmdSelectAll = nullptr;
  QPushButton* cmdErase = nullptr;
  QPushButton* cmdOk = nullptr;
  QPushButton* cmdCancel = nullptr;

 protected:
  void reject() override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void BuildControls();
  QPushButton* NewKey(const QString& caption, double left, double top, double width = 735);
  void Edit(EditKey key);

  void cmdKey_Click(int Index);
  void cmdBack_Click() { Edit(EditKey::Back); }
  void cmdDelete_Click() { Edit(EditKey::Delete); }
  void cmdHome_Click() { Edit(EditKey::Home); }
  void cmdEnd_Click() { Edit(EditKey::End); }
  void cmdLeft_Click() { Edit(EditKey::Left); }
  void cmdRight_Click() { Edit(EditKey::Right); }
  void cmdSelectAll_Click() { Edit(EditKey::SelectAll); }
  void cmdErase_Click() { Edit(EditKey::Erase); }
  void cmdOk_Click();
  void cmdCancel_Click();

  NumericKeys m_keys;
  bool m_loaded = false;
};
