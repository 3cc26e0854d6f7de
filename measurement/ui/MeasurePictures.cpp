// Each picture shows the instrument's front with its connectors P1, GEN and P2 at the bottom,
// what is connected to them, and the quantities measured at the top.
#include "measurement/ui/MeasurePictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace {

// Wire ends default to 6 pixels above this centre, the top of a connector's ring.
constexpr double kConnectorY = 110;
constexpr double kX[3] = {26, 70, 114};  // P1, GEN, P2
enum Port { P1 = 0, GEN = 1, P2 = 2 };

const QColor kPanel(205, 208, 214);
const QColor kInk(30, 30, 30);
const QColor kEut(255, 244, 196);
const QColor kBridge(214, 232, 250);
const QColor kWire(20, 80, 170);

// Holds only the painter. Each drawing method sets its own pen, brush or font first, so the calls
// after Front may come in any order.
struct Cell {
  QPainter& p;

  // Panel strip from y 98 to 136, with each connector as a gold ring of radius 6 around a dark dot
  // of radius 2 and its name underneath.
  void Front() {
    p.setPen(QPen(kInk, 1));
    p.setBrush(kPanel);
    p.drawRoundedRect(QRectF(4, 98, 132, 38), 4, 4);
    const char* names[3] = {"P1", "GEN", "P2"};
    QFont f = p.font();
    f.setPixelSize(10);
    f.setBold(true);
    p.setFont(f);
    for (int i = 0; i < 3; ++i) {
      p.setBrush(QColor(240, 200, 90));
      p.drawEllipse(QPointF(kX[i], kConnectorY), 6, 6);
      p.setBrush(kInk);
      p.drawEllipse(QPointF(kX[i], kConnectorY), 2, 2);
      p.drawText(QRectF(kX[i] - 20, 118, 40, 16), Qt::AlignCenter, names[i]);
    }
  }

  void Quantities(const QString& text) {
    QFont f = p.font();
    f.setPixelSize(11);
    f.setBold(true);
    p.setFont(f);
    p.setPen(kInk);
    // The text box is 28 pixels high, enough for the two lines that "\n" gives in cases 3 and 10.
    p.drawText(QRectF(2, 2, 136, 28), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text);
  }

  // The label is drawn with the box's pen, centred in the same rectangle.
  void Box(const QRectF& r, const QColor& fill, const QString& label) {
    p.setPen(QPen(kInk, 1.2));
    p.setBrush(fill);
    p.drawRect(r);
    QFont f = p.font();
    f.setPixelSize(10);
    f.setBold(true);
    p.setFont(f);
    p.drawText(r, Qt::AlignCenter, label);
  }
  void Eut(const QRectF& r) { Box(r, kEut, "EUT"); }
  void Bridge(const QRectF& r) { Box(r, kBridge, "Bridge"); }

