#pragma once

#include <array>
#include <string>

#include <QDialog>

#include "foundation/AppServices.h"
#include "foundation/EntryKeys.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class uctLed;

// The on-screen typewriter keyboard for touch screens: a one-line text field, letter and symbol
// keys, Shift, Caps Lock, Ctrl and Alt toggles with their lamps, and editing keys. The hardware
// keyboard types into the field as well.
class frmAlphaKeyboard : public QDialog, public IForm {
  Q_OBJECT

 public:
  explicit frmAlphaKeyboard(QWidget* parent = nullptr);
  ~frmAlphaKeyboard() override;

  std::string Name() const override { return "frmAlphaKeyboard"; }
  bool Loaded() const override { return m_loaded; }
  void Load() override;
  void Show() override { show(); }
  void Hide() override { hide(); }
  void Unload() override;

  // Asks for a text with Caption as the window caption, starting from Val (selected, so that the
  // first key replaces it), and returns it once OK or Enter is pressed; the window then unloads.
  // Cancel or Esc raise ObjectErrorBase + 0 "Canceled" (source "frmAlphaKeyboard") and keep the
  // window loaded, hidden, with its toggles as they were; closing it from the title bar raises the
  // same error after unloading it.
  std::string GetString(const std::string& Caption, std::string Val);

  QPushButton* cmdEscape = nullptr;
  QGroupBox* fraText = nullptr;
  QLineEdit* txtValue = nullptr;
  QLabel* lblCapsLock = nullptr;
  QLabel* lblShift = nullptr;
  QLabel* lblControl = nullptr;
  QLabel* lblAlt = nullptr;
  uctLed* uctCapsLock = nullptr;
  uctLed* uctShiftState = nullptr;
  uctLed* uctControlState = nullptr;
  uctLed* uctAltState = nullptr;
  // Letter keys and symbol keys by their index (AlphaKeys); none where an index has no such key.
  std::array<QPushButton*, AlphaKeys::KeyCount> cmdChar{};
  std::array<QPushButton*, AlphaKeys::KeyCount> cmdAlpha{};
  QPushButton* cmdHome = nullptr;
  QPushButton* cmdEnd = nullptr;
  QPushButton* cmdBack = nullptr;
  QPushButton* cmdDelete = nullptr;
  QPushButton* cmdLeft = nullptr;
  QPushButton* cmdRight = nullptr;
  QPushButton* cmdSelectAll = nullptr;
  QPushButton* cmdErase = nullptr;
  QPushButton* cmdEnter = nullptr;
  QPushButton* cmdSpace = nullptr;
  QPushButton* cmdOk = nullptr;
  QPushButton* cmdCancel = nullptr;
  // Toggles: check boxes drawn as push buttons.
  QPushButton* chkCapsLock = nullptr;
  QPushButton* chkLShift = nullptr;
  QPushButton* chkRShift = nullptr;
  QPushButton* chkControl = nullptr;
  QPushButton* chkAlt = nullptr;

 protected:
  void reject() override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void BuildControls();
  QPushButton* NewKey(const QString& caption, double left, double top, double width, bool bold);
  QPushButton* NewToggle(const QString& caption, double left, double top, double width);
  // The toggles, lamps and key captions as the keys' state has them.
  void ShowKeyStates();
  void Edit(EditKey key);
  void Hit(void (AlphaKeys::*press)(EntryText&, int), int index);
  void SetModifier(void (AlphaKeys::*set)(bool), bool on);
  void Done(bool (AlphaKeys::*press)());

  void cmdChar_Click(int Index) { Hit(&AlphaKeys::PressLetter, Index); }
  void cmdAlpha_Click(int Index) { Hit(&AlphaKeys::PressSymbol, Index); }
  void cmdSpace_Click();
  void cmdBack_Click() { Edit(EditKey::Back); }
  void cmdDelete_Click() { Edit(EditKey::Delete); }
  void cmdHome_Click() { Edit(EditKey::Home); }
  void cmdEnd_Click() { Edit(EditKey::End); }
  void cmdLeft_Click() { Edit(EditKey::Left); }
  void cmdRight_Click() { Edit(EditKey::Right); }
  void cmdSelectAll_Click() { Edit(EditKey::SelectAll); }
  void cmdErase_Click() { Edit(EditKey::Erase); }
  void cmdOk_Click() { Done(&AlphaKeys::PressOk); }
  void cmdEnter_Click() { Done(&AlphaKeys::PressOk); }
  void cmdCancel_Click() { Done(&AlphaKeys::PressCancel); }
  void cmdEscape_Click() { Done(&AlphaKeys::PressCancel); }
  void chkCapsLock_Click();
  void chkLShift_Click();
  void chkRShift_Click();
  void chkControl_Click();
  void chkAlt_Click();

  AlphaKeys m_keys;
  bool m_loaded = false;
  bool m_updating = false;
};
