/*
 * Checks how the data set corrects measurements in two ways. In the round trips, a model device is
 * measured through model error terms: the standards are fed first, then NormalizeCalibration
 * derives the terms, then the raw data are set and NormalizeMeasurement must give the device back
 * within 1e-9. In the pinned tests, constant terms and inputs are written straight into the sets.
 * Normalize2Port's output is then compared with closed forms worked out in Pinned from the same
 * constants, including its refusals and its use of given traces.
 */
#include <gtest/gtest.h>

#include "measurement/clsVNADataSet.h"
#include "tests/measurement/Model.h"

using namespace model;

namespace {

constexpr int32_t kPoints = 10001;

// ---------------------------------------------------------------- round trips through the model

TEST(RoundTrip, OnePortReflection) {
  const std::vector<double> f = Grid(kPoints);
  const Terms e(f, 1, 0);
  const Device dev(f);
  clsVNADataSet ds;
  const clsVNACalSet::Ptr s11 = AddReflection(ds, 1);
  ds.SetupCalSets();
  ASSERT_EQ(ds.CalS11(), s11);
  std::vector<std::pair<std::string, int32_t>> said;
  // Actions other than 6 are stored negated, so a positive entry can only be an action-6 event
  // carrying that integer parameter.
  auto sub = ds.DataChannelAction.Subscribe([&](const std::string& name, int32_t action, const std::any& param) {
    said.emplace_back(name, action == 6 ? std::any_cast<int32_t>(param) : -action);
  });
  // The open, short and load readings must be in place before NormalizeCalibration, which derives
  // the error terms from them.
  FeedReflectionStandards(ds, e, f);
  ds.NormalizeCalibration();
  const Vec zero = Constant(f.size(), 0);
  // The device is measured with zero transmission and zero S22, so only its S11 reaches the port-1
  // reading m11.
  s11->SetReturnData(Trace(f, e.Measure(dev.s11, zero, zero, zero).m11));
  ds.NormalizeMeasurement();
  EXPECT_LT(MaxError(s11->ReturnData()->Sxx(), dev.s11), 1e-9);
  // The ErrorTerms bit in NormState marks the data as corrected with the derived terms.
  EXPECT_EQ(s11->ReturnData()->NormState & VNANorm::ErrorTerms, VNANorm::ErrorTerms);
  // Each standard as it arrives, nothing for the data until it is corrected.
  using Said = std::vector<std::pair<std::string, int32_t>>;
  EXPECT_EQ(said, (Said{{"S11", 16}, {"S11", 32}, {"S11", 64}, {"S11", 1}}));
}

TEST(RoundTrip, OnePathTransmissionWithIsolation) {
  // The one-path form corrects leakage and tracking, not the port matches: terms without them.
  const std::vector<double> f = Grid(kPoints);
  const Terms e(f, 0, 1);
  const Device dev(f);
  const size_t n = f.size();
  clsVNADataSet ds;
  const clsVNACalSet::Ptr s11 = AddReflection(ds, 1);
  // The S21 set also asks for an isolation standard, whose reading supplies the leakage that is
  // taken off.
  const clsVNACalSet::Ptr s21 = AddTransmission(ds, 2, 1, MT::Isolation);
  ds.SetupCalSets();
  // A reflection on port 1 and one transmission path are not enough for the two-port form.
  EXPECT_FALSE(ds.TwoPortMeasurement());
  FeedReflectionStandards(ds, e, f);
  // The through standard is read as unit transmission and isolation as an all-zero device, so the
  // first gives tracking and the second gives leakage alone.
  s21->SetCalThrough(Trace(f, e.MeasureThrough(Constant(n, 1)).m21));
  s21->SetCalIsolation(Trace(f, e.Measure(Constant(n, 0), Constant(n, 0), Constant(n, 0), Constant(n, 0)).m21));
  ds.NormalizeCalibration();
  const Terms::Readings m = e.Measure(dev);
  s11->SetReturnData(Trace(f, m.m11));
  s21->SetThroughData(Trace(f, m.m21));
  ds.NormalizeMeasurement();
  EXPECT_LT(MaxError(s21->ThroughData()->Sxy(), dev.s21), 1e-9);
  EXPECT_LT(MaxError(s11->ReturnData()->Sxx(), dev.s11), 1e-9);
  // One-path correction leaves the TwoPortResult bit clear.
  EXPECT_FALSE(s21->ThroughData()->NormState & VNANorm::TwoPortResult);
}

TEST(RoundTrip, FullTwoPortWithDelayedKitThrough) {
  TwoPortBench b(kPoints);
  ASSERT_TRUE(b.ds.TwoPortMeasurement());
  b.Calibrate();
  b.Measure();
  b.ds.NormalizeMeasurement();
  EXPECT_LT(MaxError(b.s11->ReturnData()->Sxx(), b.dev.s11), 1e-9);
  EXPECT_LT(MaxError(b.s22->ReturnData()->Sxx(), b.dev.s22), 1e-9);
  EXPECT_LT(MaxError(b.s21->ThroughData()->Sxy(), b.dev.s21), 1e-9);
  EXPECT_LT(MaxError(b.s12->ThroughData()->Sxy(), b.dev.s12), 1e-9);
  // With all four sets calibrated, both reflections carry the full two-port result.
  for (const clsVNACalSet::Ptr& s : {b.s11, b.s22})
    EXPECT_EQ(s->ReturnData()->NormState & VNANorm::TwoPortResult, VNANorm::TwoPortResult);
  // The sink term is port 2's load match, once the through's response is taken off twice.
  EXPECT_LT(MaxError(b.s12->Calibration->SS, b.e.elf), 1e-9);
  EXPECT_LT(MaxError(b.s21->Calibration->SS, b.e.elr), 1e-9);
}

TEST(RoundTrip, DisableTwoPortLeavesTheOnePortResults) {
  TwoPortBench b(201);
  // Switching two-port off before calibrating keeps the one-path and one-port results as the final
  // ones.
  b.ds.SetDisableTwoPort(true);
  b.Calibrate();
  b.Measure();
  b.ds.NormalizeMeasurement();
  EXPECT_FALSE(b.s21->ThroughData()->NormState & VNANorm::TwoPortResult);
  // The mismatch of the ports stays in the one-port result.
  EXPECT_GT(MaxError(b.s11->ReturnData()->Sxx(), b.dev.s11), 1e-3);
}

// ---------------------------------------------------------------- pinned values

// Four sets with constant terms chosen here, and data written straight into the traces.
struct Pinned {
  // Eight points are enough, because every term and input is the same at each point.
  static constexpr size_t n = 8;
  clsVNADataSet ds;
  clsVNACalSet::Ptr s11, s22, s21, s12;
  // Per port: the one-port terms a, b, c and the source match sm. The x terms are the sink terms
  // of the transmission sets, and the m values are the raw inputs.
  cplx a1{0.05, 0.01}, b1{-0.1, 0.04}, c1{1.2, -0.3}, sm1{0.08, -0.05};
  cplx a2{-0.03, 0.02}, b2{0.07, 0.05}, c2{0.9, 0.2}, sm2{-0.06, 0.04};
  cplx x12{0.11, 0.03}, x21{-0.04, 0.09};
  cplx m11{0.4, -0.2}, m22{-0.3, 0.1}, m21{0.6, 0.35}, m12{0.5, -0.4};

