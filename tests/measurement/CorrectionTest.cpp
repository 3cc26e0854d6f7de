// Arrivals, the normalisations without a full two-port and the renormalisations.
#include <gtest/gtest.h>

#include "calibration/clsVNACalibration.h"
#include "measurement/clsVNADataSet.h"
#include "tests/measurement/Model.h"
#include "tests/support/FakeHooks.h"
#include "tests/support/ScopedOptions.h"

using namespace model;

namespace {

// One DataChannelAction report. kind is the int32_t payload only when action is 6, and 0
// otherwise.
struct Heard {
  std::string name;
  int32_t action;
  int32_t kind;
};

struct Listener {
  std::vector<Heard> heard;
  Event<const std::string&, int32_t, const std::any&>::Subscription sub;
  explicit Listener(clsVNADataSet& ds)
      : sub(ds.DataChannelAction.Subscribe([this](const std::string& n, int32_t a, const std::any& p) {
          // For action 6, std::any_cast throws std::bad_any_cast unless the payload holds an
          // int32_t.
          heard.push_back({n, a, a == 6 ? std::any_cast<int32_t>(p) : 0});
        })) {}
};

// Sets the program-wide spike factor for a scope.
struct Deglitch {
  // The previous factor is saved on construction and restored in the destructor, so later tests
  // see the program-wide value unchanged.
  double previous = DeglitchFactor;
  explicit Deglitch(double v) { DeglitchFactor = v; }
  ~Deglitch() { DeglitchFactor = previous; }
};

// A trace whose point 60 stands out by a factor of 100 in power.
Vec WithSpike(size_t n, cplx level) {
  // Amplitude times 10 is a factor of 100 in power. n must be above 60.
  Vec v = Constant(n, level);
  v[60] *= 10.0;
  return v;
}

// With calibration off and a spike factor of 1, the reflection result equals the raw data exactly,
// spike included. The transmission and level results come out flat within 1e-15, while their raw
// data keeps the spike.
TEST(Normalize, WithoutCalibrationTheResultsAreTheRawValues) {
  Deglitch spikes(1);
  const std::vector<double> f = Grid(201);
  clsVNADataSet ds;
  const clsVNACalSet::Ptr s11 = AddReflection(ds, 1);
  const clsVNACalSet::Ptr s21 = AddTransmission(ds, 2, 1);
  const clsVNACalSet::Ptr s10 = ds.AddCalSet("P1-P0");
  s10->MeasurePort = 1;
  s10->MeasurementType = MT::Signal;
  ds.SetUseCalibration(false);
  ds.SetupCalSets();
  const Vec raw = WithSpike(201, cplx(0.3, 0.4));
  s11->SetReturnData(Trace(f, raw));
  s21->SetThroughData(Trace(f, raw));
  s10->SetSignalData(Trace(f, raw));
  Listener l(ds);
  ds.NormalizeMeasurement();
  // The reflection keeps its spike; the transmission and the level lose theirs.
  EXPECT_EQ(MaxError(s11->ReturnData()->Sxx(), raw), 0);
  EXPECT_NE(s11->ReturnData()->Sxx(), s11->ReturnData()->RIQData());
  EXPECT_LT(MaxError(s21->ThroughData()->Sxy(), Constant(201, cplx(0.3, 0.4))), 1e-15);
  EXPECT_LT(MaxError(s10->SignalData()->Sxy(), Constant(201, cplx(0.3, 0.4))), 1e-15);
  EXPECT_EQ(MaxError(s21->ThroughData()->RIQData(), raw), 0);
  // Three reports in set order: reflection, transmission, signal.
  ASSERT_EQ(l.heard.size(), 3u);
  EXPECT_EQ(l.heard[0].kind, MT::Reflection);
  EXPECT_EQ(l.heard[1].kind, MT::Transmission);
  EXPECT_EQ(l.heard[2].kind, MT::Signal);
}

// With a factor of 0 the spike passes through the unity through calibration unchanged.
TEST(Normalize, NoSpikeRemovalWhenTheFactorIsZero) {
  Deglitch spikes(0);
  const std::vector<double> f = Grid(201);
  clsVNADataSet ds;
  const clsVNACalSet::Ptr s21 = AddTransmission(ds, 2, 1);
  ds.SetupCalSets();
  s21->SetCalThrough(Trace(f, Constant(201, 1)));
  ds.NormalizeCalibration();
  const Vec raw = WithSpike(201, cplx(0.3, 0.4));
  s21->SetThroughData(Trace(f, raw));
  ds.NormalizeMeasurement();
  EXPECT_LT(MaxError(s21->ThroughData()->Sxy(), raw), 1e-15);
}

// CalS20 must find the set made for port 2 as a signal measurement.
TEST(Normalize, ALevelIsItsRawValueAndAPortCalibrationsSignal) {
  const std::vector<double> f = Grid(4);
  clsVNADataSet ds;
  const clsVNACalSet::Ptr s20 = ds.AddCalSet("P2-P0");
  s20->MeasurePort = 2;
  s20->MeasurementType = MT::Signal;
  ds.SetupCalSets();
  ASSERT_EQ(ds.CalS20(), s20);
  Listener l(ds);
  s20->SetCalSignal(Trace(f, Constant(4, 2)));
  s20->SetSignalData(Trace(f, Constant(4, cplx(0.5, 0.1))));
  // The standard raises one report and the measured level raises none. After normalizing, the
  // level equals its raw value exactly and NormState has ErrorTerms set.
  ASSERT_EQ(l.heard.size(), 1u);  // the standard; the level arrives silently
  EXPECT_EQ(l.heard[0].kind, MT::SignalCalibration);
  ds.NormalizeMeasurement();
  EXPECT_EQ(MaxError(s20->SignalData()->Sxy(), Constant(4, cplx(0.5, 0.1))), 0);
  EXPECT_TRUE(s20->SignalData()->NormState & VNANorm::ErrorTerms);
}

// Removing s12's through standard leaves the next measurement's Sxx empty. Neither normalization
// reports anything.
TEST(Normalize, AMissingStandardLeavesEveryResultAndSaysNothing) {
  TwoPortBench b(201, 0);
  b.Calibrate();
  b.Measure();
  b.ds.NormalizeMeasurement();
  const clsIQData::Ptr before = b.s11->ReturnData()->Sxx();
  b.Measure();
  const clsVNAData::Ptr fresh = b.s11->ReturnData();
  b.s12->SetCalThrough(nullptr);
  Listener l(b.ds);
  b.ds.NormalizeMeasurement();
  b.ds.NormalizeCalibration();
  EXPECT_FALSE(fresh->Sxx());
  EXPECT_TRUE(l.heard.empty());
}

// With only S11 and S21 the data set is no two-port measurement. S21 still matches the device
// within 1e-12, and TwoPortResult stays clear.
TEST(Normalize, OnePathWithoutAFullTwoPort) {
  // Only S11 and S21: no two-port correction, S21 from the one-path formula.
  const std::vector<double> f = Grid(101);
  const Terms e(f, 0, 0);
  const Device dev(f);
  clsVNADataSet ds;
  const clsVNACalSet::Ptr s11 = AddReflection(ds, 1);
  const clsVNACalSet::Ptr s21 = AddTransmission(ds, 2, 1);
  ds.SetupCalSets();
  FeedReflectionStandards(ds, e, f);
  s21->SetCalThrough(Trace(f, e.MeasureThrough(Constant(101, 1)).m21));
  ds.NormalizeCalibration();
  const Terms::Readings m = e.Measure(dev);
  s21->SetThroughData(Trace(f, m.m21));
  s11->SetReturnData(Trace(f, m.m11));
  ds.NormalizeMeasurement();
  EXPECT_FALSE(ds.TwoPortMeasurement());
  EXPECT_LT(MaxError(s21->ThroughData()->Sxy(), dev.s21), 1e-12);
  EXPECT_EQ(s21->ThroughData()->NormState & VNANorm::TwoPortResult, 0);
}

// A sink impedance on a reflection set and a level measurement both pass unnoticed: no report, and
// Zo stays empty.
TEST(Arrival, KindsARoleTakesNoNoticeOf) {
  const std::vector<double> f = Grid(4);
  clsVNADataSet ds;
  const clsVNACalSet::Ptr s11 = AddReflection(ds, 1);
  const clsVNACalSet::Ptr s10 = ds.AddCalSet("P1-P0");
  s10->MeasurePort = 1;
  s10->MeasurementType = MT::Signal;
  ds.SetupCalSets();
  Listener l(ds);
  const clsVNAData::Ptr sink = Trace(f, Constant(4, 0.5));
  s11->SetCalSinkImpedance(sink);
  s10->SetSignalData(Trace(f, Constant(4, 0.5)));
  EXPECT_TRUE(l.heard.empty());
  EXPECT_FALSE(sink->Zo());  // untouched
}

// The three reflection standards are reported as they arrive, all under S22. The transmission
// standards are reported only at NormalizeCalibration, in the order sink impedance, isolation,
// through.
TEST(Arrival, StandardsSolveTheirTermsAndAreAnnounced) {
  const std::vector<double> f = Grid(51);
  const Terms e(f, 1, 1);
  clsVNADataSet ds;
  const clsVNACalSet::Ptr s22 = AddReflection(ds, 2);
  const clsVNACalSet::Ptr s12 = AddTransmission(ds, 2, 1, MT::Isolation | MT::SinkImpedance);
  ds.SetupCalSets();
  Listener l(ds);
  FeedReflectionStandards(ds, e, f);
  EXPECT_EQ(s22->Calibration->CalibrationType & MT::OpenShortLoad, MT::OpenShortLoad);
  EXPECT_LT(MaxError(s22->Calibration->SS, e.esr), 1e-12);
  s12->SetCalThrough(Trace(f, Constant(51, 1)));
  s12->SetCalIsolation(Trace(f, Constant(51, 0)));
  s12->SetCalSinkImpedance(Trace(f, Constant(51, 0.2)));
  // Transmission standards are announced once the calibration is complete.
  ASSERT_EQ(l.heard.size(), 3u);
  for (const Heard& h : l.heard) EXPECT_EQ(h.name, "S22");
  ds.NormalizeCalibration();
  std::vector<int32_t> kinds;
  for (size_t k = 3; k < l.heard.size(); ++k) kinds.push_back(l.heard[k].kind);
  EXPECT_EQ(kinds, (std::vector<int32_t>{MT::SinkImpedance, MT::Isolation, MT::Through}));
  EXPECT_TRUE(s12->Calibration->CalibrationType & MT::SinkImpedance);
  EXPECT_TRUE(s12->CalSinkImpedance()->NormState & VNANorm::KitCorrected);
}

// RenormalizeAll raises eight reports: the first four share one kind, the other four another. The
// results stay within 1e-9 of the device.
TEST(Renormalize, OneSummaryPerSetAndTheSameResults) {
  TwoPortBench b(201);
  b.Calibrate();
  b.Measure();
  b.ds.NormalizeMeasurement();
  Listener l(b.ds);
  b.ds.RenormalizeAll();
  ASSERT_EQ(l.heard.size(), 8u);
  for (size_t k = 0; k < 8; ++k) EXPECT_EQ(l.heard[k].kind, k < 4 ? 0x28000FC : 0x1000003) << k;
  EXPECT_LT(MaxError(b.s11->ReturnData()->Sxx(), b.dev.s11), 1e-9);
  EXPECT_LT(MaxError(b.s12->ThroughData()->Sxy(), b.dev.s12), 1e-9);
  // A port calibration holds no renormalisation of its own.
  clsVNADataSet port;
  port.IsPortCal = true;
  AddReflection(port, 1);
  port.SetupCalSets();
  Listener pl(port);
  port.RenormalizeAll();
  EXPECT_TRUE(pl.heard.empty());
}

// A 150-point through measurement against a 201-point calibration leaves S21 uncorrected, with no
// Sxy, no ErrorTerms and no S21 report. The other three sets are reported and corrected without
// TwoPortResult.
TEST(LengthMismatch, TheSetStaysUncorrectedAndTheLogSaysWhy) {
  FakeHooks hooks;
  ScopedOptions options(true);
  TwoPortBench b(201, 0);
  b.Calibrate();
  const std::vector<double> shorter = Grid(150);
  b.Measure();
  const Terms::Readings m = Terms(shorter, 1, 0).Measure(Device(shorter));
  b.s21->SetThroughData(Trace(shorter, m.m21));
  Listener l(b.ds);
  b.ds.NormalizeMeasurement();
  EXPECT_FALSE(b.s21->ThroughData()->Sxy());
  EXPECT_FALSE(b.s21->ThroughData()->NormState & VNANorm::ErrorTerms);
  for (const Heard& h : l.heard) EXPECT_NE(h.name, "S21");
  EXPECT_EQ(l.heard.size(), 3u);
  // The others are corrected as far as they can be without the full two-port.
  EXPECT_TRUE(b.s11->ReturnData()->Sxx());
  EXPECT_FALSE(b.s11->ReturnData()->NormState & VNANorm::TwoPortResult);
  // The last debug line names S21 and both point counts.
  ASSERT_FALSE(hooks.debugLines.empty());
  const std::string& line = hooks.debugLines.back();
  EXPECT_NE(line.find("S21"), std::string::npos) << line;
  EXPECT_NE(line.find("150"), std::string::npos) << line;
  EXPECT_NE(line.find("201"), std::string::npos) << line;
}

}  // namespace
