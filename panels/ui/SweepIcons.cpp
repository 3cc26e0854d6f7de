/*
 * Draws the two sweep images into transparent 14-pixel pixmaps as antialiased filled polygons. It
 * also lays a caption icon over a group box's title by asking the frame's own style where the
 * title label sits.
 */
#include "panels/ui/SweepIcons.h"

#include <algorithm>

#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QPolygonF>

QPixmap SweepIcon(const QString& key) {
  // Any key other than the two known ones returns a null pixmap before anything is drawn.
  if (key != "Arrow" && key != "Stop") return {};
  QPixmap pm(14, 14);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  if (key == "Arrow") {
    // A green arrow pointing right: the parameter steps.
    p.setBrush(QColor(0, 150, 0));
    p.drawPolygon(QPolygonF({{1, 5}, {7, 5}, {7, 1.5}, {13, 7}, {7, 12.5}, {7, 9}, {1, 9}}));
  } else {
    // A red octagon: the parameter holds still.
    p.setBrush(QColor(200, 0, 0));
    p.drawPolygon(QPolygonF({{4.5, 1}, {9.5, 1}, {13, 4.5}, {13, 9.5}, {9.5, 13}, {4.5, 13}, {1, 9.5}, {1, 4.5}}));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(3.5, 6, 7, 2));
  }
  return pm;
}

void PlaceCaptionIcon(QGroupBox* frame, QLabel* icon) {
  QStyleOptionGroupBox opt;
  opt.initFrom(frame);
  opt.text = frame->title();
  opt.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
  opt.lineWidth = 1;
  opt.textAlignment = frame->alignment();
  // The label rectangle comes from the style, so the icon follows whatever title alignment and
  // frame metrics the current style uses.
  const QRect label = frame->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, frame);
  const int blanks = frame->fontMetrics().horizontalAdvance("   ");
  // The side is the smallest of 14, the width of three spaces and the label height, but never
  // below 8. For example, blanks 12 and label 16 give 12, while blanks 5 give 8.
  const int size = std::max(8, std::min({14, blanks, label.height()}));
  icon->setScaledContents(true);
  icon->setGeometry(label.left(), label.top() + (label.height() - size) / 2, size, size);
  // Raised so that the group box's own title painting does not hide the icon.
  icon->raise();
}
