/*
 * Builds the byte images of the instrument's calibration store for a simulated measurement: two
 * detector IQ tables that correct nothing, and eighteen little-endian port-calibration files.
 * SimCalibrationFiles samples each standard on the SimCalGrid through the measurement's error
 * terms. EncodePortCalFile then packs each sample list behind a header carrying the standard's
 * type code and either the power or the through delay from SimPortCalSettings. The little-endian
 * writers here are separate from the big-endian ones of SimRecords.
 */
#include "tools/simrecords/SimCalFiles.h"

#include <bit>
#include <cmath>
#include <numbers>

namespace simrecords {

namespace {

// Writes the low 16 bits of v, low byte first; any higher bits are dropped.
void Le16(Bytes& out, int32_t v) {
  out.push_back(static_cast<uint8_t>(v & 0xFF));
  out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

void Le32(Bytes& out, uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>((v >> shift) & 0xFF));
}

// Narrows to single precision, then stores the float's bit pattern little-endian.
void Float(Bytes& out, double v) { Le32(out, std::bit_cast<uint32_t>(static_cast<float>(v))); }

constexpr int32_t kOpen = 3, kShort = 4, kLoad = 5, kThrough = 6, kIsolation = 7, kSink = 8;

}  // namespace

// Two words (version 1, one bin), the bin's first and last frequency, and four zero correction
// floats: 8 + 24 = 32 bytes in all.
Bytes NeutralDetectorTable() {
  Bytes out;
  Le32(out, 1);
  Le32(out, 1);
  Float(out, 0.0);
  Float(out, 10e9);
  for (int i = 0; i < 4; ++i) Float(out, 0.0);
  return out;
}

Bytes EncodePortCalFile(int32_t calType, int32_t parameter, const SimCalGrid& grid,
                        const std::vector<Complex>& samples) {
  Bytes out;
  // The size counts the whole image: a 24-byte header plus 8 bytes a point, so 1001 points give 24
  // + 8008 = 8032.
  Le16(out, 24 + 8 * static_cast<int32_t>(samples.size()));
  Le16(out, 0x5678);
  Le16(out, 1);
  out.push_back(static_cast<uint8_t>(calType));
  out.push_back(8);
  Le32(out, static_cast<uint32_t>(parameter));
  Float(out, grid.startHz);
  Float(out, grid.stopHz);
  // Steps is one less than the points, so 1001 samples store 1000.
  Le32(out, static_cast<uint32_t>(static_cast<int32_t>(samples.size()) - 1));
  for (const Complex& c : samples) {
    Float(out, c.real());
    Float(out, c.imag());
  }
  return out;
}

std::map<std::string, Bytes> SimCalibrationFiles(const SimMeasurement& m, const SimCalGrid& grid,
                                                 const SimPortCalSettings& settings) {
  std::map<std::string, Bytes> files;
  files["DETIQA.CAL"] = NeutralDetectorTable();
  files["DETIQB.CAL"] = NeutralDetectorTable();

  // The instrument measuring one standard at every point of the grid.
  auto take = [&](SimDut::Kind kind, Complex (SimMeasurement::*measured)(double) const) {
    // Copies the measurement and replaces its device with a matched Through of the settings'
    // delay, so the error terms stay those of m; measured picks which of the four readings is
    // sampled.
    SimMeasurement standard = m;
    standard.dut = SimDut{};
    standard.dut.kind = kind;
    // The default 420 ps becomes 4.2e-10 s.
    standard.dut.delaySeconds = settings.throughDelayps * 1e-12;
    std::vector<Complex> out;
    for (int32_t i = 0; i < grid.points; ++i) out.push_back((standard.*measured)(grid.At(i)));
    return out;
  };
  // A through from the generator port: its tracking and the line's delay.
  auto fromPort3 = [&](const SimTerm& tracking) {
    std::vector<Complex> out;
    for (int32_t i = 0; i < grid.points; ++i) {
      const double hz = grid.At(i);
      // A matched line of the settings' delay turns the tracking term's phase by -2 pi f delay; at
      // 1 GHz and 420 ps that is about -2.64 rad.
      out.push_back(tracking.At(hz) * std::polar(1.0, -2.0 * std::numbers::pi * hz * settings.throughDelayps * 1e-12));
    }
    return out;
  };
  // The reflection at a port with the through to the matched generator port: the directivity.
  auto directivity = [&](const SimTerm& term) {
    std::vector<Complex> out;
    for (int32_t i = 0; i < grid.points; ++i) out.push_back(term.At(grid.At(i)));
    return out;
  };
  // The isolation files: with no leakage every point is 0.
  const std::vector<Complex> zeros(static_cast<size_t>(grid.points), Complex(0.0, 0.0));
  const int32_t power = settings.powermdBm, delay = settings.throughDelayps;
  using K = SimDut::Kind;
  using M = SimMeasurement;

  // Ideal open, short and load on each port.
  auto standard = [&](int port, Complex gamma) {
    std::vector<Complex> out;
    for (int32_t i = 0; i < grid.points; ++i) out.push_back(m.MeasuredStandard(port, gamma, grid.At(i)));
    return out;
  };
  for (int port : {1, 2}) {
    const std::string n = std::to_string(port);
    // Power goes in the open, short and load headers and the through delay in all the others;
    // gamma 1, -1 and 0 are the ideal open, short and load.
    files["PCALA" + n + ".CAL"] = EncodePortCalFile(kOpen, power, grid, standard(port, 1.0));
    files["PCALB" + n + ".CAL"] = EncodePortCalFile(kShort, power, grid, standard(port, -1.0));
    files["PCALC" + n + ".CAL"] = EncodePortCalFile(kLoad, power, grid, standard(port, 0.0));
  }
  // Path received at port 1 while port 2 drives, and the match port 1 sees across the through.
  files["PCALD1.CAL"] = EncodePortCalFile(kThrough, delay, grid, take(K::Through, &M::MeasuredS12));
  files["PCALE1.CAL"] = EncodePortCalFile(kIsolation, delay, grid, zeros);
  files["PCALF1.CAL"] = EncodePortCalFile(kSink, delay, grid, take(K::Through, &M::MeasuredS11));
  files["PCALD2.CAL"] = EncodePortCalFile(kThrough, delay, grid, take(K::Through, &M::MeasuredS21));
  files["PCALE2.CAL"] = EncodePortCalFile(kIsolation, delay, grid, zeros);
  files["PCALF2.CAL"] = EncodePortCalFile(kSink, delay, grid, take(K::Through, &M::MeasuredS22));
  // The generator-port paths cross no device, so only the port-3 tracking and the through's delay
  // appear; their sink files hold the receiving port's directivity.
  files["PCALG1.CAL"] = EncodePortCalFile(kThrough, delay, grid, fromPort3(m.terms.port3ToPort1));
  files["PCALH1.CAL"] = EncodePortCalFile(kIsolation, delay, grid, zeros);
  files["PCALI1.CAL"] = EncodePortCalFile(kSink, delay, grid, directivity(m.terms.directivity));
  files["PCALG2.CAL"] = EncodePortCalFile(kThrough, delay, grid, fromPort3(m.terms.port3ToPort2));
  files["PCALH2.CAL"] = EncodePortCalFile(kIsolation, delay, grid, zeros);
  files["PCALI2.CAL"] = EncodePortCalFile(kSink, delay, grid, directivity(m.terms.reverseDirectivity));
  return files;
}

}  // namespace simrecords
