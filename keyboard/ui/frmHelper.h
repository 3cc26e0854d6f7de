#pragma once

#include <memory>

#include <QWidget>

#include "keyboard/HelperPad.h"
#include "keyboard/clsUkv.h"

class QCheckBox;
class QPushButton;

namespace Kibrun {

// The keyboard program's helper pad: a small window on top that never takes the focus and clicks,
// double-clicks or right-clicks the window under the last point the pointer had off the pad. It
// opens compact (right click and "More"); "More" shows the full form, whose other keys are inert.
class frmHelper : public QWidget, public IUkvWindow {
  Q_OBJECT

 public:
  explicit frmHelper(IDesktop& desktop, QWidget* parent = nullptr);
  ~frmHelper() override;

  bool Loaded() const override { return m_loaded; }
  void Load();
  void Unload() override;
  void ShowNoActivate() override;
  HelperPad& Pad() { return m_pad; }

  QPushButton* cmdRClick = nullptr;
  QPushButton* cmdClick = nullptr;
  QPushButton* cmdInsert = nullptr;
  QPushButton* cmdHome = nullptr;
  QPushButton* cmdPgUp = nullptr;
  QPushButton* chkMore = nullptr;
  QPushButton* cmdDblClick = nullptr;
  QPushButton* cmdDelete = nullptr;
  QPushButton* cmdEnd = nullptr;
  QPushButton* cmdPgDn = nullptr;
  QPushButton* chkShift = nullptr;
  QPushButton* chkControl = nullptr;
  QPushButton* chkAlt = nullptr;
  QCheckBox* chkTest = nullptr;
  QPushButton* cmdTab = nullptr;
  QPushButton* cmdPrintScreen = nullptr;
  QPushButton* cmdUp = nullptr;
  QPushButton* cmdLeft = nullptr;
  QPushButton* cmdRight = nullptr;
  QPushButton* cmdEscape = nullptr;
  QPushButton* cmdEnter = nullptr;
  QPushButton* cmdDown = nullptr;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildControls();
  QPushButton* NewKey(const QString& face, double left, double top, double height = 495);
  void DoResize();
  WindowRect OuterRect() const;

  HelperPad m_pad;
  bool m_loaded = false;
  bool m_inResize = false;
};

}  // namespace Kibrun
