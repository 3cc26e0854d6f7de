#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>

#include <QDialog>
#include <QPixmap>
#include <QPointer>

#include "foundation/AppServices.h"
#include "foundation/MsgBoxButtons.h"

class QEventLoop;
class QLabel;
class QPushButton;

// The program's own message box: an icon, the message and up to three buttons, chosen by the
// platform's style word and answering its result codes (MsgBox:: in AppHooks.h). It is loaded by
// each call and unloaded at its end.
class frmMsgBox : public QDialog, public IForm {
  Q_OBJECT

 public:
  frmMsgBox();
  ~frmMsgBox() override;

  std::string Name() const override { return "frmMsgBox"; }
  bool Loaded() const override { return m_loaded; }
  void Load() override;
  void Show() override { show(); }
  void Hide() override { hide(); }
  // Also ends a running call, as if the box's cancel button had been pressed.
  void Unload() override;

  // Shows Prompt with the buttons and icon of the style word Buttons, owned by OwnerForm (may be
  // none), and waits for a button or the title bar's close while the program's other windows stay
  // usable. Returns the pressed button's answer, 0 for a button group that is not one of the six.
  // An empty Title shows the program's title. A call made while another one waits returns 0 at
  // once and leaves that one alone.
  int32_t DoMsgBox(QWidget* OwnerForm, const std::string& Prompt, int32_t Buttons = 0, const std::string& Title = {});

  QLabel* picIcon = nullptr;
  QLabel* lblMessage = nullptr;
  std::array<QPushButton*, 3> cmdButton{};
  // The icons under the keys "Critical", "Question", "Exclamation" and "Information".
  std::map<std::string, QPixmap> imlIcons;

 protected:
  // Esc presses the cancel button.
  void reject() override;
  // Closing stands for the cancel button and leaves the window to the call's end.
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildControls();
  void FitMessage();
  void Finish(int16_t pressed);
  void cmdButton_Click(int Index);

  bool m_loaded = false;
  QPointer<QWidget> m_owner;
  bool m_done = false;
  int16_t m_pressed = 0;
  MsgBoxButtons m_buttons;
  QEventLoop* m_wait = nullptr;
};
