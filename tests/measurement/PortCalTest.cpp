/*
 * Tests port calibration against a model instrument with known error terms. PortCal turns the
 * model's raw readings of ideal standards, a 420 ps adapter and the leakage into a
 * port-calibration data set and calls InitPortCal on it. Fitted interpolates that set onto the
 * sweep, TwoPortSetup attaches it to a measurement data set, and FeedData supplies a device's raw
 * readings. After NormalizeMeasurement the device must come back within 1e-9. The remaining tests
 * check InitPortCal on a small hand-built set and how arriving traces are port-normalised.
 */
#include <gtest/gtest.h>

#include "measurement/clsVNADataSet.h"
#include "tests/measurement/Model.h"

using namespace model;

namespace {

// The adapter delay of the port calibration; it equals the 420 that InitPortCal puts into
// PortDelayTimeps when none is given.
constexpr double kPortDelay = 420e-12;

// The instrument's own port calibration as the connection logic loads it: raw readings of
// ideal standards at the port planes, a through adapter of 420 ps stored with its leakage taken
// off (no calibration power), the leakage and the sink readings across the adapter.
struct PortCal {
  std::vector<double> f;
  // Built with matches scale 1 and the given leakage scale; the constructor then zeroes the load
  // matches.
  Terms e;
  // Shared pointer, so Fitted can hand out an interpolated copy while this set keeps the standards
  // as loaded.
  clsVNADataSet::Ptr cal = std::make_shared<clsVNADataSet>();

