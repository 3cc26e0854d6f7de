// The schematic of the matching-network control: "Zm" on the left, the instrument ("VNA") on the
// right, a shunt element at either side with its ground, the series element between them, the
// values, and the design frequency at the bottom. The picture follows the three values alone; the
// circuit's match type is not looked at.
#include <algorithm>
#include <numbers>

#include "graph/MatchCircuitCore.h"
#include "plot/clsRectangle.h"

namespace {

constexpr float kPi = static_cast<float>(std::numbers::pi);

}  // namespace

void MatchCircuitCore::DrawCircuit(const clsMatchCircuit* circuit) {
  ClearSurface();
  if (!circuit) return;
  const float l = AreaLeft(), t = AreaTop(), w = AreaWidth(), h = AreaHeight();
  clsRectangle r1, r2, r3;
  r1.Left = l;
  r1.Top = t + h / 5;
  r1.Width = w / 5;
  r1.Height = 3 * h / 5;
  r2.Left = r1.Left + r1.Width;
  r2.Top = t + 30;
  r2.Width = 3 * w / 5;
  r2.Height = h / 5;
  r3.Left = r2.Left + r2.Width;
  r3.Top = t + h / 5;
  r3.Width = w / 5;
  r3.Height = 3 * h / 5;
  const float ym = r2.Top + r2.Height / 2;

  DrawShunt(r1, circuit->Shunt1Value, OrientShunt1, ym);
  const double series = circuit->SeriesValue;
  if (series != 0) {
    if (series > 0) DrawComponent(r2, OrientSeries, KindInductor, series);
    else DrawComponent(r2, OrientSeries, KindCapacitor, -series);
    PutLine(l, ym, r2.Left, ym, ForeColorSentinel);
    PutLine(r2.Left + r2.Width, ym, l + w, ym, ForeColorSentinel);
  }
  DrawShunt(r3, circuit->Shunt2Value, OrientShunt2, ym);

  const auto centred = [&](const std::string& s) { return l + std::max(0.0f, (w - TextWidth(s)) / 2); };
  PutText(l + 30, t, "Zm", ForeColorSentinel, false, 0);
  PutText(l + w - TextWidth("VNA") - 30, t, "VNA", ForeColorSentinel, false, 0);
  const std::string matchAt = "match at";
  PutText(centred(matchAt), t + h - 2 * TextHeight(matchAt), matchAt, ForeColorSentinel, false, 0);
  const std::string frequency = FrequencyCaption(*circuit);
  PutText(centred(frequency), t + h - TextHeight(frequency), frequency, ForeColorSentinel, false, 0);
}

// A shunt element of value in box, its wire up to the through line and its ground below it.
void MatchCircuitCore::DrawShunt(clsRectangle& box, double value, double orientation, float ym) {
  if (value == 0) return;
  if (value > 0) DrawComponent(box, orientation, KindInductor, value);
  else DrawComponent(box, orientation, KindCapacitor, -value);
  const float xc = box.Left + box.Width / 2;
  PutLine(xc, ym, xc, box.Top, ForeColorSentinel);
  box.Top = box.Top + box.Height;
  DrawComponent(box, OrientShunt2, KindGround, 0);
}

void MatchCircuitCore::DrawComponent(const clsRectangle& box, double orientation, int32_t kind, double value) {
  const float left = box.Left, top = box.Top, width = box.Width, height = box.Height;
  const bool vertical = orientation == OrientShunt2 || orientation == OrientShunt1;
  const bool horizontal = orientation == OrientSeries;
  const float xc = left + width / 2, yc = top + height / 2;
  const float u = horizontal ? width / 8 : height / 8;
  constexpr int32_t c = ForeColorSentinel;

  if (kind == KindGround) {
    const float uv = height / 8;
    PutLine(xc, top, xc, top + uv, c);
    PutLine(xc - uv, top + uv, xc + uv, top + uv, c);
    return;
  }
  if ((kind != KindInductor && kind != KindCapacitor) || !(vertical || horizontal)) return;

  if (kind == KindInductor) {
    if (vertical) {
      PutLine(xc, top, xc, top + u, c);
      PutLine(xc, top + height - u, xc, top + height, c);
      // Shunt 2 bulges to the right, shunt 1 to the left.
      const float a = orientation == OrientShunt2 ? 3 * kPi / 2 : kPi / 2;
      const float b = orientation == OrientShunt2 ? kPi / 2 : 3 * kPi / 2;
      for (int i = 1; i <= 3; ++i) PutArc(xc + 15, top + 2 * i * u, u, a, b, c);
    } else {
      PutLine(left, yc, left + u, yc, c);
      PutLine(left + width - u, yc, left + width, yc, c);
      for (int i = 1; i <= 3; ++i) PutArc(left + 2 * i * u, yc, u, 0, kPi, c);
    }
  } else if (vertical) {
    PutLine(xc, top, xc, top + 3.5f * u, c);
    PutLine(xc, top + height - 3.5f * u, xc, top + height, c);
    PutLine(xc + 15 - u, top + 3.5f * u, xc + 15 + u, top + 3.5f * u, c);
    PutLine(xc + 15 - u, top + 4.5f * u, xc + 15 + u, top + 4.5f * u, c);
  } else {
    PutLine(left, yc, left + 3.5f * u, yc, c);
    PutLine(left + width - 3.5f * u, yc, left + width, yc, c);
    PutLine(left + 3.5f * u, yc + 15 - u, left + 3.5f * u, yc + 15 + u, c);
    PutLine(left + 4.5f * u, yc + 15 - u, left + 4.5f * u, yc + 15 + u, c);
  }

  // The label stands on the inner side of a shunt element and centred below the series one.
  const std::string label = ValueLabel(kind, value);
  const float tw = TextWidth(label), th = TextHeight(label);
  float x = 0, y = 0;
  if (kind == KindInductor) {
    if (orientation == OrientShunt2) x = xc - tw - 45, y = top + height / 2 - th / 4;
    else if (orientation == OrientShunt1) x = xc + 45, y = top + height / 2 - th / 4;
    else x = left + width / 2 - tw / 2, y = yc + 30;
  } else {
    if (orientation == OrientShunt2) x = xc - u - tw - 45, y = top + height / 2 - th / 4 - 45;
    else if (orientation == OrientShunt1) x = xc + u + 45, y = top + height / 2 - th / 4 - 45;
    else x = left + width / 2 - tw / 2, y = yc + u + 30;
  }
  PutText(x, y, label, c, false, 0);
}
