#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "tools/simrecords/SimDut.h"
#include "tools/simrecords/SimRecords.h"

// The calibration files an instrument of this family keeps in its store, as its own firmware
// writes them (little-endian images, written here without the host program's code): the IQ
// tables of its two detectors and the 18 port-calibration files, each one standard measured on
// one path through the instrument's error terms.
namespace simrecords {

// The frequencies of the port calibration: points from startHz to stopHz, evenly spaced.
struct SimCalGrid {
  double startHz = 1e6;
  double stopHz = 1e9;
  int32_t points = 1001;
  double At(int32_t i) const { return points > 1 ? startHz + (stopHz - startHz) * i / (points - 1) : startHz; }
};

// The port calibration's header values: the power of its open, short and load files (mdBm) and
// the delay of its through (ps), which the through, isolation and sink files carry.
struct SimPortCalSettings {
  int32_t powermdBm = -10000;
  int32_t throughDelayps = 420;
};

// A detector IQ table image (version 1, a count, 24 bytes a bin) of one bin over the whole range
// whose corrections change nothing: no offsets, no gain imbalance, no phase skew.
Bytes NeutralDetectorTable();
// A format-8 image: header (size, signature 0x5678, channels 1, type, format 8, parameter),
// first and last frequency, steps, then I and Q per point as single-precision floats.
Bytes EncodePortCalFile(int32_t calType, int32_t parameter, const SimCalGrid& grid,
                        const std::vector<Complex>& samples);

// DETIQA.CAL, DETIQB.CAL and PCALA1.CAL ... PCALI2.CAL for the measurement's error terms, taken
// on ideal open, short and load standards, a matched through of the settings' delay, and no
// leakage (the isolation files hold zeros).
std::map<std::string, Bytes> SimCalibrationFiles(const SimMeasurement& m, const SimCalGrid& grid = {},
                                                 const SimPortCalSettings& settings = {});

}  // namespace simrecords
