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

// A two-port network between port 1 and port 2; a one-port standard sits on both ports at once
// (S22 = S11, nothing across). Every network here is reciprocal and symmetric (S12 = S21,
// S22 = S11).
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
// One receiver of the instrument: what its words say of the wave reaching it (gain × wave +
// offset, in units of the incident wave's full scale).
struct SimReceiver {
  Complex gain{1.0, 0.0};
  Complex offset{0.0, 0.0};
};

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

  // The receivers of port 1 and port 2, as a run with channel bits reports them.
  std::array<SimReceiver, 2> receivers{{{{0.93, 0.11}, {2.0e-4, -1.5e-4}}, {{1.06, -0.07}, {-1.2e-4, 2.5e-4}}}};
  // Words a point of a run with these channel bits carries: bit 1 receiver 1 I and Q, bit 2
  // receiver 2, one further pair for each of 0x100, 0x200, 0x400 and 0x1000; channel 0 the six
  // words of Point.
  static int32_t WordsPerPoint(int32_t channel);
  // The words of one point of a run of channel bits (not 0) and calibration mode: 0 measures
  // (gain × the wave of Point + offset); 2 (offset) and 4 (deep isolation) give the offsets
  // alone; 3 the amplitude reference (gain × the incident wave + offset) on both receivers;
  // 5 and 6 the amplitude reference on receiver 1 and the offset on receiver 2 in pass 0, the
  // other way round in pass 1. out takes WordsPerPoint(channel) words.
  void ReceiverPoint(double hz, int32_t genPort, int32_t channel, int32_t calMode, int32_t pass, int32_t* out) const;
};

}  // namespace simrecords
