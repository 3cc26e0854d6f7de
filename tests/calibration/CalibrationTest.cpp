// Error-term calibration: solving the one-port and transmission terms from synthetic standards
// (ideal and from a kit with offsets), correcting, the kit rewrite of the standards, copies and
// resampling of the terms.
#include <gtest/gtest.h>

#include <string>

#include "calibration/clsVNACalibration.h"
#include "tests/calibration/Synthetic.h"
#include "tests/calibration/TaggedText.h"

namespace {

using namespace synthetic;

// The dense grid the one-port and transmission tests solve over, so the 1e-9 and 1e-12 bounds must
// hold at 10001 points, not at a few.
constexpr int32_t kPoints = 10001;

// Builds a kit element that carries only a name and an element type. OffsetKit uses types 1 to 4
// for open, short, load and through, and every other field keeps its default until it is set.
clsVNACalElement::Ptr Standard(const char* name, int32_t type) {
  auto e = std::make_shared<clsVNACalElement>();
  e->Name = name;
  e->ElementType = type;
  return e;
}

// A kit whose standards are far from ideal: offset delays, a fringing open, an inductive short,
// an off-nominal load and a delayed through; resampled onto the measurement's grid as a
// measurement set-up does.
clsVNACalKit::Ptr OffsetKit(const std::vector<double>& f) {
  // The kit is a local: only the resampled copy that GetInterpolation returns leaves the function.
  clsVNACalKit kit;
  auto open = Standard("Open", 1);
  open->DelayPs = 28;
  open->Term0 = 45;
  open->Term1 = -400;
  open->Term2 = 30;
  auto short_ = Standard("Short", 2);
  short_->DelayPs = 31;
  short_->Term0 = 8;
  short_->Term1 = 120;
  auto load = Standard("Load", 3);
  load->Zr = 51.5;
  load->Zi = 2.5;
  load->DelayPs = 5;
  auto through = Standard("Through", 4);
  through->DelayPs = 45;
  kit.AddElement(open, "Open");
  kit.AddElement(short_, "Short");
  kit.AddElement(load, "Load");
  kit.AddElement(through, "Through");
  // The last argument counts steps. So f.size() - 1 steps from f.front() to f.back() give one
  // point per grid point, for example 10001 for kPoints, which the offset test checks with
  // ASSERT_EQ.
  return kit.GetInterpolation(f.front(), f.back(), static_cast<int32_t>(f.size()) - 1);
}

// Assumes the kit holds an element under key with resampled Data, and returns that data as a
// complex vector to serve as the actual value of the standard.
Vec KitResponse(const clsVNACalKit& kit, const char* key) { return FromIQ(*kit.Element(key)->Data); }

// Each test gets a fresh grid, a synthetic set of error terms on it and a device response. Measure
// passes actual values through those terms to make raw readings.
class OnePort : public ::testing::Test {
 protected:
  std::vector<double> f = Grid(kPoints);
  ErrorTerms terms{f};
  Vec device = Device(f);
};

TEST_F(OnePort, IdealStandardsGiveTheDeviceBack) {
  clsVNACalibration cal;
  const size_t n = f.size();
  // Raw readings of ideal standards, seen through the terms: 1 for open, -1 for short and 0 for
  // load.
  auto open = Trace(f, terms.Measure(Constant(n, 1))), short_ = Trace(f, terms.Measure(Constant(n, -1))),
       load = Trace(f, terms.Measure(Constant(n, 0)));
  // Solves the one-port terms at Zo = 50 + 0j. The solve sets the type to 0x70 and keeps the grid
  // in FData and the Zo.
  cal.CalibrateSxx(clsIQ(50, 0), open.get(), short_.get(), load.get());
  EXPECT_EQ(cal.CalibrationType, 0x70);
  EXPECT_EQ(cal.FData, f);
  ASSERT_TRUE(cal.Zo);
  EXPECT_EQ(cal.Zo->IVal, 50);

  auto dut = Trace(f, terms.Measure(device));
  // Kept to show that Normalize writes its result into Sxx and leaves the raw reading object in
  // place.
  const clsIQData::Ptr raw = dut->RIQData();
  cal.Normalize(dut.get(), 1);
  ASSERT_TRUE(dut->Sxx());
  EXPECT_LT(MaxError(FromIQ(*dut->Sxx()), device), 1e-9);
  EXPECT_EQ(dut->RIQData(), raw);
  ASSERT_TRUE(dut->Zo());
  EXPECT_EQ(dut->Zo()->IVal, 50);
  // The device was never rewritten by a kit, so NormState stays 0, unlike the standards in the
  // next test.
  EXPECT_EQ(dut->NormState, 0);

  // The terms in three-term form: directivity Ba/Bc, source match SS, tracking 1/Bc - Ba·Bb/Bc².
  const Vec ba = FromIQ(*cal.Ba), bb = FromIQ(*cal.Bb), bc = FromIQ(*cal.Bc), ss = FromIQ(*cal.SS);
  Vec dir, match, track;
  for (size_t k = 0; k < n; ++k) {
    dir.push_back(ba[k] / bc[k]);
    // The source match appears twice, as -Bb/Bc here and as SS, and both must equal e11.
    match.push_back(-bb[k] / bc[k]);
    track.push_back(1.0 / bc[k] - ba[k] * bb[k] / (bc[k] * bc[k]));
  }
  EXPECT_LT(MaxError(dir, terms.e00), 1e-12);
  EXPECT_LT(MaxError(match, terms.e11), 1e-12);
  EXPECT_LT(MaxError(ss, terms.e11), 1e-12);
  EXPECT_LT(MaxError(track, terms.e10e01), 1e-12);

  // The model maps actual values back to readings.
  EXPECT_LT(MaxError(FromIQ(*cal.DenormalizeSxx(ToIQ(device).get())), terms.Measure(device)), 1e-12);
}

TEST_F(OnePort, KitStandardsWithOffsetsGiveTheDeviceBack) {
  const clsVNACalKit::Ptr kit = OffsetKit(f);
  ASSERT_EQ(kit->Elements().Count(), 4);
  const Vec ao = KitResponse(*kit, "Open"), as = KitResponse(*kit, "Short"), al = KitResponse(*kit, "Load");
  ASSERT_EQ(ao.size(), f.size());
  // Far enough from ideal that ignoring the kit would show.
  EXPECT_GT(MaxError(ao, Constant(f.size(), 1)), 0.1);

  clsVNACalibration cal;
  cal.CalKit = kit;
  // The readings are of the kit's actual responses, so a solve that took the standards as ideal
  // would get the terms wrong.
  auto open = Trace(f, terms.Measure(ao)), short_ = Trace(f, terms.Measure(as)), load = Trace(f, terms.Measure(al));
  const clsIQData::Ptr rawOpen = open->RIQData();
  // With CalKit set, the solve also rewrites each standard. The raw reading moves to Sxx, RIQData
  // gets the reading an ideal standard would have given under the solved terms, and bit 0x80 goes
  // into NormState.
  cal.CalibrateSxx(clsIQ(50, 0), open.get(), short_.get(), load.get());
  auto dut = Trace(f, terms.Measure(device));
  cal.Normalize(dut.get(), 1);
  EXPECT_LT(MaxError(FromIQ(*dut->Sxx()), device), 1e-9);

  // Each standard now reads as its ideal counterpart would, the raw reading kept in Sxx.
  using Expected = std::pair<clsVNAData::Ptr, double>;
  for (const auto& [trace, ideal] : {Expected{open, 1.0}, Expected{short_, -1.0}, Expected{load, 0.0}}) {
    EXPECT_EQ(trace->NormState, 0x80);
    EXPECT_LT(MaxError(FromIQ(*trace->RIQData()), terms.Measure(Constant(f.size(), ideal))), 1e-9);
  }
  // Same pointer: the raw reading is moved, not copied.
  EXPECT_EQ(open->Sxx(), rawOpen);

  // Solving again with the kit starts from the raw readings: the same terms, bit for bit.
  const Vec ba = FromIQ(*cal.Ba), bb = FromIQ(*cal.Bb), bc = FromIQ(*cal.Bc);
  // The second solve reads the standards' Sxx, not their rewritten RIQData. That is why the terms
  // match exactly and rawOpen is not pushed down a second time.
  cal.CalibrateSxx(clsIQ(50, 0), open.get(), short_.get(), load.get());
  EXPECT_EQ(FromIQ(*cal.Ba), ba);
  EXPECT_EQ(FromIQ(*cal.Bc), bc);
  EXPECT_EQ(open->Sxx(), rawOpen);

  // Without the kit the rewritten standards act as ideal ones under the same terms.
  clsVNACalibration plain;
  // Without a kit the solve reads RIQData, here the ideal-standard readings, and leaves the
  // standards' NormState as it was.
  plain.CalibrateSxx(clsIQ(50, 0), open.get(), short_.get(), load.get());
  EXPECT_LT(MaxError(FromIQ(*plain.Ba), ba), 1e-9);
  EXPECT_LT(MaxError(FromIQ(*plain.Bb), bb), 1e-9);
  EXPECT_LT(MaxError(FromIQ(*plain.Bc), bc), 1e-9);
  EXPECT_EQ(open->NormState, 0x80);
}

// With no errors the readings equal the actual values, so the terms come out exact (EXPECT_EQ, not
// a bound): Ba = 0, Bb = 0, Bc = 1 and SS = 0. Correcting a device then returns it bit for bit.
TEST(Calibration, PerfectInstrumentHasNeutralTerms) {
  const std::vector<double> f = Grid(201);
  clsVNACalibration cal;
  auto open = Trace(f, Constant(f.size(), 1)), short_ = Trace(f, Constant(f.size(), -1)),
       load = Trace(f, Constant(f.size(), 0));
  cal.CalibrateSxx(clsIQ(50, 0), open.get(), short_.get(), load.get());
  for (int32_t k = 0; k < 201; ++k) {
    EXPECT_EQ(cal.Ba->Value(k).IVal, 0);
    EXPECT_EQ(cal.Ba->Value(k).QVal, 0);
    EXPECT_EQ(cal.Bb->Value(k).IVal, 0);
    EXPECT_EQ(cal.Bc->Value(k).IVal, 1);
    EXPECT_EQ(cal.Bc->Value(k).QVal, 0);
    EXPECT_EQ(cal.SS->Value(k).IVal, 0);
  }
  auto dut = Trace(f, Device(f));
  cal.Normalize(dut.get(), 1);
  EXPECT_EQ(FromIQ(*dut->Sxx()), Device(f));
}

TEST(Calibration, TransmissionTermsTakeTheIsolationOffTheThrough) {
  const std::vector<double> f = Grid(kPoints);
  const size_t n = f.size();
  Vec tracking, leakage, s21;
  for (double fk : f) {
    tracking.push_back(0.7 * Delay(fk, 1.5e-9));
    leakage.push_back(2e-3 * Delay(fk, -0.4e-9) + cplx(1e-3, 0));
    s21.push_back(0.5 * Delay(fk, 2e-9));
  }
  // Model of a transmission reading: the actual S21 times tracking, plus leakage, point by point.
  auto reading = [&](const Vec& s) {
    Vec m(n);
    for (size_t k = 0; k < n; ++k) m[k] = s[k] * tracking[k] + leakage[k];
    return m;
  };
  const clsVNACalKit::Ptr kit = OffsetKit(f);
  const Vec at = KitResponse(*kit, "Through");

  for (bool withKit : {false, true}) {
    SCOPED_TRACE(withKit ? "kit through" : "ideal through");
    clsVNACalibration cal;
    if (withKit) cal.CalKit = kit;
    // With the kit, the through's actual response is the kit's delayed through; without it, the
    // response is 1.
    auto through = Trace(f, reading(withKit ? at : Constant(n, 1)));
    auto isolation = Trace(f, leakage);
    // The solve takes the isolation reading as the leakage and yields the tracking from the
    // through reading less that leakage. Isolation ends up as a copy, not the trace's own data
    // object.
    cal.CalibrateSxy(through.get(), isolation.get());
    EXPECT_EQ(cal.CalibrationType, 0x80);
    EXPECT_LT(MaxError(FromIQ(*cal.Through), tracking), 1e-12);
    EXPECT_EQ(FromIQ(*cal.Isolation), leakage);
    EXPECT_NE(cal.Isolation, isolation->RIQData());

    auto dut = Trace(f, reading(s21));
    // Type 2 corrects transmission only: Sxy gets (reading - Isolation) / Through, and Sxx is not
    // written.
    cal.Normalize(dut.get(), 2);
    ASSERT_TRUE(dut->Sxy());
    EXPECT_LT(MaxError(FromIQ(*dut->Sxy()), s21), 1e-9);
    EXPECT_FALSE(dut->Sxx());

    // The through corrects to itself: the kit's through, or a perfect one.
    cal.Normalize(through.get(), 2);
    EXPECT_LT(MaxError(FromIQ(*through->Sxy()), Constant(n, 1)), 1e-9);
    EXPECT_EQ(through->NormState, withKit ? 0x80 : 0);
  }
}

TEST(Calibration, NormalizeNeedsItsTerms) {
  const std::vector<double> f = Grid(5);
  clsVNACalibration cal;
  auto dut = Trace(f, Constant(5, cplx(0.2, 0.1)));
  const clsIQData::Ptr raw = dut->RIQData();
  // No terms have been solved, so every type of Normalize, and a null trace, leave dut without Sxx
  // or Sxy.
  for (int32_t type : {1, 2, 3}) cal.Normalize(dut.get(), type);
  cal.Normalize(nullptr, 1);
  EXPECT_FALSE(dut->Sxx());
  EXPECT_FALSE(dut->Sxy());
  EXPECT_FALSE(cal.DenormalizeSxx(raw.get()));

  // Missing standards solve nothing and set no bit.
  auto open = Trace(f, Constant(5, 1));
  // Each call lacks something: a load here, then a Zo, then a through. None of them solves terms
  // or sets a type bit.
  cal.CalibrateSxx(clsIQ(50, 0), open.get(), open.get(), nullptr);
  cal.CalibrateSxx(std::nullopt, open.get(), open.get(), open.get());
  cal.CalibrateSxy(nullptr);
  EXPECT_EQ(cal.CalibrationType, 0);
  EXPECT_FALSE(cal.Ba);

  // A through without an isolation reading: the tracking alone.
  auto through = Trace(f, Constant(5, cplx(0, 0.5)));
  auto noReading = std::make_shared<clsVNAData>();
  // The isolation trace holds no reading, so Isolation stays unset and correction uses the
  // tracking alone: (0.2 + 0.1j) / 0.5j = 0.2 - 0.4j.
  cal.CalibrateSxy(through.get(), noReading.get());
  EXPECT_FALSE(cal.Isolation);
  cal.Normalize(dut.get(), 2);
  EXPECT_EQ(dut->Sxy()->Value(0).IVal, 0.2);
  EXPECT_DOUBLE_EQ(dut->Sxy()->Value(0).QVal, -0.4);
  // Type 3 with only transmission terms present is only required to return without throwing.
  cal.Normalize(dut.get(), 3);

  // A correction that fails leaves the trace as it was.
  cal.CalibrateSxx(clsIQ(50, 0), open.get(), Trace(f, Constant(5, -1)).get(), Trace(f, Constant(5, 0)).get());
  auto empty = std::make_shared<clsVNAData>();
  EXPECT_EQ(CaughtError([&] { cal.Normalize(empty.get(), 1); }).Number, 91);
  EXPECT_FALSE(empty->Sxx());
  EXPECT_FALSE(empty->Zo());
}

TEST(Calibration, KitCorrectionIsStoredOnceAndRestored) {
  clsVNACalibration cal;
  clsVNAData t;
  auto raw = std::make_shared<clsIQData>(), first = std::make_shared<clsIQData>(), second = std::make_shared<clsIQData>();
  t.SetRIQData(raw);
  t.NormState = 0x01;
  // The first store moves raw into Sxx and sets 0x80. The second only replaces RIQData, so Sxx
  // keeps raw rather than first.
  cal.StoreCalKitCorrection(t, first);
  cal.StoreCalKitCorrection(t, second);
  EXPECT_EQ(t.Sxx(), raw);
  EXPECT_EQ(t.RIQData(), second);
  EXPECT_EQ(t.NormState, 0x81);
  // Restoring puts Sxx back as the reading, clears Sxx and clears only bit 0x80, keeping 0x01. A
  // second restore, with no Sxx, changes nothing.
  cal.RestorePreCalKit(t);
  EXPECT_EQ(t.RIQData(), raw);
  EXPECT_FALSE(t.Sxx());
  EXPECT_EQ(t.NormState, 0x01);
  cal.RestorePreCalKit(t);
  EXPECT_EQ(t.RIQData(), raw);
}

TEST(Calibration, TypeStrings) {
  const struct {
    int32_t type;
    const char* text;
  } cases[] = {{0, ""},     {0x10, "OSL"},   {0x20, "OSL"},       {0xF0, "OSL.T"},
               {0x80, "T"}, {0x84, "T.I"},   {0xF8, "OSL.T.CSI"}, {0xFC, "OSL.T.I.CSI"}};
  for (const auto& c : cases) {
    clsVNACalibration cal;
    cal.CalibrationType = c.type;
    EXPECT_EQ(cal.CalibrationTypeString(), c.text) << std::hex << c.type;
  }
}

TEST(Calibration, CopyKeepsWhatTheSourceLacks) {
  const std::vector<double> f = Grid(11);
  clsVNACalibration src;
  auto open = Trace(f, Constant(11, 1)), short_ = Trace(f, Constant(11, -1)), load = Trace(f, Constant(11, 0));
  src.CalibrateSxx(clsIQ(50, 0), open.get(), short_.get(), load.get());
  src.CalKit = OffsetKit(f);
  src.Z1 = ToIQ(Constant(11, 3));

  clsVNACalibration dst;
  auto ownIsolation = ToIQ(Constant(11, 0.5));
  // dst's own Isolation survives because src has none. Z1, which src does hold, is not taken over.
  dst.Isolation = ownIsolation;
  dst.CopyFrom(&src);
  EXPECT_EQ(dst.CalibrationType, 0x70);
  EXPECT_EQ(dst.Isolation, ownIsolation);
  EXPECT_FALSE(dst.Z1);
  ASSERT_TRUE(dst.Ba);
  // The terms and the kit are deep copies: new objects with the same sizes and content.
  EXPECT_NE(dst.Ba, src.Ba);
  EXPECT_EQ(dst.Ba->Values().size(), 11u);
  ASSERT_TRUE(dst.CalKit);
  EXPECT_NE(dst.CalKit, src.CalKit);
  EXPECT_EQ(dst.CalKit->Elements().Count(), 4);
  EXPECT_EQ(dst.FData, f);
  // A null source changes nothing.
  dst.CopyFrom(nullptr);
  EXPECT_EQ(dst.CalibrationType, 0x70);
}

TEST(Calibration, ResamplingMakesNewTermsAndLeavesTheSource) {
  const std::vector<double> f = Grid(101, 1e6, 101e6);
  ErrorTerms terms(f);
  clsVNACalibration cal;
  const size_t n = f.size();
  auto open = Trace(f, terms.Measure(Constant(n, 1))), short_ = Trace(f, terms.Measure(Constant(n, -1))),
       load = Trace(f, terms.Measure(Constant(n, 0)));
  cal.CalibrateSxx(clsIQ(50, 0), open.get(), short_.get(), load.get());
  cal.Z1 = ToIQ(Constant(n, 1));
  cal.CalKit = OffsetKit(f);
  const Vec ba = FromIQ(*cal.Ba);

  // Halfway between the grid's points 10 and 11 and on point 20.
  const clsVNACalibration::Ptr r = cal.GetInterpolation(f[10] + 0.5e6, f[20], 2);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->CalibrationType, 0x70);
  ASSERT_EQ(r->FData.size(), 3u);
  EXPECT_DOUBLE_EQ(r->FData[0], 11.5e6);
  EXPECT_DOUBLE_EQ(r->FData[2], 21e6);
  // The resampled calibration carries the terms and Zo but neither Z1 nor the kit.
  EXPECT_FALSE(r->Z1);
  EXPECT_FALSE(r->CalKit);
  ASSERT_TRUE(r->Zo);
  const Vec rba = FromIQ(*r->Ba);
  EXPECT_LT(std::abs(rba[0] - (ba[10] + ba[11]) / 2.0), 1e-12);
  EXPECT_LT(std::abs(rba[2] - ba[20]), 1e-12);
  EXPECT_EQ(FromIQ(*cal.Ba), ba);
  EXPECT_EQ(cal.FData, f);

