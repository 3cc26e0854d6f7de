/*
 * Computes what the simulated instrument reads for a device. SimDut gives the device's ideal
 * S-parameters, and SimTerm turns each error term by its delay. The Reflection and Transmission
 * formulas combine the two for one drive direction: forward when port 1 drives, reverse when port
 * 2 drives. Point and ReceiverPoint scale those readings by the incident wave and quantize them
 * with Word into 32-bit words. ReceiverPoint also applies each receiver's gain and offset and
 * picks, by calibration mode and pass, which wave each receiver sees.
 */
#include "tools/simrecords/SimDut.h"

#include <cmath>
#include <numbers>

namespace simrecords {

namespace {

// Unit-magnitude phase of a delay: exp(-j 2 pi f t).
Complex Delay(double hz, double seconds) { return std::polar(1.0, -2.0 * std::numbers::pi * hz * seconds); }

// The series impedance of the resonator at hz.
Complex SeriesZ(const SimDut& d, double hz) {
  // With the defaults (100 MHz, Q 50, 5 ohm): w0 is about 6.28e8 rad/s, L about 398 nH and C about
  // 6.37 pF; at resonance the reactances cancel and z is 5 ohm.
  const double w0 = 2.0 * std::numbers::pi * d.resonanceHz;
  const double l = d.q * d.seriesOhms / w0;
  const double c = 1.0 / (w0 * w0 * l);
  const double w = 2.0 * std::numbers::pi * hz;
  // At 0 Hz the capacitor's term is left out rather than dividing by zero.
  return {d.seriesOhms, w * l - (w > 0 ? 1.0 / (w * c) : 0.0)};
}

int32_t Word(double v) {
  // Scales to 2^30 per unit wave and saturates to the int32 range, so a component of 2 or more
  // clips; the default incident 0.25 becomes 268435456.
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
      // A series impedance between two z0 terminations: at resonance 5 / (5 + 100), about 0.048.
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
    // At resonance 100 / 105, about 0.952, so S11 + S21 = 1 for this series element.
    case Kind::Resonator: return 2.0 * z0 / (SeriesZ(*this, hz) + 2.0 * z0);
  }
  return 0.0;
}

Complex SimDut::S22(double hz) const {
  // The one-port standards sit on both ports at once; the two-ports are symmetric.
  return S11(hz);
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
  // Zero directivity and matches with unit trackings and no delays make Reflection return the
  // device's own reflection.
  t.directivity = {0.0, 0};
  t.sourceMatch = {0.0, 0};
  t.reflectionTracking = {1.0, 0};
  t.transmissionTracking = {1.0, 0};
  t.loadMatch = {0.0, 0};
  t.reverseDirectivity = {0.0, 0};
  t.reverseSourceMatch = {0.0, 0};
  t.reverseReflectionTracking = {1.0, 0};
  t.reverseTransmissionTracking = {1.0, 0};
  t.reverseLoadMatch = {0.0, 0};
  t.port3ToPort1 = {1.0, 0};
  t.port3ToPort2 = {1.0, 0};
  return t;
}

void SimErrorTerms::ZeroLoadMatch() {
  loadMatch = {0.0, 0};
  reverseLoadMatch = {0.0, 0};
}

namespace {

// One direction of the two-port measurement: the driving port a, the receiving port b, with
// the device's parameters seen from a (saa, sba, sab, sbb).
struct Direction {
  Complex directivity, sourceMatch, reflectionTracking, transmissionTracking, loadMatch;
};

// First finds the input reflection at a with port b terminated in the load match; when sba or sab
// is zero that is just saa.
Complex Reflection(const Direction& d, Complex saa, Complex sba, Complex sab, Complex sbb) {
  // The receiving port is terminated in its load match: the reflection looking into a.
  const Complex in = saa + sba * sab * d.loadMatch / (1.0 - sbb * d.loadMatch);
  // The one-port error model: e00 + e10e01 G / (1 - e11 G).
  return d.directivity + d.reflectionTracking * in / (1.0 - d.sourceMatch * in);
}

Complex Transmission(const Direction& d, Complex saa, Complex sba, Complex sab, Complex sbb) {
  // Transmission with source and load mismatch interacting through the device; with ideal terms it
  // reduces to sba.
  return d.transmissionTracking * sba /
         ((1.0 - d.sourceMatch * saa) * (1.0 - d.loadMatch * sbb) - d.sourceMatch * d.loadMatch * sba * sab);
}

Direction Forward(const SimErrorTerms& t, double hz) {
  return {t.directivity.At(hz), t.sourceMatch.At(hz), t.reflectionTracking.At(hz), t.transmissionTracking.At(hz),
          t.loadMatch.At(hz)};
}

Direction Reverse(const SimErrorTerms& t, double hz) {
  return {t.reverseDirectivity.At(hz), t.reverseSourceMatch.At(hz), t.reverseReflectionTracking.At(hz),
          t.reverseTransmissionTracking.At(hz), t.reverseLoadMatch.At(hz)};
}

}  // namespace

Complex SimMeasurement::MeasuredS11(double hz) const {
  return Reflection(Forward(terms, hz), dut.S11(hz), dut.S21(hz), dut.S12(hz), dut.S22(hz));
}

Complex SimMeasurement::MeasuredS21(double hz) const {
  return Transmission(Forward(terms, hz), dut.S11(hz), dut.S21(hz), dut.S12(hz), dut.S22(hz));
}

Complex SimMeasurement::MeasuredS22(double hz) const {
  // The reverse direction swaps the device's ports, so the same formulas see port 2 as the driving
  // port.
  return Reflection(Reverse(terms, hz), dut.S22(hz), dut.S12(hz), dut.S21(hz), dut.S11(hz));
}

Complex SimMeasurement::MeasuredS12(double hz) const {
  return Transmission(Reverse(terms, hz), dut.S22(hz), dut.S12(hz), dut.S21(hz), dut.S11(hz));
}

Complex SimMeasurement::MeasuredStandard(int port, Complex gamma, double hz) const {
  // Zero transmission and zero far-end reflection remove the load match, leaving the one-port
  // model of gamma; with ideal terms the result is gamma itself.
  return Reflection(port == 1 ? Forward(terms, hz) : Reverse(terms, hz), gamma, 0.0, 0.0, 0.0);
}

std::array<int32_t, SimMeasurement::kWordsPerPoint> SimMeasurement::Point(double hz, int32_t genPort) const {
  Complex b1 = 0.0, b2 = 0.0;
  // Generator ports other than 0 and 1 leave both waves at 0.
  if (genPort == 0) {
    b1 = MeasuredS11(hz) * incident;
    b2 = MeasuredS21(hz) * incident;
  } else if (genPort == 1) {
    b1 = MeasuredS12(hz) * incident;
    b2 = MeasuredS22(hz) * incident;
  }
  // A carries the incident wave, with its Q word always 0.
  return {Word(incident), 0, Word(b1.real()), Word(b1.imag()), Word(b2.real()), Word(b2.imag())};
}

int32_t SimMeasurement::WordsPerPoint(int32_t channel) {
  // Channel 3 gives 4 words and 0x103 gives 6.
  if (channel == 0) return kWordsPerPoint;
  int32_t words = 0;
  for (int32_t bit : {1, 2, 0x100, 0x200, 0x400, 0x1000})
    if (channel & bit) words += 2;
  return words;
}

void SimMeasurement::ReceiverPoint(double hz, int32_t genPort, int32_t channel, int32_t calMode, int32_t pass,
                                   int32_t* out) const {
  Complex wave[2] = {0.0, 0.0};
  // Only calibration mode 0 measures the device; every other mode leaves the waves at 0, so a
  // receiver without its reference reports its offset alone.
  if (calMode == 0 && genPort == 0) {
    wave[0] = MeasuredS11(hz) * incident;
    wave[1] = MeasuredS21(hz) * incident;
  } else if (calMode == 0 && genPort == 1) {
    wave[0] = MeasuredS12(hz) * incident;
    wave[1] = MeasuredS22(hz) * incident;
  }
  // Which receiver sees the generator straight (its amplitude reference) in this pass.
  bool reference[2] = {calMode == 3, calMode == 3};
  if (calMode == 5 || calMode == 6) {
    // Pass 0 references receiver 1; any other pass references receiver 2.
    reference[0] = pass == 0;
    reference[1] = pass != 0;
  }
  int32_t at = 0;
  for (int r = 0; r < 2; ++r) {
    // Bit 1 is receiver 1 and bit 2 receiver 2; out is filled densely, so with only bit 2 set,
    // receiver 2 takes words 0 and 1.
    if (!(channel & (1 << r))) continue;
    const SimReceiver& rx = receivers[static_cast<size_t>(r)];
    const Complex v = rx.gain * (reference[r] ? Complex(incident, 0.0) : wave[r]) + rx.offset;
    out[at++] = Word(v.real());
    out[at++] = Word(v.imag());
  }
  // Further pairs the host skips: a fixed pattern.
  for (int32_t bit : {0x100, 0x200, 0x400, 0x1000})
    if (channel & bit) {
      // Each pair is a value and its negation, written in this fixed bit order.
      out[at++] = 0x5A5A00 + bit;
      out[at++] = -0x5A5A00 - bit;
    }
}

}  // namespace simrecords
