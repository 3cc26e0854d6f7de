#pragma once

#include <functional>

#include <QDialog>
#include <QPixmap>
#include <QUrl>

#include "foundation/AppServices.h"
#include "shell/AboutInfo.h"

class QFrame;
class QLabel;
class QPushButton;

// The about box; with Progress it is the splash screen shown while the main window loads. Its
// texts are set again at every load; clicking the address line or the logo opens the address in
// the desktop's browser.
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
  // Splash use: the caption becomes the program's title, lblProgress shows text, cmdOK hides.
  void Progress(const std::string& text) override;
  // About use: loads and shows the box modally over its owner until OK or the close box.
  void ShowModal();

  // The logo picture (ours unless replaced).
  QPixmap Logo() const;
  void SetLogo(const QPixmap& picture);

  // What the next load shows; the build's settings unless a caller replaces them.
  AboutInfo Info = BuildAboutInfo();
  // Opens an address; the desktop's browser unless replaced (tests record instead).
  std::function<bool(const QUrl&)> UrlOpener;

  QLabel* picLogo = nullptr;
  QPushButton* cmdOK = nullptr;
  QLabel* lblTitle = nullptr;
  QLabel* lblDescription = nullptr;
  QLabel* lblVersion = nullptr;
  QLabel* lblDisclaimer = nullptr;
  QLabel* lblWebsite = nullptr;
  QLabel* lblProgress = nullptr;
  QFrame* Line1 = nullptr;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildControls();
  void cmdOK_Click() { Unload(); }
  // The web link of lblWebsite and picLogo.
  void OpenWebsite();

  QPixmap m_background;
  bool m_loaded = false;
};

// Our pictures of the about box: its 385 x 209 pixel background and the product logo.
QPixmap AboutBackground();
QPixmap AboutLogo(int size);
