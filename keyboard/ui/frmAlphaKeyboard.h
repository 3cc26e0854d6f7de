#pragma once

#include <array>
#include <string>

#include <QDialog>

#include "keyboard/AlphaKeyboard.h"
#include "keyboard/clsUkv.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class uctLed;

namespace Kibrun {

// The keyboard program's floating alpha keyboard. Shown by ShowNoActivate it floats on top without
// ever taking the focus and types into the window that has it (free typing); GetString shows it as
// a normal, activating window whose keys edit its text box (entry mode). Shift, Ctrl and Alt latch
// until the next character key; the lamps of the prompt line show the four states.
class frmAlphaKeyboard : public QDialog, public IUkvKeyboard {
  Q_OBJECT

 public:
  explicit frmAlphaKeyboard(IDesktop& desktop, QWidget* parent = nullptr);
  ~frmAlphaKeyboard() override;

  bool Loaded() const override { return m_loaded; }
  // Builds the keys, restores the position and clears the entry mode.
  void Load();
  // Saves the position, hides the window, cancels an open entry and raises UnloadEvent.
  void Unload() override;
  void ShowNoActivate() override;
  void GetString(const std::string& caption, const std::string& val, Done done, Failed failed) override;
  bool EntryMode() const { return m_core.EntryMode(); }
  // The latches as the keys hold them.
  const AlphaKeys& Keys() const { return m_core.Keys; }

  QWidget* fraKeys = nullptr;
  QWidget* fraPrompt = nullptr;
  QGroupBox* fraText = nullptr;
  QLineEdit* txtValue = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;
  QLabel* Label4 = nullptr;
  uctLed* uctCapsLock = nullptr;
  uctLed* uctShiftState = nullptr;
  uctLed* uctControlState = nullptr;
  uctLed* uctAltState = nullptr;
  // Letter and symbol keys by index; none where an index has no such key.
  std::array<QPushButton*, AlphaKeys::KeyCount> cmdChar{};
  std::array<QPushButton*, AlphaKeys::KeyCount> cmdAlpha{};
  QPushButton* cmdBack = nullptr;
  QPushButton* cmdDelete = nullptr;
  QPushButton* cmdEscape = nullptr;
  QPushButton* cmdHome = nullptr;
  QPushButton* cmdEnd = nullptr;
  QPushButton* cmdEnter = nullptr;
  QPushButton* cmdLeft = nullptr;
  QPushButton* cmdRight = nullptr;
  QPushButton* cmdSelectAll = nullptr;
  QPushButton* cmdErase = nullptr;
  QPushButton* cmdSpace = nullptr;
  QPushButton* cmdOk = nullptr;
  QPushButton* cmdCancel = nullptr;
  QPushButton* cmdMin = nullptr;
  QPushButton* cmdClose = nullptr;
  // State keys: check buttons drawn as push buttons that stay pressed.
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
  QPushButton* NewKey(const QString& face, double left, double top, double width, bool bold);
  QPushButton* NewStateKey(const QString& face, double left, double top, double width);
  // The state keys, lamps and faces as the latches are.
  void ShowKeyStates();
  void DoResize();
  void FocusBack();
  // Runs a key on the core: the text box copied in and back in entry mode.
  template <class Fn>
  void Key(Fn fn);
  void EndEntry();
  void FailEntry();

  void cmdChar_Click(int Index);
  void cmdAlpha_Click(int Index);
  void cmdSpace_Click();
  void Edit(EditKey key);
  void cmdEnter_Click();
  void cmdEscape_Click();
  void cmdOk_Click();
  void cmdCancel_Click();
  void cmdClose_Click();
  void cmdMin_Click();
  void StateKey_Click(QPushButton* key, void (AlphaKeys::*set)(bool));

  AlphaKeyboard m_core;
  bool m_loaded = false;
  bool m_updating = false;
  bool m_inResize = false;
  bool m_okPressed = false;
  Done m_done;
  Failed m_failed;
};

}  // namespace Kibrun