  // Order matters: sets are added, SetupCalSets runs, the standards are stored, and only then does
  // InitPortCal run.
  PortCal(int32_t points, double leakage) : f(Grid(points)), e(f, 1, leakage) {
    // The port-plane model is exact for an instrument without load match.
    e.elf = e.elr = Constant(f.size(), 0);
    const size_t n = f.size();
    cal->IsPortCal = true;
    const clsVNACalSet::Ptr p11 = AddReflection(*cal, 1);
    // Both transmission sets also take isolation and sink standards, which the reflection sets do
    // not collect.
    const clsVNACalSet::Ptr p12 = AddTransmission(*cal, 1, 2, MT::SinkImpedance | MT::Isolation);
    const clsVNACalSet::Ptr p21 = AddTransmission(*cal, 2, 1, MT::SinkImpedance | MT::Isolation);
    const clsVNACalSet::Ptr p22 = AddReflection(*cal, 2);
    cal->SetupCalSets();
    // One MeasureReflect call per standard serves both ports: m11 feeds the port 1 set and m22 the
    // port 2 set.
    const Terms::Readings o = e.MeasureReflect(Constant(n, 1)), s = e.MeasureReflect(Constant(n, -1)),
                          l = e.MeasureReflect(Constant(n, 0));
    p11->SetCalOpen(Trace(f, o.m11));
    p11->SetCalShort(Trace(f, s.m11));
    p11->SetCalLoad(Trace(f, l.m11));
    p22->SetCalOpen(Trace(f, o.m22));
    p22->SetCalShort(Trace(f, s.m22));
    p22->SetCalLoad(Trace(f, l.m22));
    Vec adapter;
    // A lossless adapter of unit magnitude, so its reading differs from a flush through only in
    // phase.
    for (double fk : f) adapter.push_back(Delay(fk, kPortDelay));
    const Terms::Readings t = e.MeasureThrough(adapter);
    // An all-zero two-port leaves only the leakage, since ds = 0 and df = dr = 1, so m21 = exf and
    // m12 = exr.
    const Terms::Readings iso = e.Measure(Constant(n, 0), Constant(n, 0), Constant(n, 0), Constant(n, 0));
    Vec t21, t12;
    // The stored throughs have the leakage subtracted; with no calibration power InitPortCal adds
    // it back, as the InitPortCal tests show.
    for (size_t k = 0; k < n; ++k) {
      t21.push_back(t.m21[k] - iso.m21[k]);
      t12.push_back(t.m12[k] - iso.m12[k]);
    }
    p21->SetCalThrough(Trace(f, t21));
    p21->SetCalIsolation(Trace(f, iso.m21));
    // The sink standard is the reflection at the receiving port across the adapter: m22 for the
    // port 2 set here and m11 for the port 1 set below.
    p21->SetCalSinkImpedance(Trace(f, t.m22));
    p12->SetCalThrough(Trace(f, t12));
    p12->SetCalIsolation(Trace(f, iso.m12));
    p12->SetCalSinkImpedance(Trace(f, t.m11));
    // Runs last, after every standard of both ports has been stored.
    cal->InitPortCal();
  }
  // The copy a measurement attaches, fitted to its sweep.
  clsVNADataSet::Ptr Fitted() const {
    // Uses the sweep's own endpoints with f.size() - 1 as the third argument; the tests compare
    // its result with the model on the grid f.
    return cal->GetInterpolation(f.front(), f.back(), static_cast<double>(f.size() - 1));
  }
};

// useCalibration decides whether a two-port calibration is applied on top of the port calibration;
// PortCalibrationData is assigned before SetupCalSets runs.
clsVNADataSet::Ptr TwoPortSetup(const clsVNADataSet::Ptr& portCal, bool useCalibration) {
  auto ds = std::make_shared<clsVNADataSet>();
  AddReflection(*ds, 1);
  AddReflection(*ds, 2);
  AddTransmission(*ds, 2, 1, MT::SinkImpedance);
  AddTransmission(*ds, 1, 2, MT::SinkImpedance);
  ds->SetUseCalibration(useCalibration);
  ds->PortCalibrationData = portCal;
  ds->SetupCalSets();
  return ds;
}

// Needs the four sets that TwoPortSetup creates; the CalS11 to CalS12 accessors are dereferenced
// without a check.
void FeedData(clsVNADataSet& ds, const Terms& e, const Device& dev, const std::vector<double>& f) {
  const Terms::Readings m = e.Measure(dev);
  ds.CalS11()->SetReturnData(Trace(f, m.m11));
  ds.CalS22()->SetReturnData(Trace(f, m.m22));
  ds.CalS21()->SetThroughData(Trace(f, m.m21));
  ds.CalS12()->SetThroughData(Trace(f, m.m12));
}

// With leakage 1 and no two-port calibration, port correction alone must recover all four device
// parameters.
TEST(PortCalibration, PortPlaneValuesAreTheDevice) {
  PortCal pc(2001, 1);
  const Device dev(pc.f);
  const clsVNADataSet::Ptr ds = TwoPortSetup(pc.Fitted(), false);
  ASSERT_TRUE(ds->PortCalibrationData);
  // The default delay set by InitPortCal has to survive the interpolation in Fitted.
  EXPECT_EQ(ds->PortCalibrationData->PortDelayTimeps, 420);
  FeedData(*ds, pc.e, dev, pc.f);
  ds->NormalizeMeasurement();
  EXPECT_LT(MaxError(ds->CalS11()->ReturnData()->Sxx(), dev.s11), 1e-9);
  EXPECT_LT(MaxError(ds->CalS22()->ReturnData()->Sxx(), dev.s22), 1e-9);
  EXPECT_LT(MaxError(ds->CalS21()->ThroughData()->Sxy(), dev.s21), 1e-9);
  EXPECT_LT(MaxError(ds->CalS12()->ThroughData()->Sxy(), dev.s12), 1e-9);
  // Both flags must be set; the mask test fails if either one is missing.
  const int32_t both = VNANorm::Port | VNANorm::TwoPortRaw;
  EXPECT_EQ(ds->CalS21()->ThroughData()->NormState & both, both);
}

TEST(PortCalibration, UnderATwoPortCalibrationTheDeviceComesBack) {
  // Ideal standards at the port planes on top of the port calibration; the de-embedded leakage
  // of the port calibration's model needs an instrument without leakage to be exact.
  PortCal pc(2001, 0);
  // Device and standards are read through the same port-plane model pc.e, so the two-port
  // correction sees the port-corrected standards.
  const Device dev(pc.f);
  const size_t n = pc.f.size();
  const clsVNADataSet::Ptr ds = TwoPortSetup(pc.Fitted(), true);
  const Terms::Readings o = pc.e.MeasureReflect(Constant(n, 1)), s = pc.e.MeasureReflect(Constant(n, -1)),
                        l = pc.e.MeasureReflect(Constant(n, 0)), t = pc.e.MeasureThrough(Constant(n, 1));
  ds->CalS11()->SetCalOpen(Trace(pc.f, o.m11));
  ds->CalS11()->SetCalShort(Trace(pc.f, s.m11));
  ds->CalS11()->SetCalLoad(Trace(pc.f, l.m11));
  ds->CalS22()->SetCalOpen(Trace(pc.f, o.m22));
  ds->CalS22()->SetCalShort(Trace(pc.f, s.m22));
  ds->CalS22()->SetCalLoad(Trace(pc.f, l.m22));
  // A flush through of 1 is used here, unlike the 420 ps adapter inside the port calibration.
  ds->CalS21()->SetCalThrough(Trace(pc.f, t.m21));
  ds->CalS12()->SetCalThrough(Trace(pc.f, t.m12));
  ds->CalS12()->SetCalSinkImpedance(Trace(pc.f, t.m11));
  ds->CalS21()->SetCalSinkImpedance(Trace(pc.f, t.m22));
  // The calibration is normalised before any device data arrives.
  ds->NormalizeCalibration();
  FeedData(*ds, pc.e, dev, pc.f);
  // Port correction and then two-port correction have to cancel the model exactly.
  ds->NormalizeMeasurement();
  EXPECT_LT(MaxError(ds->CalS11()->ReturnData()->Sxx(), dev.s11), 1e-9);
  EXPECT_LT(MaxError(ds->CalS22()->ReturnData()->Sxx(), dev.s22), 1e-9);
  EXPECT_LT(MaxError(ds->CalS21()->ThroughData()->Sxy(), dev.s21), 1e-9);
  EXPECT_LT(MaxError(ds->CalS12()->ThroughData()->Sxy(), dev.s12), 1e-9);
}

// ---------------------------------------------------------------- InitPortCal

clsVNADataSet::Ptr SmallPortCal(const std::vector<double>& f, cplx through, cplx isolation) {
  // Holds only the two transmission sets, with the same through and isolation at every point;
  // InitPortCal is left to the caller so that tests can set the delay or power first.
  auto cal = std::make_shared<clsVNADataSet>();
  cal->IsPortCal = true;
  const size_t n = f.size();
  for (const clsVNACalSet::Ptr& s : {AddTransmission(*cal, 1, 2, MT::Isolation), AddTransmission(*cal, 2, 1, MT::Isolation)}) {
    s->SetCalThrough(Trace(f, Constant(n, through)));
    s->SetCalIsolation(Trace(f, Constant(n, isolation)));
  }
  cal->SetupCalSets();
  return cal;
}

// The defaults are 420 ps and a power of -10000, and the leakage goes back in: (0.5, 0.25) +
// (0.01, -0.02) = (0.51, 0.23).
TEST(InitPortCal, DefaultsAndTheLeakageBackInTheThroughs) {
  const std::vector<double> f = Grid(5);
  const clsVNADataSet::Ptr cal = SmallPortCal(f, cplx(0.5, 0.25), cplx(0.01, -0.02));
  cal->InitPortCal();
  EXPECT_EQ(cal->PortDelayTimeps, 420);
  EXPECT_EQ(cal->PortCalibrationPower, -10000);
  for (const clsVNACalSet::Ptr& s : {cal->CalS12(), cal->CalS21()})
    EXPECT_LT(MaxError(s->CalThrough()->RIQData(), Constant(f.size(), cplx(0.51, 0.23))), 1e-15) << s->Key;
}

// With a power already given, the through stays at 0.5 and the isolation of 0.01 is not added.
TEST(InitPortCal, GivenDelayAndPowerStay) {
  const std::vector<double> f = Grid(5);
  const clsVNADataSet::Ptr cal = SmallPortCal(f, cplx(0.5, 0), cplx(0.01, 0));
  cal->PortDelayTimeps = 100;
  cal->PortCalibrationPower = -20;
  cal->InitPortCal();
  EXPECT_EQ(cal->PortDelayTimeps, 100);
  EXPECT_EQ(cal->PortCalibrationPower, -20);
  EXPECT_LT(MaxError(cal->CalS21()->CalThrough()->RIQData(), Constant(f.size(), 0.5)), 1e-15);
}

// A stored through of 1 at power -10 de-embeds to the 420 ps delay undone, a phase of +2π f · 420
// ps; at 1 MHz that is about 2.64e-3 rad.
TEST(InitPortCal, AThroughOfOneDeembedsToTheDelayRemoved) {
  const std::vector<double> f = Grid(11);
  const clsVNADataSet::Ptr cal = SmallPortCal(f, 1, 0);
  cal->PortCalibrationPower = -10;  // the throughs as stored
  cal->InitPortCal();
  Vec want;
  for (double fk : f) want.push_back(std::polar(1.0, kTwoPi * fk * 420e-12));
  ASSERT_TRUE(cal->CalS21()->CalThroughDeemb);
  EXPECT_LT(MaxError(cal->CalS21()->CalThroughDeemb->RIQData(), want), 1e-12);
  // The standard itself is left as it was.
  EXPECT_LT(MaxError(cal->CalS21()->CalThrough()->RIQData(), Constant(f.size(), 1)), 1e-15);
}

// With IsPortCal false, InitPortCal leaves the delay at 0 and builds no de-embedded through.
TEST(InitPortCal, NothingOnAMeasurementDataSet) {
  const std::vector<double> f = Grid(5);
  const clsVNADataSet::Ptr cal = SmallPortCal(f, 1, 0.5);
  cal->IsPortCal = false;
  cal->InitPortCal();
  EXPECT_EQ(cal->PortDelayTimeps, 0);
  EXPECT_FALSE(cal->CalS21()->CalThroughDeemb);
}

// ---------------------------------------------------------------- port normalisation of arrivals

TEST(PortNormalization, ATraceAlreadyPortCorrectedIsLeftAlone) {
  // A trace that already carries the Port flag must keep its data exactly and get no NIQData; a
  // fresh trace gets the flag and keeps its raw values in NIQData.
  PortCal pc(201, 1);
  const clsVNADataSet::Ptr ds = TwoPortSetup(pc.Fitted(), false);
  const clsVNAData::Ptr marked = Trace(pc.f, Constant(pc.f.size(), cplx(0.3, 0.1)));
  marked->NormState = VNANorm::Port;
  ds->CalS11()->SetReturnData(marked);
  EXPECT_EQ(MaxError(marked->RIQData(), Constant(pc.f.size(), cplx(0.3, 0.1))), 0);
  EXPECT_FALSE(marked->NIQData());
  const clsVNAData::Ptr fresh = Trace(pc.f, Constant(pc.f.size(), cplx(0.3, 0.1)));
  ds->CalS11()->SetReturnData(fresh);
  EXPECT_TRUE(fresh->NormState & VNANorm::Port);
  ASSERT_TRUE(fresh->NIQData());  // the raw reflection kept
  EXPECT_LT(MaxError(fresh->NIQData(), Constant(pc.f.size(), cplx(0.3, 0.1))), 1e-15);
}

// With port calibration switched off, the raw readings stay bit-identical and neither the Port nor
// the TwoPortRaw flag is set.
TEST(PortNormalization, SwitchedOffChangesNothing) {
  PortCal pc(201, 1);
  const Device dev(pc.f);
  const clsVNADataSet::Ptr ds = TwoPortSetup(pc.Fitted(), false);
  ds->SetUsePortCalibration(false);
  const Terms::Readings m = pc.e.Measure(dev);
  FeedData(*ds, pc.e, dev, pc.f);
  ds->NormalizeMeasurement();
  EXPECT_EQ(MaxError(ds->CalS11()->ReturnData()->RIQData(), m.m11), 0);
  EXPECT_EQ(MaxError(ds->CalS21()->ThroughData()->RIQData(), m.m21), 0);
  for (const clsVNACalSet::Ptr& s : {ds->CalS11(), ds->CalS22()})
    EXPECT_EQ(s->ReturnData()->NormState & (VNANorm::Port | VNANorm::TwoPortRaw), 0);
}

// A port calibration with a through but no isolation sets the Port flag on the arriving
// transmission and leaves its values unchanged.
TEST(PortNormalization, WithoutIsolationTheRawTransmissionIsOnlyMarked) {
  const std::vector<double> f = Grid(5);
  auto cal = std::make_shared<clsVNADataSet>();
  cal->IsPortCal = true;
  AddTransmission(*cal, 2, 1)->SetCalThrough(Trace(f, Constant(f.size(), 0.5)));
  cal->SetupCalSets();
  clsVNADataSet ds;
  const clsVNACalSet::Ptr s21 = AddTransmission(ds, 2, 1);
  ds.SetUseCalibration(false);
  ds.PortCalibrationData = cal;
  ds.SetupCalSets();
  const clsVNAData::Ptr d = Trace(f, Constant(f.size(), cplx(0.2, 0.1)));
  s21->SetThroughData(d);
  EXPECT_TRUE(d->NormState & VNANorm::Port);
  EXPECT_EQ(MaxError(d->RIQData(), Constant(f.size(), cplx(0.2, 0.1))), 0);
}

// With a port calibration that has no sets at all, storing an open neither notifies
// DataChannelAction nor sets the Port flag.
TEST(PortNormalization, APortCalibrationWithoutTheSetEndsTheArrivalSilently) {
  const std::vector<double> f = Grid(5);
  auto cal = std::make_shared<clsVNADataSet>();
  cal->IsPortCal = true;
  clsVNADataSet ds;
  const clsVNACalSet::Ptr s11 = AddReflection(ds, 1);
  ds.PortCalibrationData = cal;
  ds.SetupCalSets();
  int said = 0;
  // sub is held until the end of the test, so the counter sees every notification during
  // SetCalOpen.
  auto sub = ds.DataChannelAction.Subscribe([&](const std::string&, int32_t, const std::any&) { ++said; });
  const clsVNAData::Ptr open = Trace(f, Constant(f.size(), 1));
  s11->SetCalOpen(open);
  EXPECT_EQ(said, 0);
  EXPECT_FALSE(open->NormState & VNANorm::Port);
}

}  // namespace
