/*
 * Puts a ScrollbarCore on a QWidget. Mouse input comes only through a clsSubClass hook, set up in
 * ReadProperties at run time. Hook_WindowProc records the button of each press, release or double
 * click, and Hook_MouseEvent uses that button to choose the Message it passes to the core's
 * MouseMessage. Painting fills the back colour and then lets the core draw through a canvas; the
 * core's Redraw queues an update, and a change of Enabled is copied onto the widget.
 */
#include "widgets/ui/uctScrollbar.h"

#include <cmath>

#include <QMouseEvent>
#include <QPainter>

#include "foundation/Twips.h"
#include "foundation/modMain.h"
#include "platform/qt/clsSubClass.h"
#include "widgets/ui/AmbientUserMode.h"
#include "widgets/ui/QtWidgetCanvas.h"

uctScrollbar::uctScrollbar(QWidget* parent, IEventLoop& loop) : QWidget(parent), ScrollbarCore(loop) {
  // The size of one pixel in twips, measured from the logical DPI: 96 dpi gives 15 twips.
  SetPixelSize(static_cast<float>(PixelsToTwips(1, logicalDpiX())), static_cast<float>(PixelsToTwips(1, logicalDpiY())));
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);  // moves without a press too, as the mouse events promise
  // Redraw's area and flag are not used; the whole widget repaints.
  Redraw.Connect([this](BarArea, bool) { update(); });
  PropertyChanged.Connect([this](const char* name) { Core_PropertyChanged(name); });
  // The capture needs nothing here: Qt sends every mouse event from a press to its release to
  // the widget the press began on.
}

uctScrollbar::~uctScrollbar() {
  // Unhooks explicitly before the hook member is destroyed.
  if (m_hook) m_hook->UnhookWindow();
}

QSize uctScrollbar::sizeHint() const { return Vertical() ? QSize(17, 120) : QSize(160, 17); }

void uctScrollbar::ReadProperties(const PropertyBag& bag) {
  // Hooks only once and only in user mode; calling again does not add a second hook.
  if (AmbientUserMode(this) && !m_hook) {
    m_hook = std::make_unique<clsSubClass>();
    m_hook->WindowProc.Connect([this](int32_t& RetVal, QObject* hWnd, int32_t& uMsg, QEvent* event) {
      Hook_WindowProc(RetVal, hWnd, uMsg, event);
    });
    m_hook->MouseEvent.Connect([this](int32_t& RetVal, QObject* hWnd, int32_t& uMsg, int32_t Keys, int16_t Delta,
                                      int32_t X, int32_t Y) { Hook_MouseEvent(RetVal, hWnd, uMsg, Keys, Delta, X, Y); });
    // The handlers are connected before hooking, so the first hooked event reaches them.
    m_hook->HookWindow(this);
  }
  ScrollbarCore::ReadProperties(bag);
}

void uctScrollbar::Hook_WindowProc(int32_t&, QObject*, int32_t&, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: m_eventButton = static_cast<QMouseEvent*>(event)->button(); break;
    // Any other event clears the button, so an old button never decides a later message.
    default: m_eventButton = Qt::NoButton; break;
  }
}

void uctScrollbar::Hook_MouseEvent(int32_t&, QObject*, int32_t& uMsg, int32_t Keys, int16_t Delta, int32_t X,
                                   int32_t Y) {
  // Events not matched below stay Other: a middle press, a right release or a right double click.
  Message message = Message::Other;
  switch (uMsg) {
    case QEvent::MouseMove: message = Message::Move; break;
    case QEvent::MouseButtonPress:
      if (m_eventButton == Qt::LeftButton) message = Message::LeftDown;
      else if (m_eventButton == Qt::RightButton) message = Message::RightDown;
      break;
    case QEvent::MouseButtonRelease:
      if (m_eventButton == Qt::LeftButton) message = Message::LeftUp;
      break;
    case QEvent::MouseButtonDblClick:
      if (m_eventButton == Qt::LeftButton) message = Message::LeftDoubleClick;
      break;
    case QEvent::Wheel: message = Message::Wheel; break;
    default: break;
  }
  // Cleared before the Enabled check, so a disabled bar also takes the messages.
  uMsg = 0;  // every mouse message is the bar's own
  if (!isEnabled()) return;
  try {
    MouseMessage(message, Keys, Delta, X, Y);
  } catch (...) {
    // An error from a host's Change or Scroll handling cannot go up through Qt's event delivery.
    ReportCurrentError("uctScrollbar");
  }
  // The tip can change with the part under the mouse; it is set only when it differs.
  const QString tip = QString::fromStdString(ToolTipText());
  if (tip != toolTip()) setToolTip(tip);
}

void uctScrollbar::Core_PropertyChanged(const char* name) {
  // Enabled is the only property copied onto the widget.
  if (std::string_view(name) == "Enabled") setEnabled(Enabled());
}

void uctScrollbar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QtWidgetCanvas canvas(painter, PixelWidth(), PixelHeight(), font());
  // Qt does not clear before painting (opaque paint), so the back colour fills the whole widget
  // first.
  painter.fillRect(rect(), QtWidgetCanvas::ToColor(BackColor()));
  try {
    PaintBar(canvas);
  } catch (...) {
    ReportCurrentError("uctScrollbar");
  }
}

void uctScrollbar::resizeEvent(QResizeEvent*) {
  // Reports the size in twips: 160 pixels at 15 twips per pixel gives 2400.
  Resize(static_cast<float>(width()) * PixelWidth(), static_cast<float>(height()) * PixelHeight());
}
