#pragma once

#include <vector>

// Conversions between parallel arrays of complex points (in-phase I and quadrature Q) and their
// polar forms (linear amplitude or dB, phase in degrees -180..180), and the group delay of a phase
// curve. Arrays are 0-based; the point count comes from the first input (PhaseDeg for the delay).
// Each output is resized to that count and may be the very array passed as an input: every point's
// inputs are read before its outputs are written. An input without points leaves the outputs
// untouched; a second input with fewer points reads 0 for the missing ones. Nothing here raises.

// AmpDB = 20·log10 |I + jQ| (-400 for 0), Phase in degrees.
void IQToDbPhase(const std::vector<double>& I, const std::vector<double>& Q, std::vector<double>& AmpDB,
                 std::vector<double>& Phase);
void IQToAmpPhase(const std::vector<double>& I, const std::vector<double>& Q, std::vector<double>& Amp,
                  std::vector<double>& Phase);
void DbPhaseToIQ(const std::vector<double>& AmpDB, const std::vector<double>& Phase, std::vector<double>& I,
                 std::vector<double>& Q);

// Delay(k) = -(phase step from point k to k+1, brought into -pi..pi on its own) / (2·pi times the
// average frequency step of the whole array); the last point extrapolates the last step linearly
// (with three points or more, else 0). Frequencies in Hz give seconds. All frequencies equal (two
// points or more): Delay is only resized. F with fewer points than PhaseDeg: nothing is done.
void CalcGroupDelay(const std::vector<double>& F, const std::vector<double>& PhaseDeg, std::vector<double>& Delay);
