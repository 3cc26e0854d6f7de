#pragma once

#include <memory>

#include <QWidget>

#include "platform/EventLoop.h"
#include "widgets/ScrollbarCore.h"

class PropertyBag;
class QEvent;
class QObject;
class clsSubClass;

// The scroll and zoom bar on screen: a ScrollbarCore (value, range, events, settings) painted
// through a QPainter canvas. Mouse input comes only through the window hook, which the bar sets
// when it is loaded at run time (ReadProperties with AmbientUserMode True); a design preview has
// no hook and takes no mouse input. A host that places a bar in code calls ReadProperties (an
// empty bag gives the defaults) as the form's loading would.
class uctScrollbar : public QWidget, public ScrollbarCore {
  Q_OBJECT

 public:
  // The pixel size is measured from the screen's logical resolution; the repeat timer runs on loop.
  explicit uctScrollbar(QWidget* parent = nullptr, IEventLoop& loop = EventLoop());
  // Unhooks the window.
  ~uctScrollbar() override;

  // Hooks the window at run time, then reads the stored settings.
  void ReadProperties(const PropertyBag& bag);
  // The hook object, none in a design preview.
  clsSubClass* Hook() const { return m_hook.get(); }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Hook_WindowProc(int32_t& RetVal, QObject* hWnd, int32_t& uMsg, QEvent* event);
  void Hook_MouseEvent(int32_t& RetVal, QObject* hWnd, int32_t& uMsg, int32_t Keys, int16_t Delta, int32_t X,
                       int32_t Y);
  void Core_PropertyChanged(const char* name);

  std::unique_ptr<clsSubClass> m_hook;
  // The button of the press, release or double click that the hook is reporting.
  Qt::MouseButton m_eventButton = Qt::NoButton;
};