  // Unit readings for every standard make each set look measured; Apply then overwrites the terms
  // and inputs with the chosen constants.
  Pinned() {
    const std::vector<double> f = Grid(n);
    s11 = AddReflection(ds, 1);
    s22 = AddReflection(ds, 2);
    s21 = AddTransmission(ds, 2, 1, MT::SinkImpedance);
    s12 = AddTransmission(ds, 1, 2, MT::SinkImpedance);
    ds.SetupCalSets();
    const Vec one = Constant(n, 1);
    for (const clsVNACalSet::Ptr& s : {s11, s22}) {
      s->SetCalOpen(Trace(f, one));
      s->SetCalShort(Trace(f, one));
      s->SetCalLoad(Trace(f, one));
    }
    for (const clsVNACalSet::Ptr& s : {s21, s12}) {
      s->SetCalThrough(Trace(f, one));
      s->SetCalSinkImpedance(Trace(f, one));
    }
    s11->SetReturnData(Trace(f, one));
    s22->SetReturnData(Trace(f, one));
    s21->SetThroughData(Trace(f, one));
    s12->SetThroughData(Trace(f, one));
    Apply();
  }
  // Writes the chosen terms and inputs into the sets and traces.
  void Apply() {
    auto c = [](cplx v) { return ToIQ(Constant(n, v)); };
    auto terms = [&](clsVNACalSet& s, cplx a, cplx b, cplx cc, cplx sm) {
      s.Calibration->Ba = c(a);
      s.Calibration->Bb = c(b);
      s.Calibration->Bc = c(cc);
      s.Calibration->SS = c(sm);
      // Setting OpenShortLoad in CalibrationType makes the set count as calibrated with the terms
      // written here.
      s.Calibration->CalibrationType |= MT::OpenShortLoad;
    };
    terms(*s11, a1, b1, c1, sm1);
    terms(*s22, a2, b2, c2, sm2);
    s12->Calibration->SS = c(x12);
    s21->Calibration->SS = c(x21);
    // Raw reflection goes in through SetRIQData, while the transmission values are written as the
    // already one-path-corrected Sxy.
    s11->ReturnData()->SetRIQData(c(m11));
    s22->ReturnData()->SetRIQData(c(m22));
    s21->ThroughData()->SetSxy(c(m21));
    s12->ThroughData()->SetSxy(c(m12));
  }
  // D1 is the one-port corrected reflection from the chosen terms: (c1²·m11 − a1·c1)/(c1 − a1·b1);
  // D2 is the same for port 2.
  cplx D1() const { return (c1 * c1 * m11 - a1 * c1) / (c1 - a1 * b1); }
  cplx D2() const { return (c2 * c2 * m22 - a2 * c2) / (c2 - a2 * b2); }
  // T21 is the transmission with the source-to-sink mismatch removed, m21/(1 − sm1·x12); T12 is
  // the reverse.
  cplx T21() const { return m21 / (1.0 - sm1 * x12); }
  cplx T12() const { return m12 / (1.0 - sm2 * x21); }
  // N is the common denominator of the two-port solution: the product of both match factors less
  // the loop through both transmissions.
  cplx N() const { return (sm1 * D1() + 1.0) * (sm2 * D2() + 1.0) - x12 * x21 * T12() * T21(); }
  static cplx At(const clsIQData::Ptr& p, int32_t k = 0) { return cplx(p->Value(k).IVal, p->Value(k).QVal); }
  cplx R11() const { return At(s11->ReturnData()->Sxx()); }
  cplx R22() const { return At(s22->ReturnData()->Sxx()); }
  cplx R21() const { return At(s21->ThroughData()->Sxy()); }
  cplx R12() const { return At(s12->ThroughData()->Sxy()); }
};

void ExpectNear(cplx got, cplx want, const char* what) {
  EXPECT_NEAR(got.real(), want.real(), 1e-12) << what;
  EXPECT_NEAR(got.imag(), want.imag(), 1e-12) << what;
}

TEST(Normalize2Port, NoTransmissionLeavesTheMatchedReflections) {
  Pinned p;
  // With zero transmission the loop term in N vanishes, so each reflection is only D/(sm·D + 1).
  p.m21 = p.m12 = 0;
  p.Apply();
  ASSERT_TRUE(p.ds.Normalize2Port(false));
  ExpectNear(p.R11(), p.D1() / (p.sm1 * p.D1() + 1.0), "S11");
  ExpectNear(p.R22(), p.D2() / (p.sm2 * p.D2() + 1.0), "S22");
  ExpectNear(p.R21(), 0, "S21");
  ExpectNear(p.R12(), 0, "S12");
}

TEST(Normalize2Port, NoMatchesGiveTheOnePortAndOnePathValues) {
  Pinned p;
  // With every match zero, N = 1, T21 = m21 and T12 = m12, so the outputs equal the one-port and
  // one-path values.
  p.sm1 = p.sm2 = p.x12 = p.x21 = 0;
  p.Apply();
  ASSERT_TRUE(p.ds.Normalize2Port(false));
  ExpectNear(p.R11(), p.D1(), "S11");
  ExpectNear(p.R22(), p.D2(), "S22");
  ExpectNear(p.R21(), p.m21, "S21");
  ExpectNear(p.R12(), p.m12, "S12");
}

TEST(Normalize2Port, SinkEqualToTheFarSourceMatchLeavesTrackingOverN) {
  // With X12 = s2 and X21 = s1 the far-end terms cancel: S21 = T21/N, S12 = T12/N.
  Pinned p;
  p.x12 = p.sm2;
  p.x21 = p.sm1;
  p.Apply();
  ASSERT_TRUE(p.ds.Normalize2Port(false));
  ExpectNear(p.R21(), p.T21() / p.N(), "S21");
  ExpectNear(p.R12(), p.T12() / p.N(), "S12");
  ExpectNear(p.R11(), (p.D1() * (p.D2() * p.sm2 + 1.0) - p.T12() * p.T21() * p.x12) / p.N(), "S11");
}

TEST(Normalize2Port, SecondCallWritesNothingAndSucceeds) {
  Pinned p;
  // The first call sets TwoPortResult, and the later call must neither replace any array nor fail.
  ASSERT_TRUE(p.ds.Normalize2Port(false));
  const clsIQData::Ptr first11 = p.s11->ReturnData()->Sxx(), first21 = p.s21->ThroughData()->Sxy();
  p.m11 = cplx(0.9, 0.9);
  // New raw data after the first call must not be picked up: the Sxx pointer stays the same
  // object.
  p.s11->ReturnData()->SetRIQData(ToIQ(Constant(Pinned::n, p.m11)));
  EXPECT_TRUE(p.ds.Normalize2Port(false));
  EXPECT_EQ(p.s11->ReturnData()->Sxx(), first11);
  EXPECT_EQ(p.s21->ThroughData()->Sxy(), first21);
}

TEST(Normalize2Port, RefusesWithoutWriting) {
  struct Case {
    const char* name;
    void (*spoil)(Pinned&);
  };
  // Each case breaks one precondition, such as a length mismatch of a single point; all of them
  // must make the call return false.
  const Case cases[] = {
      {"a term one point short", [](Pinned& p) { p.s22->Calibration->Bb->SetSizePreserve(Pinned::n - 1); }},
      {"a sink term one point short", [](Pinned& p) { p.s21->Calibration->SS->SetSizePreserve(Pinned::n - 1); }},
      {"data one point short", [](Pinned& p) { p.s12->ThroughData()->Sxy()->SetSizePreserve(Pinned::n - 1); }},
      {"two-port switched off", [](Pinned& p) { p.ds.SetDisableTwoPort(true); }},
      {"no calibration used", [](Pinned& p) { p.ds.SetUseCalibration(false); }},
      {"a transmission set without sink standard", [](Pinned& p) { p.s12->SetCalSinkImpedance(nullptr); }},
      {"no one-path result", [](Pinned& p) { p.s21->ThroughData()->SetNIQData(nullptr); }},
  };
  for (const Case& c : cases) {
    Pinned p;
    c.spoil(p);
    // The pointer is taken before the call, so any array written by a refused call would show as a
    // different object.
    const clsIQData::Ptr before = p.s11->ReturnData()->Sxx();
    EXPECT_FALSE(p.ds.Normalize2Port(false)) << c.name;
    EXPECT_EQ(p.s11->ReturnData()->Sxx(), before) << c.name;
    EXPECT_EQ(p.s11->ReturnData()->NormState & VNANorm::TwoPortResult, 0) << c.name;
  }
}

TEST(Normalize2Port, GivenTracesAreCorrectedInsteadOfTheSetsOwn) {
  Pinned p;
  const std::vector<double> f = Grid(Pinned::n);
  // The forward and backward reflection traces and the two transmission traces are given
  // explicitly instead of the sets' own data.
  clsVNAData::Ptr sf = Trace(f, Constant(Pinned::n, p.m11)), sb = Trace(f, Constant(Pinned::n, p.m22));
  clsVNAData::Ptr tf = Trace(f, Constant(Pinned::n, 0)), tb = Trace(f, Constant(Pinned::n, 0));
  tf->SetSxy(ToIQ(Constant(Pinned::n, p.m21)));
  tb->SetSxy(ToIQ(Constant(Pinned::n, p.m12)));
  ASSERT_TRUE(p.ds.Normalize2Port(sf, sb, tf, tb, false));
  // The results go into the given traces, so the set's own Sxx is still empty.
  EXPECT_FALSE(p.s11->ReturnData()->Sxx());
  // This is the general S21 form: T21·(1 − D2·(x12 − sm2))/N, which reduces to T21/N when x12
  // equals sm2.
  const cplx want = p.T21() * (1.0 - p.D2() * (p.x12 - p.sm2)) / p.N();
  ExpectNear(Pinned::At(tf->Sxy()), want, "S21");
  // Absent arguments are the sets' own data, written back.
  clsVNAData::Ptr none1, none2, none3, none4;
  // Null arguments are filled with the sets' own data, so the caller gets back the traces that
  // were corrected.
  ASSERT_TRUE(p.ds.Normalize2Port(none1, none2, none3, none4, false));
  EXPECT_EQ(none1, p.s11->ReturnData());
  EXPECT_EQ(none4, p.s12->ThroughData());
}

}  // namespace
