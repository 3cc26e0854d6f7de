#pragma once

#include <cstddef>
#include <vector>

// The numerical steps of the detector IQ calibration, as pure functions over plain arrays.
// A bin's correction: offsets a (I) and b (Q), gain imbalance g, phase skew p (radians).
namespace DetectorIQFit {

struct Params {
  double a = 0;
  double b = 0;
  double g = 0;
  double p = 0;
};

// With s = √(1 + g):  I' = (I - a)·cos(-p)/s + (Q - b)·sin(-p)·s
//                     Q' = (I - a)·sin(-p)/s + (Q - b)·cos(-p)·s
// 1 + g below 0 is an invalid call, 0 a division by zero.
void ApplyIQCorrection(double I, double Q, const Params& c, double& IOut, double& QOut);

// One step of the fit on n + 1 corrected values (the last one the next bin's first point):
// the increments that would centre the points and equal the spans of I and Q, and turn the
// axes towards right angles. Fills step as it goes; a bin whose Q values are all equal, or whose
// eight phase samples are all 0, raises Division by zero with the increments found so far in step.
void EstimateIQStep(size_t n, const std::vector<double>& X, const std::vector<double>& Y, Params& step);

// The magnitude A at phase theta (degrees) within one period of the points (u, v), assuming
// the phase turns one revolution from value 0 to value n; 0 outside the period.
double AmplitudeAtPhase(double theta, size_t n, const std::vector<double>& A, const std::vector<double>& u,
                        const std::vector<double>& v);

}  // namespace DetectorIQFit
