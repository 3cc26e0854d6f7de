#pragma once

#include <QDialog>

#include "foundation/AppServices.h"

class QLabel;
class QPushButton;

// The about box; with Progress it is the splash screen shown while the main window loads.
class frmAbout : public QDialog, public IAboutForm {
  Q_OBJECT

 public:
  explicit frmAbout(QWidget* parent = nullptr);
  ~frmAbout() override;

  std::string Name() const override { return "frmAbout"; }
  bool Loaded() const override { return m_loaded; }
  void Load() override;
  void Show() override { show(); }
  void Hide() override { hide(); }
  void Unload() override;
  // Shows text in lblProgress and hides cmdOk.
  void Progress(const std::string& text) override;

  QLabel* lblProgress = nullptr;
  QPushButton* cmdOk = nullptr;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void cmdOk_Click() { Unload(); }

  bool m_loaded = false;
};
