/*
 * Keeps one axis's ranges and derives from its current range the engineering prefix and the
 * decimal count its value texts use, then measures the room those texts need. SetAutoUnit and
 * SetAutoDecimals feed UpdateUnit and SetDecimalFormat, and GridDecimals reads UnitFactor, so the
 * prefix must be settled before the decimals are counted.
 */
#include "plot/clsAxis.h"

#include <cmath>
#include <cstdlib>

#include "plot/modPlotFormat.h"

namespace {

// Characters of a UTF-8 text (continuation bytes not counted).
int32_t CharCount(std::string_view s) {
  int32_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

constexpr int16_t kMaxDecimals = 15;

}  // namespace

clsAxis::clsAxis() : Transform(std::make_shared<clsTransform3D>()) {}

// Transform is a public field and may have been set to null, so each angle setter checks it before
// passing the rotation on.
void clsAxis::SetPhi(double value) {
  m_phi = value;
  if (Transform) Transform->SetRotation(m_phi, m_theta, m_psi);
}

void clsAxis::SetTheta(double value) {
  m_theta = value;
  if (Transform) Transform->SetRotation(m_phi, m_theta, m_psi);
}

void clsAxis::SetPsi(double value) {
  m_psi = value;
  if (Transform) Transform->SetRotation(m_phi, m_theta, m_psi);
}

std::string clsAxis::Dimension() const { return UnitString(Unit) + m_dimension; }

void clsAxis::SetAutoDecimals(bool value) {
  m_autoDecimals = value;
  SetDecimalFormat();
}

void clsAxis::SetAutoUnit(bool value) {
  // UpdateUnit runs first because the decimals are counted on values scaled by the new UnitFactor.
  m_autoUnit = value;
  UpdateUnit();
  SetDecimalFormat();
}

// Example: 2500000 becomes 2.5 with 6, and 0.004 becomes 4 with -3; exactly 1000 stays with 0,
// since the loop needs more than 1000.
int32_t clsAxis::GetUnit(double& val) const {
  int32_t result = 0;
  if (!std::isfinite(val)) return 0;  // dividing an infinity never ends
  if (val > 1) {
    while (val > 1000) {
      val /= 1000;
      result += 3;
    }
  } else if (val > 0 && val < 1) {
    while (val < 1) {
      val *= 1000;
      result -= 3;
    }
  }
  return result;
}

void clsAxis::UpdateUnit() {
  Unit = 0;
  UnitFactor = 1;
  if (!m_autoUnit) return;
  // The larger magnitude of the two range ends picks the prefix: CurrentMin -0.002 and CurrentMax
  // 0.001 give 2 after one step, UnitFactor 1000 and Unit -3.
  double m = MaxOf(std::fabs(CurrentMax), std::fabs(CurrentMin));
  if (!std::isfinite(m)) return;  // no prefix fits; the loop would never end
  if (m > 1) {
    while (m > 1000) {
      m /= 1000;
      UnitFactor /= 1000;
      Unit += 3;
    }
  } else {
    if (m <= 0) return;
    while (m < 1) {
      m *= 1000;
      UnitFactor *= 1000;
      Unit -= 3;
    }
  }
}

int16_t clsAxis::GridDecimals(double divisions) const {
  // Example: a span of 1 over 10 divisions gives x = 0.1, which has a fraction, then 1 after one
  // step, so 1 decimal.
  const double s = std::fabs((CurrentMax - CurrentMin) * UnitFactor);
  if (s == 0 || !std::isfinite(s)) return 0;
  double x = s / divisions;
  if (!std::isfinite(x)) return 0;
  int16_t d = 0;
  for (;;) {
    // Rounded to ten places (halves to even); beyond 2^53 / 1e10 a double has no digits there.
    const bool fraction = std::fabs(x) * 1e10 >= 9007199254740992.0
                              ? x != std::floor(x)
                              : std::fmod(std::nearbyint(x * 1e10), 1e10) != 0;
    if (!fraction || d == kMaxDecimals) break;
    x *= 10;
    ++d;
  }
  return d;
}

void clsAxis::SetDecimalFormat() {
  m_patternDecimals = 0;
  NrDecimals = 0;
  if (m_autoDecimals) {
    NrDecimals = GridDecimals(MajorGrid);
    if (NrDecimals > 0) m_patternDecimals = NrDecimals;
  }
}

std::string clsAxis::FormatValue(double val) const {
  return modPlotFormat::FixedNumberText(val * UnitFactor, m_patternDecimals);
}

std::string clsAxis::FormatValueEx(double val, double extraPrecision) const {
  // A finer step is counted by passing more divisions: MajorGrid 10 and extraPrecision 10 count
  // the decimals of a hundredth of the span.
  const int16_t d = GridDecimals(MajorGrid * extraPrecision);
  return modPlotFormat::FixedNumberText(val * UnitFactor, d >= 1 ? d : 0);
}

std::string clsAxis::UnitString(int32_t val) {
  switch (val) {
    case -15: return "f";
    case -12: return "p";
    case -9: return "n";
    case -6: return "u";
    case -3: return "m";
    case 3: return "k";
    case 6: return "M";
    case 9: return "G";
    case 12: return "T";
    default: return "";
  }
}

float clsAxis::Space(int32_t orientation) const {
  if (!Visible && FixWidth >= 0) return 0;
  if (orientation != Orientation) return 0;
  switch (Orientation) {
    case 0:
    case 1: {
      if (FixWidth != 0) return static_cast<float>(std::abs(FixWidth));
      // The wider of the two end texts, raised to one and a half times the title's characters when
      // that is more, plus half a character: "1000", "-5" and the title "Freq" give 6.5.
      double l = MaxOf(CharCount(FormatValue(CurrentMin)), CharCount(FormatValue(CurrentMax)));
      const double titleRoom = 1.5 * CharCount(m_title);
      if (titleRoom > l) l = titleRoom;
      return static_cast<float>(l + 0.5);
    }
    case 2:
    case 3: return 1.2f;
    default: return 0;
  }
}

float clsAxis::Margin(int32_t orientation) const {
  if (!Visible && FixWidth >= 0) return 0;
  switch (Orientation) {
    case 0:
    // A vertical axis asks for a fifth of a text line past the top and the bottom edges for its
    // end labels.
    case 1: return orientation == 2 || orientation == 3 ? 0.2f : 0;
    case 2:
    case 3:
      // Half the characters of the minimum's text count past the left side, and half of the
      // maximum's past the right.
      if (orientation == 0) {
        if (FixWidth != 0) return static_cast<float>(std::abs(FixWidth));
        return static_cast<float>(CharCount(FormatValue(CurrentMin)) / 2.0);
      }
      if (orientation == 1) {
        if (FixWidth != 0) return static_cast<float>(std::abs(FixWidth));
        return static_cast<float>(CharCount(FormatValue(CurrentMax)) / 2.0);
      }
      return 0;
    default: return 0;
  }
}
