#include "tools/simrecords/SimDut.h"

#include <cmath>
#include <numbers>

namespace simrecords {

namespace {

Complex Delay(double hz, double seconds) { return std::polar(1.0, -2.0 * std::numbers::pi * hz * seconds); }

// The series impedance of the resonator at hz.
Complex SeriesZ(const SimDut& d, double hz) {
  const double w0 = 2.0 * std::numbers::pi * d.resonanceHz;
  const double l = d.q * d.seriesOhms / w0;
  const double c = 1.0 / (w0 * w0 * l);
  const double w = 2.0 * std::numbers::pi * hz;
  return {d.seriesOhms, w * l - (w > 0 ? 1.0 / (w * c) : 0.0)};
}

int32_t Word(double v) {
  const double r = std::round(v * SimMeasurement::kFullScale);
  if (r > 2147483647.0) return INT32_MAX;
  if (r < -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(r);
}

}  // namespace

Complex SimDut::S11(double hz) const {
  switch (kind) {
    case Kind::Open: return 1.0;
    case Kind::Short: return -1.0;
    case Kind::Load: return 0.0;
    case Kind::Through: return 0.0;
    case Kind::Attenuator: return 0.0;
    case Kind::Resonator: {
      const Complex z = SeriesZ(*this, hz);
      return z / (z + 2.0 * z0);
    }
  }
  return 0.0;
}

Complex SimDut::S21(double hz) const {
  switch (kind) {
    case Kind::Open:
    case Kind::Short:
    case Kind::Load: return 0.0;
    case Kind::Through: return Delay(hz, delaySeconds);
    case Kind::Attenuator: return std::pow(10.0, -attenuationDb / 20.0);
    case Kind::Resonator: return 2.0 * z0 / (SeriesZ(*this, hz) + 2.0 * z0);
  }
  return 0.0;
}

Complex SimDut::S22(double hz) const {
  switch (kind) {
    case Kind::Open:
    case Kind::Short:
    case Kind::Load: return 0.0;
    default: return S11(hz);
  }
}

std::optional<SimDut::Kind> SimDut::KindFromName(const std::string& name) {
  if (name == "open") return Kind::Open;
  if (name == "short") return Kind::Short;
  if (name == "load") return Kind::Load;
  if (name == "through") return Kind::Through;
  if (name == "attenuator") return Kind::Attenuator;
  if (name == "resonator") return Kind::Resonator;
  return std::nullopt;
}

Complex SimTerm::At(double hz) const { return value * Delay(hz, delaySeconds); }

SimErrorTerms SimErrorTerms::Ideal() {
  SimErrorTerms t;
  t.directivity = {0.0, 0};
  t.sourceMatch = {0.0, 0};
  t.reflectionTracking = {1.0, 0};
  t.transmissionTracking = {1.0, 0};
  t.loadMatch = {0.0, 0};
  return t;
}

Complex SimMeasurement::MeasuredS11(double hz) const {
  const Complex e00 = terms.directivity.At(hz), e11 = terms.sourceMatch.At(hz);
  const Complex e10e01 = terms.reflectionTracking.At(hz), e22 = terms.loadMatch.At(hz);
  const Complex s11 = dut.S11(hz), s21 = dut.S21(hz), s22 = dut.S22(hz);
  // Port 2 is terminated in the load match: the reflection looking into port 1.
  const Complex in = s11 + s21 * s21 * e22 / (1.0 - s22 * e22);
  return e00 + e10e01 * in / (1.0 - e11 * in);
}

Complex SimMeasurement::MeasuredS21(double hz) const {
  const Complex e11 = terms.sourceMatch.At(hz), e22 = terms.loadMatch.At(hz);
  const Complex e10e32 = terms.transmissionTracking.At(hz);
  const Complex s11 = dut.S11(hz), s21 = dut.S21(hz), s22 = dut.S22(hz);
  return e10e32 * s21 / ((1.0 - e11 * s11) * (1.0 - e22 * s22) - e11 * e22 * s21 * s21);
}

std::array<int32_t, SimMeasurement::kWordsPerPoint> SimMeasurement::Point(double hz) const {
  const Complex b1 = MeasuredS11(hz) * incident;
  const Complex b2 = MeasuredS21(hz) * incident;
  return {Word(incident), 0, Word(b1.real()), Word(b1.imag()), Word(b2.real()), Word(b2.imag())};
}

}  // namespace simrecords
