#pragma once

#include <array>
#include <complex>
#include <cstdint>
#include <optional>
#include <string>

// What the simulated instrument measures: a device under test, one of a few known networks, seen
// through the error terms of the instrument's own reflectometer and its detectors' words. Written
// from the instrument's side.
namespace simrecords {

using Complex = std::complex<double>;

// A two-port network between port 1 and port 2; the one-port standards leave port 2 unconnected
// (S21 = 0, S22 = 0). Every network here is reciprocal and symmetric (S12 = S21, S22 = S11), the
// standards excepted.
struct SimDut {
  enum class Kind { Open, Short, Load, Through, Attenuator, Resonator };
  Kind kind = Kind::Through;
  double z0 = 50.0;
  // Attenuator: matched, this loss in dB.
  double attenuationDb = 10.0;
  // Through: a matched line of this delay (s).
  double delaySeconds = 0.0;
  // Resonator: a series R-L-C between the ports, resonant at resonanceHz with the unloaded Q
  // given (L = Q R / w0, C = 1 / (w0^2 L)).
  double resonanceHz = 100e6;
  double q = 50.0;
  double seriesOhms = 5.0;

  Complex S11(double hz) const;
  Complex S21(double hz) const;
  Complex S12(double hz) const { return S21(hz); }
  Complex S22(double hz) const;

  // "open", "short", "load", "through", "attenuator", "resonator"; none for another name.
  static std::optional<Kind> KindFromName(const std::string& name);
};

// One error term: a complex value at 0 Hz turned by a delay, value * exp(-j 2 pi f delay).
struct SimTerm {
  Complex value;
  double delaySeconds = 0;
  Complex At(double hz) const;
};

// The error terms of the reflectometer. Forward (port 1 drives): directivity e00, source match
// e11, reflection tracking e10e01, transmission tracking e10e32 and load match e22 at port 2.
// Reverse (port 2 drives), through the other switch position and so unlike the forward ones:
// directivity e33, source match e22', reflection tracking e23e32, transmission tracking e23e01 and
// load match e11' at port 1. The generator port (port 3) reaches port 1 and port 2 through its
// own tracking and is matched.
struct SimErrorTerms {
  SimTerm directivity{{0.03, -0.01}, 0.2e-9};
  SimTerm sourceMatch{{0.05, 0.02}, 0.3e-9};
  SimTerm reflectionTracking{{0.9, 0.05}, 1.0e-9};
  SimTerm transmissionTracking{{0.85, -0.04}, 1.5e-9};
  SimTerm loadMatch{{0.04, -0.03}, 0.25e-9};

  SimTerm reverseDirectivity{{-0.02, 0.025}, 0.15e-9};
  SimTerm reverseSourceMatch{{-0.04, 0.06}, 0.35e-9};
  SimTerm reverseReflectionTracking{{0.88, -0.07}, 1.1e-9};
  SimTerm reverseTransmissionTracking{{0.8, 0.06}, 1.4e-9};
  SimTerm reverseLoadMatch{{-0.03, -0.02}, 0.2e-9};

  SimTerm port3ToPort1{{0.7, 0.1}, 1.8e-9};
  SimTerm port3ToPort2{{0.72, -0.08}, 1.7e-9};

  // No error at all: the detectors see the device itself.
  static SimErrorTerms Ideal();
  // Both receiving ports perfectly matched (e22 = e11' = 0), the rest unchanged.
  void ZeroLoadMatch();
};

// The detectors: for each point the reference wave A, the reflected wave B1 at port 1 and the wave
// B2 arriving at port 2, each as an I and a Q word (six words a point, in that order). A word is
// the wave in units of the incident wave's full scale times kFullScale, rounded half away from
// zero; A is the incident wave, real.
struct SimMeasurement {
  static constexpr double kFullScale = 1073741824.0;  // 2^30 for a wave of 1
  static constexpr int32_t kWordsPerPoint = 6;
  static constexpr int32_t kChannels = 3;
  static constexpr int32_t kSamplesPerChannel = 2;

  SimDut dut;
  SimErrorTerms terms;
  double incident = 0.25;

  // The reflections and transmissions the detectors see (error terms applied): port 1 driving
  // (S11, S21) and port 2 driving (S22, S12).
  Complex MeasuredS11(double hz) const;
  Complex MeasuredS21(double hz) const;
  Complex MeasuredS22(double hz) const;
  Complex MeasuredS12(double hz) const;
  // The reading of a one-port standard of reflection gamma on port 1 (port 1 driving) or port 2
  // (port 2 driving), whatever the device.
  Complex MeasuredStandard(int port, Complex gamma, double hz) const;
  // The words of one point with the generator on genPort (the VNA_GENPORT value: 0 port 1,
  // 1 port 2, 2 the generator port, -1 off). Port 1 driving: B1 the reflection, B2 the
  // transmission; port 2 driving: B1 the transmission, B2 the reflection; the generator port
  // reaches no device and an idle generator nothing, so both are 0 there.
  std::array<int32_t, kWordsPerPoint> Point(double hz, int32_t genPort = 0) const;
};

}  // namespace simrecords