  // Onto a list of frequencies, which the result then holds.
  const std::vector<double> list{f[3], f[50]};
  // With a list, the frequencies come from the list, not from the start, stop and steps.
  const clsVNACalibration::Ptr l = cal.GetInterpolation(0, 0, 1, list);
  ASSERT_TRUE(l);
  EXPECT_EQ(l->FData, list);
  EXPECT_LT(std::abs(FromIQ(*l->Ba)[1] - ba[50]), 1e-12);

  // A calibration with no terms gives no resampled copy.
  EXPECT_FALSE(clsVNACalibration().GetInterpolation(1e6, 2e6, 10));
}

TEST(Calibration, TermsOfAListedSweepResampleByFrequency) {
  // Octave steps: positions come from the frequencies, not from the ends of the list.
  std::vector<double> f;
  Vec load;
  for (int k = 0; k < 12; ++k) {
    f.push_back(1e6 * std::pow(2.0, k));
    load.push_back(cplx(0.01 * k, 0));
  }
  clsVNACalibration cal;
  auto o = Trace(f, Constant(12, 1)), s = Trace(f, Constant(12, -1)), l = Trace(f, load);
  cal.CalibrateSxx(clsIQ(50, 0), o.get(), s.get(), l.get());
  // With ideal open and short, Ba is the load's reading.
  EXPECT_LT(MaxError(FromIQ(*cal.Ba), load), 1e-15);
  // Zero steps give one point. 3 MHz lies halfway between 2 MHz (Ba 0.01) and 4 MHz (Ba 0.02) by
  // frequency, so Ba is 0.015.
  const clsVNACalibration::Ptr r = cal.GetInterpolation(3e6, 3e6, 0);
  ASSERT_TRUE(r);
  EXPECT_NEAR(r->Ba->Value(0).IVal, 0.015, 1e-15);
  const clsVNACalibration::Ptr l2 = cal.GetInterpolation(0, 0, 1, std::vector<double>{6e6, 1.024e9});
  // 6 MHz is halfway between 4 and 8 MHz, giving (0.02 + 0.03) / 2 = 0.025. 1.024 GHz is 2^10 MHz,
  // point 10, giving 0.10.
  EXPECT_NEAR(l2->Ba->Value(0).IVal, 0.025, 1e-15);
  EXPECT_NEAR(l2->Ba->Value(1).IVal, 0.10, 1e-15);
}

