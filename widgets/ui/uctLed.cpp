#include "widgets/ui/uctLed.h"

#include <algorithm>

#include <QPainter>
#include <QRadialGradient>

namespace {
const QColor kGreen(0, 200, 0);
const QColor kRed(220, 0, 0);
}  // namespace

uctLed::uctLed(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TranslucentBackground); }

void uctLed::SetLedOn(bool on) {
  if (on == m_on) return;
  m_on = on;
  update();
}

void uctLed::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal d = std::min(width(), height()) - 1.0;
  const QRectF lamp((width() - d) / 2, (height() - d) / 2, d, d);
  const QColor colour = m_on ? kGreen : kRed;
  // A lit glass lamp: bright near the upper left, the full colour towards its rim.
  QRadialGradient glass(lamp.center() - QPointF(d / 5, d / 5), d * 0.7);
  glass.setColorAt(0, colour.lighter(170));
  glass.setColorAt(0.6, colour);
  glass.setColorAt(1, colour.darker(140));
  p.setPen(QPen(colour.darker(250), 1));
  p.setBrush(glass);
  p.drawEllipse(lamp);
}
