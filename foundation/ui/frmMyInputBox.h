#pragma once

#include <optional>
#include <string>

#include <QDialog>

#include "foundation/AppServices.h"

class QLabel;
class QLineEdit;
class QPushButton;

// The program's own input box: a prompt, a one-line entry field, OK and Cancel. It stays loaded,
// hidden, between calls and keeps no placement.
class frmMyInputBox : public QDialog, public IForm {
  Q_OBJECT

 public:
  explicit frmMyInputBox(QWidget* parent = nullptr);
  ~frmMyInputBox() override;

  std::string Name() const override { return "frmMyInputBox"; }
  bool Loaded() const override { return m_loaded; }
  void Load() override;
  void Show() override { show(); }
  void Hide() override { hide(); }
  void Unload() override;

  // Asks with Prompt, the field starting as Default; the entered text after OK (possibly empty),
  // none after Cancel, Esc or the title bar's close. An unexpected failure is shown with the error
  // report and gives none.
  std::optional<std::string> GetText(const std::string& Prompt, const std::string& Default);

  QLabel* lblPrompt = nullptr;
  QLineEdit* txtInput = nullptr;
  QPushButton* cmdOK = nullptr;
  QPushButton* cmdCancel = nullptr;

 protected:
  void reject() override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildControls();
  void cmdOK_Click();
  void cmdCancel_Click();
  void txtInput_GotFocus();

  bool m_loaded = false;
  bool m_accepted = false;
};