TEST(Calibration, DeglitchFactorTakesSpikesOutOfTheTerms) {
  const std::vector<double> f = Grid(201);
  Vec load = Constant(201, cplx(0.01, 0.01));
  // One spike of 0.9 among points of 0.01 + 0.01j.
  load[100] = cplx(0.9, 0);
  auto solve = [&] {
    clsVNACalibration cal;
    auto o = Trace(f, Constant(201, 1)), s = Trace(f, Constant(201, -1)), l = Trace(f, load);
    cal.CalibrateSxx(clsIQ(50, 0), o.get(), s.get(), l.get());
    return FromIQ(*cal.Ba);
  };
  const Vec spiky = solve();
  // DeglitchFactor is global and read during the solve. It is put back to 0 straight after, so
  // later tests solve without it.
  DeglitchFactor = 1;
  const Vec clean = solve();
  DeglitchFactor = 0;
  EXPECT_GT(std::abs(spiky[100] - spiky[99]), 0.5);
  // The spike is replaced by the mean of its two neighbours, while points away from it, such as
  // 50, keep the same bits.
  EXPECT_LT(std::abs(clean[100] - (clean[99] + clean[101]) / 2.0), 1e-12);
  EXPECT_EQ(clean[50], spiky[50]);
}

}  // namespace