  // A cable through the given points, starting or ending at a connector.
  void Wire(std::initializer_list<QPointF> points) {
    p.setPen(QPen(kWire, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF(QList<QPointF>(points)));
  }
  // The default y of 104 is the top of the ring drawn by Front.
  QPointF At(Port port, double y = kConnectorY - 6) const { return QPointF(kX[port], y); }

  // An antenna over a connector: a mast and a V.
  void Antenna(Port port) {
    const double x = kX[port];
    Wire({At(port), QPointF(x, 56)});
    Wire({QPointF(x - 12, 40), QPointF(x, 56), QPointF(x + 12, 40)});
  }
  void Waves(double x, double y) {
    p.setPen(QPen(kWire, 1.2));
    p.setBrush(Qt::NoBrush);
    // Three arcs of radius 6, 11 and 16 spanning 30 to 150 degrees (Qt counts in sixteenths of a
    // degree), so they open upwards over the point.
    for (int r : {6, 11, 16}) p.drawArc(QRectF(x - r, y - r, 2 * r, 2 * r), 30 * 16, 120 * 16);
  }
};

// An index outside 0 to 13 draws only the front panel.
void Draw(QPainter& painter, int index) {
  Cell c{painter};
  c.Front();
  switch (index) {
    case 0:
      c.Quantities("S11");
      c.Eut(QRectF(8, 44, 36, 26));
      c.Wire({c.At(P1), QPointF(kX[P1], 70)});
      break;
    case 1:
      c.Quantities("S22");
      c.Eut(QRectF(96, 44, 36, 26));
      c.Wire({c.At(P2), QPointF(kX[P2], 70)});
      break;
    case 2:
      c.Quantities("S11  S22");
      c.Eut(QRectF(8, 44, 36, 26));
      c.Eut(QRectF(96, 44, 36, 26));
      c.Wire({c.At(P1), QPointF(kX[P1], 70)});
      c.Wire({c.At(P2), QPointF(kX[P2], 70)});
      break;
    case 3:
      c.Quantities("S11  S21\nS12  S22");
      c.Eut(QRectF(40, 46, 60, 26));
      // Both cables rise to y 59, the EUT box's mid-height, then turn in to its left and right
      // edges at 40 and 100.
      c.Wire({c.At(P1), QPointF(kX[P1], 59), QPointF(40, 59)});
      c.Wire({c.At(P2), QPointF(kX[P2], 59), QPointF(100, 59)});
      break;
    case 4:
      c.Quantities("S11");
      // The measuring port feeds the bridge from below, the EUT sits on its top, and the other
      // port's cable enters at the bridge's side at mid-height 71.
      c.Bridge(QRectF(10, 62, 46, 18));
      c.Eut(QRectF(14, 32, 38, 20));
      c.Wire({c.At(P1), QPointF(kX[P1], 80)});
      c.Wire({QPointF(33, 62), QPointF(33, 52)});
      c.Wire({QPointF(56, 71), QPointF(kX[P2], 71), c.At(P2)});
      break;
    case 5:
      c.Quantities("S22");
      c.Bridge(QRectF(84, 62, 46, 18));
      c.Eut(QRectF(88, 32, 38, 20));
      c.Wire({c.At(P2), QPointF(kX[P2], 80)});
      c.Wire({QPointF(107, 62), QPointF(107, 52)});
      c.Wire({QPointF(84, 71), QPointF(kX[P1], 71), c.At(P1)});
      break;
    case 6:
    case 7: {
      // Picture 6 takes the bridge output to P2, picture 7 to P1.
      const bool toP2 = index == 6;
      c.Quantities("S33");
      c.Bridge(QRectF(47, 62, 46, 18));
      c.Eut(QRectF(51, 32, 38, 20));
      c.Wire({c.At(GEN), QPointF(kX[GEN], 80)});
      c.Wire({QPointF(70, 62), QPointF(70, 52)});
      if (toP2)
        c.Wire({QPointF(93, 71), QPointF(kX[P2], 71), c.At(P2)});
      else
        c.Wire({QPointF(47, 71), QPointF(kX[P1], 71), c.At(P1)});
      break;
    }
    case 8:
    case 9: {
      // GEN feeds a two-port through the bridge; the bridge's reflected output goes to one
      // receiver, the two-port's far side to the other.
      const bool readByP2 = index == 8;
      c.Quantities(readByP2 ? "S33  S11  S13" : "S33  S22  S23");
      c.Bridge(QRectF(47, 66, 46, 18));
      c.Eut(QRectF(40, 32, 60, 22));
      c.Wire({c.At(GEN), QPointF(kX[GEN], 84)});
      c.Wire({QPointF(70, 66), QPointF(70, 54)});
      // Picture 8 reads the bridge on P2 with the far side on P1; picture 9 is the mirror image.
      const Port reader = readByP2 ? P2 : P1, far = readByP2 ? P1 : P2;
      const double bridgeSide = readByP2 ? 93 : 47, eutSide = readByP2 ? 40 : 100;
      c.Wire({QPointF(bridgeSide, 75), QPointF(kX[reader], 75), c.At(reader)});
      c.Wire({QPointF(eutSide, 43), QPointF(kX[far], 43), c.At(far)});
      break;
    }
    case 10:
      c.Quantities("S11 S13 S23\nS22 S21 S12");
      c.Eut(QRectF(14, 42, 112, 24));
      // All three connectors run straight up to the EUT's bottom edge at y 66.
      for (Port port : {P1, GEN, P2}) c.Wire({c.At(port), QPointF(kX[port], 66)});
      break;
    case 11:
      c.Quantities("GEN to P1, P2");
      c.Antenna(P1);
      c.Antenna(GEN);
      c.Antenna(P2);
      c.Waves(kX[GEN], 40);
      break;
    case 12:
      c.Quantities("Signal P1, P2");
      c.Antenna(P1);
      // Unlike picture 11, GEN carries no antenna here; the waves only mark an incoming signal.
      c.Antenna(P2);
      c.Waves(kX[GEN], 42);
      break;
    case 13: {
      c.Quantities("S11  S21");
      c.Eut(QRectF(40, 46, 60, 26));
      c.Wire({c.At(P1), QPointF(kX[P1], 59), QPointF(40, 59)});
      c.Wire({c.At(P2), QPointF(kX[P2], 59), QPointF(100, 59)});
      // One path only: the signal flows from P1 into P2.
      painter.setPen(QPen(kWire, 1.5));
      painter.setBrush(kWire);
      // The arrowhead points right, tip at x 76, and the shaft runs from 52 into it.
      painter.drawPolygon(QPolygonF({QPointF(64, 80), QPointF(76, 85), QPointF(64, 90)}));
      painter.drawLine(QPointF(52, 85), QPointF(66, 85));
      break;
    }
    default: break;
  }
}

}  // namespace

// Draws pictures 0 to 13 into one sheet; each is shifted into its cell and clipped to it, and
// save/restore drops both before the next. Cell i sits at column i % 4 and row i / 4, so picture 5
// is offset by (140, 140).
QImage MeasurePictures::DrawSheet() {
  QImage sheet(kColumns * kCell, kRows * kCell, QImage::Format_ARGB32_Premultiplied);
  sheet.fill(Qt::white);
  QPainter p(&sheet);
  p.setRenderHint(QPainter::Antialiasing);
  for (int i = 0; i < 14; ++i) {
    p.save();
    p.translate((i % kColumns) * kCell, (i / kColumns) * kCell);
    p.setClipRect(0, 0, kCell, kCell);
    Draw(p, i);
    p.restore();
  }
  return sheet;
}

QImage MeasurePictures::Cell(const QImage& sheet, int index) {
  // Uses the same column and row arithmetic as DrawSheet, so Cell(sheet, i) returns exactly
  // picture i.
  return sheet.copy((index % kColumns) * kCell, (index / kColumns) * kCell, kCell, kCell);
}
