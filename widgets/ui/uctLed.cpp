/*
 * Builds the lamp from two QLabels with pixmaps drawn from LedIconPixels, one red and one green,
 * both placed at the origin and stretched to the widget on each resize. SetLedOn raises the
 * matching label to the front. The labels cover the widget, so an event filter on both turns
 * releases inside a label into Click and double clicks into DblClick. The tool-tip is set on both
 * labels and saved through a PropertyBag.
 */
#include "widgets/ui/uctLed.h"

#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>

#include "platform/PropertyBag.h"
#include "widgets/LedIcon.h"

namespace {

QPixmap LedPixmap(bool green) {
  const auto pixels = LedIconPixels(green);
  // ARGB32 keeps the icon's alpha, which the translucent background relies on.
  QImage image(LedIconSize, LedIconSize, QImage::Format_ARGB32);
  for (int y = 0; y < LedIconSize; ++y)
    for (int x = 0; x < LedIconSize; ++x) image.setPixel(x, y, pixels[y * LedIconSize + x]);
  return QPixmap::fromImage(image);
}

QLabel* NewImage(QWidget* parent, bool green) {
  auto* image = new QLabel(parent);
  image->setPixmap(LedPixmap(green));
  // Stretches the pixmap to the label, whose size follows the widget in resizeEvent.
  image->setScaledContents(true);
  image->move(0, 0);
  return image;
}

}  // namespace

uctLed::uctLed(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TranslucentBackground);
  imgLedRed = NewImage(this, false);
  // Created second, the green label lies on top until SetLedOn raises the red one.
  imgLedGreen = NewImage(this, true);
  imgLedRed->installEventFilter(this);
  imgLedGreen->installEventFilter(this);
  m_on = true;  // so the start below brings red to the front
  SetLedOn(false);
  resize(LedIconSize, LedIconSize);
}

void uctLed::SetLedOn(bool on) {
  (on ? imgLedGreen : imgLedRed)->raise();
  // repaint draws at once, unlike update, and only when the state changes.
  if (on != m_on) repaint();
  m_on = on;
}

void uctLed::SetToolTipText2(const std::string& text) {
  m_toolTip = text;
  imgLedRed->setToolTip(QString::fromStdString(text));
  imgLedGreen->setToolTip(QString::fromStdString(text));
  // Raised on every call, even when the text is the same.
  PropertyChanged();
}

void uctLed::ReadProperties(const PropertyBag& bag) {
  // A missing property gives an empty tool-tip.
  SetToolTipText2(bag.ReadProperty<std::string>("ToolTipText2", ""));
}

void uctLed::WriteProperties(PropertyBag& bag) const {
  bag.WriteProperty<std::string>("ToolTipText2", m_toolTip, "");
}

void uctLed::resizeEvent(QResizeEvent*) {
  imgLedRed->setGeometry(0, 0, width(), height());
  imgLedGreen->setGeometry(0, 0, width(), height());
}

void uctLed::mouseReleaseEvent(QMouseEvent* event) {
  // Counts only a release inside the widget, so pressing and then dragging off cancels the click.
  if (rect().contains(event->position().toPoint())) Click();
}

void uctLed::mouseDoubleClickEvent(QMouseEvent*) { DblClick(); }

bool uctLed::eventFilter(QObject* watched, QEvent* event) {
  if (watched == imgLedRed || watched == imgLedGreen) {
    if (event->type() == QEvent::MouseButtonRelease) {
      auto* me = static_cast<QMouseEvent*>(event);
      if (static_cast<QWidget*>(watched)->rect().contains(me->position().toPoint())) Click();
      // Returning true keeps the label from handling the event itself; presses are not filtered.
      return true;
    }
    if (event->type() == QEvent::MouseButtonDblClick) {
      DblClick();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}
