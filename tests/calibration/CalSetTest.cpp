// Calibration sets: names and states, items by kind with their events, the detector steps on
// entry, the detector references, the error-term views, resets, raw restores and de-embedding.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calibration/clsVNACalSet.h"
#include "tests/calibration/Synthetic.h"
#include "tests/calibration/TaggedText.h"

namespace {

using namespace synthetic;
namespace K = VNAMeasType;

// The bin covers 0 Hz to 1e12 Hz, so every test frequency falls inside it. Only the gain imbalance
// and phase skew vary.
DetectorIQBin GainBin(float g, float p = 0) {
  DetectorIQBin b;
  b.FStart = 0;
  b.FStop = 1e12f;
  b.GainImbalance = g;
  b.PhaseSkew = p;
  return b;
}

// The fixture records each DataChange kind and each DataChannelAction with its payload.
// std::any_cast throws if that payload is not an int16_t. f has five points, and Raw builds a
// constant trace on them.
class CalSet : public ::testing::Test {
 protected:
  clsVNACalSet set;
  std::vector<int32_t> changes;
  std::vector<std::pair<int32_t, int16_t>> actions;
  // The subscriptions are members declared after set. They are made after set exists and destroyed
  // before it.
  Event<int32_t>::Subscription changeSub = set.DataChange.Subscribe([this](int32_t k) { changes.push_back(k); });
  Event<int32_t, const std::any&>::Subscription actionSub = set.DataChannelAction.Subscribe(
      [this](int32_t a, const std::any& p) { actions.emplace_back(a, std::any_cast<int16_t>(p)); });
  std::vector<double> f = Grid(5);

  clsVNAData::Ptr Raw(cplx v) { return Trace(f, Constant(f.size(), v)); }
  Vec Values(const clsVNAData::Ptr& t) { return FromIQ(*t->RIQData()); }
};

// ---------------------------------------------------------------- names and states

TEST_F(CalSet, ANewSet) {
  // With MeasurementType 0 nothing is asked for, so both states already report true. Each Data
  // lookup, even kind 0, gives no trace.
  EXPECT_EQ(set.SName(), "");
  EXPECT_TRUE(set.CalibrationState());
  EXPECT_TRUE(set.MeasurementState());
  EXPECT_FALSE(set.Data(K::Open));
  EXPECT_FALSE(set.Data(K::ReflectionTracking));
  EXPECT_FALSE(set.Data(0));
  EXPECT_EQ(set.Zo.IVal, 50);
  EXPECT_EQ(set.DeembedAmp, 1);
  ASSERT_TRUE(set.DetCal);
  ASSERT_TRUE(set.Calibration);
  EXPECT_FALSE(set.CalKit());
  EXPECT_FALSE(set.Updating());
}

// Each row sets the type and the two ports. SName and SParamString must agree, and aTypeString
// gives the letters. For example, measure port 12 and generator port 3 with type 2 join into S123.
TEST_F(CalSet, Names) {
  const struct {
    int32_t type;
    int16_t measure, generator;
    const char* name;
    const char* letters;
  } cases[] = {{1, 1, 2, "S22", "R"},      {2, 2, 1, "S21", "G"}, {0x1000000, 2, 1, "S21", "Si"},
               {4, 2, 1, "", "I"},         {3, 2, 1, "S11", "RG"}, {2, 12, 3, "S123", "G"}};
  for (const auto& c : cases) {
    set.MeasurementType = c.type;
    set.MeasurePort = c.measure;
    set.GeneratorPort = c.generator;
    EXPECT_EQ(set.SName(), c.name) << c.type;
    EXPECT_EQ(set.SParamString(), c.name);
    EXPECT_EQ(set.aTypeString(), c.letters);
  }
}

TEST_F(CalSet, StatesFollowTheItemsTheTypeAsksFor) {
  // Reflection with transmission asks for the open, short, load and through standards, and for
  // return and through data.
  set.MeasurementType = K::Reflection | K::Transmission;
  EXPECT_FALSE(set.CalibrationState());
  EXPECT_FALSE(set.MeasurementState());
  set.SetCalOpen(Raw(1));
  set.SetCalShort(Raw(-1));
  // CalibrationState with a mask checks only the items that mask asks for. The calibrated source
  // needs the three one-port standards, so it turns true once the load is there.
  EXPECT_FALSE(set.CalibrationState(K::CalibratedSource));
  set.SetCalLoad(Raw(0));
  EXPECT_TRUE(set.CalibrationState(K::CalibratedSource));
  EXPECT_TRUE(set.CalibrationState(K::Reflection));
  EXPECT_FALSE(set.CalibrationState());
  set.SetCalThrough(Raw(1));
  EXPECT_TRUE(set.CalibrationState());
  // The isolation standard is still missing, so this mask is false.
  EXPECT_FALSE(set.CalibrationState(K::Isolation | K::Open));
  EXPECT_TRUE(set.CalibrationState(K::SignalCalibration | K::ThroughPath | K::Offset));
  set.MeasurementType = K::Signal;
  EXPECT_TRUE(set.CalibrationState());

  set.MeasurementType = K::Reflection | K::Transmission;
  set.SetReturnData(Raw(0.5));
  EXPECT_FALSE(set.MeasurementState());
  set.SetThroughData(Raw(0.5));
  EXPECT_TRUE(set.MeasurementState());
}

// ---------------------------------------------------------------- items and the detector steps

TEST_F(CalSet, AStandardPassesTheDetectorStepsOnceAndIsAnnouncedThen) {
  // An offset of 0.1 makes the detector step visible. The open read as 1 is stored as 0.9 and
  // marked 0x01.
  set.DetCal->OffsetData = Raw(cplx(0.1, 0));
  const clsVNAData::Ptr open = Raw(1);
  set.SetCalOpen(open);
  EXPECT_EQ(set.CalOpen(), open);
  EXPECT_EQ(Values(open), Constant(5, 0.9));
  EXPECT_EQ(open->NormState, 0x01);
  EXPECT_EQ(changes, std::vector<int32_t>{K::Open});

  // The same open passed again is not stepped a second time and raises no event. A trace already
  // marked 0x01 is stored untouched, and a null load is not announced either.
  set.SetCalOpen(open);
  EXPECT_EQ(Values(open), Constant(5, 0.9));
  const clsVNAData::Ptr marked = Raw(1);
  marked->NormState = 0x01;
  set.SetData(K::Short, marked);
  EXPECT_EQ(set.CalShort(), marked);
  EXPECT_EQ(Values(marked), Constant(5, 1));
  set.SetCalLoad(nullptr);
  EXPECT_EQ(changes, std::vector<int32_t>{K::Open});

  // Measured data are announced whatever they are.
  set.SetReturnData(nullptr);
  const clsVNAData::Ptr through = Raw(0.6);
  set.SetData(K::Transmission, through);
  // The through is stepped once, 0.6 to 0.5, although it is set twice, and both sets are
  // announced.
  EXPECT_EQ(Values(through), Constant(5, 0.5));
  set.SetData(K::Transmission, through);
  EXPECT_EQ(Values(through), Constant(5, 0.5));
  const clsVNAData::Ptr signal = Raw(0.6);
  set.SetSignalData(signal);
  // Signal data get the 0x01 mark but keep 0.6. Through-path and signal-level traces are neither
  // stepped nor marked.
  EXPECT_EQ(Values(signal), Constant(5, 0.6));
  EXPECT_EQ(signal->NormState, 0x01);
  const clsVNAData::Ptr path = Raw(0.6), level = Raw(0.6);
  set.SetData(K::ThroughPath, path);
  set.SetData(K::SignalCalibration, level);
  EXPECT_EQ(path->NormState, 0);
  EXPECT_EQ(level->NormState, 0);
  EXPECT_EQ(set.Data(K::ThroughPath), path);
  EXPECT_EQ(changes, (std::vector<int32_t>{K::Open, K::Reflection, K::Transmission, K::Transmission, K::Signal,
                                            K::ThroughPath, K::SignalCalibration}));

  // Detector references are not stored through Data.
  set.SetData(K::Offset, Raw(3));
  set.SetData(K::DeepIsolation, Raw(3));
  set.SetCalDeepIsolation(Raw(3));
  // Data(K::Offset) still gives the detector's 0.1 offset, not the trace of 3 that was passed in.
  EXPECT_EQ(Values(set.Data(K::Offset)), Constant(5, 0.1));
  EXPECT_FALSE(set.Data(K::DeepIsolation));
}

TEST_F(CalSet, DetectorStepsInTheirOrder) {
  // Deep isolation and offset come off the reading, then the IQ gain is corrected, then the
  // amplitude and phase.
  set.DetCal->DeepIsolationData = Raw(cplx(0.01, 0.02));
  set.DetCal->OffsetData = Raw(cplx(0.1, -0.1));
  set.DetCal->SetIQBins({GainBin(0.21f)});
  set.DetCal->AmpCalData = Raw(cplx(0, 2));
  const cplx raw(0.7, 0.4);
  const clsVNAData::Ptr t = Raw(raw);
  set.SetCalThrough(t);
  // x = 0.7+0.4j - (0.01+0.02j) - (0.1-0.1j) = 0.59+0.48j. With s near 1.1, the real part is
  // divided by s and the imaginary part multiplied by s, then the result is multiplied by 2j. The
  // check uses the same float bin value, so the error stays under 1e-15.
  const cplx x = raw - cplx(0.01, 0.02) - cplx(0.1, -0.1);
  const double s = std::sqrt(1 + static_cast<double>(0.21f));
  const cplx want = cplx(x.real() / s, x.imag() * s) * cplx(0, 2);
  EXPECT_LT(MaxError(Values(t), Constant(5, want)), 1e-15);
  EXPECT_EQ(changes, std::vector<int32_t>{K::Through});
}

TEST_F(CalSet, IQSweepsTakeAmplitudeOnlyAndTheIsolationComesOffLater) {
  set.DetCal->OffsetData = Raw(cplx(0.1, 0));
  set.DetCal->SetIQBins({GainBin(0.5f)});
  set.DetCal->AmpCalData = Raw(cplx(0, 2));
  const clsVNAData::Ptr early = Raw(cplx(1.1, 0));
  // 1.1 minus the 0.1 offset is 1.0, and the magnitude of 2j doubles that to 2.
  set.SetCalIQ(early);
  // No IQ step, magnitude doubled at the same phase, no isolation yet.
  EXPECT_LT(MaxError(Values(early), Constant(5, 2)), 1e-15);

  const clsVNAData::Ptr iso = Raw(cplx(0.2, 0));
  // The isolation trace itself stays 0.2, and the earlier IQ sweep is not redone.
  set.SetCalIQIsolation(iso);
  EXPECT_LT(MaxError(Values(iso), Constant(5, 0.2)), 1e-15);
  EXPECT_LT(MaxError(Values(early), Constant(5, 2)), 1e-15);
  const clsVNAData::Ptr late = Raw(cplx(1.1, 0));
  set.SetData(K::IQ, late);
  // (1.1 - 0.1) * 2 - 0.2 = 1.8. The isolation comes off after the amplitude step. Clearing the IQ
  // sweep and its isolation raises no event.
  EXPECT_LT(MaxError(Values(late), Constant(5, 1.8)), 1e-15);
  set.SetCalIQ(nullptr);
  set.SetCalIQIsolation(nullptr);
  EXPECT_EQ(changes, (std::vector<int32_t>{K::IQ, K::IQIsolation, K::IQ}));
}

TEST_F(CalSet, AnAmplitudeReferenceWaitsForTheOffset) {
  set.DetCal->SetIQBins({GainBin(0.21f)});
  const clsVNAData::Ptr ref = Raw(cplx(0.6, 0));
  // Without an offset the reference is stored as a separate unstepped copy (NormState 0), and no
  // amplitude correction is made yet. It is still announced.
  set.SetCalAmpRef(ref);
  ASSERT_TRUE(set.CalAmpRef());
  EXPECT_NE(set.CalAmpRef(), ref);
  EXPECT_EQ(set.CalAmpRef()->NormState, 0);
  EXPECT_FALSE(set.DetCal->AmpCalData);
  EXPECT_EQ(changes, std::vector<int32_t>{K::Amplitude});

  // Setting the offset steps the stored copy: 0.6 - 0.1 = 0.5, then the IQ step divides by s, near
  // 1.1. The correction is the inverse, s / 0.5, about 2.2. The caller's trace keeps 0.6, and both
  // the reference and the offset are announced again.
  set.SetCalOffset(Raw(cplx(0.1, 0)));
  EXPECT_EQ(Values(ref), Constant(5, 0.6));
  EXPECT_EQ(set.CalAmpRef()->NormState, 0x01);
  const double s = std::sqrt(1 + static_cast<double>(0.21f));
  ASSERT_TRUE(set.DetCal->AmpCalData);
  EXPECT_LT(MaxError(FromIQ(*set.DetCal->AmpCalData->RIQData()), Constant(5, s / 0.5)), 1e-12);
  EXPECT_EQ(changes, (std::vector<int32_t>{K::Amplitude, K::Amplitude, K::Offset}));
  EXPECT_EQ(set.CalOffset()->NormState, 0x01);

  // In IQ mode no IQ step; none clears the reference without a word.
  set.SetCalAmpRefIQ(Raw(cplx(0.6, 0)));
  EXPECT_LT(MaxError(FromIQ(*set.DetCal->AmpCalData->RIQData()), Constant(5, 2)), 1e-12);
  changes.clear();
  set.SetCalAmpRef(nullptr);
  EXPECT_FALSE(set.CalAmpRef());
  set.SetCalOffset(nullptr);
  EXPECT_FALSE(set.CalOffset());
  EXPECT_TRUE(changes.empty());
}

TEST_F(CalSet, IQTablesComeFromThePortsDetector) {
  // DetCalA and DetCalB are shared by all sets. They are saved here and put back at the end, so
  // later tests see them unchanged.
  clsVNADetectorCalibration::Ptr savedA = DetCalA, savedB = DetCalB;
  DetCalA = nullptr;
  DetCalB = std::make_shared<clsVNADetectorCalibration>();
  DetCalB->SetIQBins({GainBin(0.3f), GainBin(0.4f)});
  set.DetCal->SetIQBins({GainBin(0.1f)});
  set.MeasurePort = 3;
  // Port 3 leaves the set's own single bin. Port 2 takes DetCalB's two bins, and port 1, with
  // DetCalA null, leaves none.
  set.SetupIQCalibrations();
  EXPECT_EQ(set.DetCal->IQBins().size(), 1u);
  set.MeasurePort = 2;
  set.SetupIQCalibrations();
  ASSERT_EQ(set.DetCal->IQBins().size(), 2u);
  EXPECT_EQ(set.DetCal->IQBins()[1].GainImbalance, 0.4f);
  set.MeasurePort = 1;
  set.SetupIQCalibrations();
  EXPECT_TRUE(set.DetCal->IQBins().empty());
  DetCalA = savedA;
  DetCalB = savedB;
}

// ---------------------------------------------------------------- error-term views

class CalibratedSet : public CalSet {
 protected:
  // The one-port terms are solved on 101 points from an ideal open of 1, short of -1 and load of
  // 0, measured through the synthetic error terms. ba, bb and bc keep the solved terms for the
  // expected views.
  void SetUp() override {
    f = Grid(101, 1e6, 101e6);
    ErrorTerms terms(f);
    const size_t n = f.size();
    set.SetCalOpen(Trace(f, terms.Measure(Constant(n, 1))));
    set.SetCalShort(Trace(f, terms.Measure(Constant(n, -1))));
    set.SetCalLoad(Trace(f, terms.Measure(Constant(n, 0))));
    set.Calibration->CalibrateSxx(set.Zo, set.CalOpen().get(), set.CalShort().get(), set.CalLoad().get());
    ba = FromIQ(*set.Calibration->Ba);
    bb = FromIQ(*set.Calibration->Bb);
    bc = FromIQ(*set.Calibration->Bc);
  }
  Vec ba, bb, bc;

  static Vec RawOf(const clsVNAData& t) {
    Vec v;
    const std::vector<double> i = t.IRData(), q = t.QRData();
    for (size_t k = 0; k < i.size(); ++k) v.emplace_back(i[k], q[k]);
    return v;
  }
};

TEST_F(CalibratedSet, ViewsOfTheTerms) {
  const size_t n = f.size();
  Vec dir, track;
  // Directivity is ba/bc, tracking is 1/bc - ba*bb/bc², and the bridge term is bc itself, point by
  // point.
  for (size_t k = 0; k < n; ++k) {
    dir.push_back(ba[k] / bc[k]);
    track.push_back(1.0 / bc[k] - ba[k] * bb[k] / (bc[k] * bc[k]));
  }
  const struct {
    int32_t kind;
    Vec want;
  } cases[] = {{K::Directivity, dir}, {K::ReflectionTracking, track}, {K::BridgeTerm, bc}};
  for (const auto& c : cases) {
    const clsVNAData::Ptr v = set.Data(c.kind);
    ASSERT_TRUE(v) << c.kind;
    // Each call builds a new trace, on the set's frequencies with Zo 50.
    EXPECT_NE(set.Data(c.kind), v);
    EXPECT_EQ(v->FData(), f);
    EXPECT_LT(MaxError(RawOf(*v), c.want), 1e-12) << c.kind;
    ASSERT_TRUE(v->Zo());
    EXPECT_EQ(v->Zo()->IVal, 50);
  }
  const clsVNAData::Ptr source = set.Data(K::CalibratedSource);
  ASSERT_TRUE(source);
  // The calibrated source view carries a copy of SS as its Sxx, and its raw samples equal Zu.
  // Building the views leaves Ba untouched.
  EXPECT_EQ(FromIQ(*source->Sxx()), FromIQ(*set.Calibration->SS));
  EXPECT_NE(source->Sxx(), set.Calibration->SS);
  std::vector<clsIQ> zu = source->Zu();
  EXPECT_EQ(RawOf(*source).size(), zu.size());
  EXPECT_EQ(RawOf(*source)[7], cplx(zu[7].IVal, zu[7].QVal));
  EXPECT_EQ(FromIQ(*set.Calibration->Ba), ba);

  // The sink view needs its standard and the sink bit.
  EXPECT_FALSE(set.Data(K::SinkImpedance));
  set.SetCalSinkImpedance(Trace(f, Constant(n, 0.1)));
  EXPECT_FALSE(set.Data(K::SinkImpedance));
  set.Calibration->CalibrationType |= K::SinkImpedance;
  const clsVNAData::Ptr sink = set.Data(K::SinkImpedance);
  ASSERT_TRUE(sink);
  EXPECT_EQ(FromIQ(*sink->Sxx()), FromIQ(*set.Calibration->SS));
  EXPECT_NE(set.Data(K::SinkImpedance), set.CalSinkImpedance());
}

TEST_F(CalibratedSet, ViewsOfTermsNeverGivenHaveNoTrace) {
  // None of these terms has been solved, so none has a view.
  for (int32_t kind : {K::SourceCurrent, K::SourceMatch, K::LoadMatch}) EXPECT_FALSE(set.Data(kind)) << kind;

  const Vec current = Constant(f.size(), cplx(0.001, -0.002)), match = Constant(f.size(), cplx(60, 5));
  set.Calibration->Isrc = ToIQ(current);
  set.Calibration->Z1 = ToIQ(match);
  const clsVNAData::Ptr i = set.Data(K::SourceCurrent);
  ASSERT_TRUE(i);
  EXPECT_EQ(RawOf(*i), current);
  // The source-current view carries no Sxx and no Zo, only the raw samples.
  EXPECT_FALSE(i->Sxx());
  EXPECT_FALSE(i->Zo());
  const clsVNAData::Ptr z = set.Data(K::SourceMatch);
  ASSERT_TRUE(z);
  EXPECT_LT(MaxError(RawOf(*z), match), 1e-12);
  // Setting Z1 gives a source-match view but no load-match view.
  EXPECT_FALSE(set.Data(K::LoadMatch));

  // Without the open or the one-port terms no view at all.
  set.Calibration->CalibrationType = K::Through;
  EXPECT_FALSE(set.Data(K::SourceCurrent));
  EXPECT_FALSE(set.Data(K::Directivity));
}

// ---------------------------------------------------------------- resets and raw restores

TEST_F(CalSet, ResetsAnnounceWhatWasThere) {
  auto kit = std::make_shared<clsVNACalKit>();
  set.SetCalKit(kit);
  // With only a kit there is nothing to reset, so no event is raised.
  set.ResetCalibration();
  EXPECT_TRUE(changes.empty());

  set.SetCalOpen(Raw(1));
  set.SetCalLoad(Raw(0));
  set.SetReturnData(Raw(0.2));
  set.DetCal->DeepIsolationData = Raw(0.01);
  const clsVNACalibration::Ptr before = set.Calibration;
  changes.clear();
  set.ResetCalibration();
  // The reset raises one event with 80. It drops the open and load, makes a new calibration
  // object, and keeps the return data, the deep isolation and the kit.
  EXPECT_EQ(changes, std::vector<int32_t>{80});
  EXPECT_FALSE(set.CalOpen());
  EXPECT_TRUE(set.ReturnData());
  EXPECT_TRUE(set.CalDeepIsolation());
  EXPECT_NE(set.Calibration, before);
  EXPECT_EQ(set.CalKit(), kit);

  set.SetCalOffset(Raw(0));
  set.SetCalAmpRef(Raw(0.5));  // a correction of 2
  set.SetCalThroughPath(Raw(1));
  ASSERT_TRUE(set.DetCal->AmpCalData);
  changes.clear();
  set.ResetCalibration();
  // The offset, amplitude reference and through path are announced together in one change.
  EXPECT_EQ(changes, std::vector<int32_t>{K::Offset | K::Amplitude | K::ThroughPath});
  // The amplitude correction made from the reference goes with it: a trace measured now loses
  // only the deep isolation that stays.
  EXPECT_FALSE(set.DetCal->AmpCalData);
  const clsVNAData::Ptr after = Raw(0.5);
  set.SetReturnData(after);
  // Only the 0.01 deep isolation still comes off: 0.5 - 0.01 = 0.49.
  EXPECT_LT(MaxError(Values(after), Constant(5, 0.49)), 1e-15);

  set.SetThroughData(Raw(1));
  changes.clear();
  set.ResetData();
  // The second ResetData has nothing left to clear and raises no event.
  set.ResetData();
  EXPECT_EQ(changes, std::vector<int32_t>{K::Reflection | K::Transmission});

  set.SetCalOpen(Raw(1));
  set.SetSignalData(Raw(1));
  changes.clear();
  // Clearing calibration and data together raises no DataChange.
  set.ResetCalibrationAndData();
  EXPECT_FALSE(set.CalOpen());
  EXPECT_FALSE(set.SignalData());
  EXPECT_TRUE(changes.empty());
  set.CloseCalibration();
  // These are all the channel actions recorded in this test so far. The kit survives closing the
  // calibration.
  EXPECT_EQ(actions, (std::vector<std::pair<int32_t, int16_t>>{{1, 0}, {4, 0}}));
  EXPECT_EQ(set.CalKit(), kit);

  set.SetCalOffset(Raw(0));
  set.SetCalAmpRef(Raw(2));
  ASSERT_TRUE(set.DetCal->AmpCalData);
  // Clears the deep isolation and the amplitude correction made from the reference.
  set.ResetDetectorCalibration();
  EXPECT_FALSE(set.CalDeepIsolation());
  EXPECT_FALSE(set.DetCal->AmpCalData);
}

TEST_F(CalSet, RawRestores) {
  auto kit = std::make_shared<clsVNACalKit>();
  set.SetCalKit(kit);
  // Kit-corrected: the raw reading waits in Sxx.
  const clsVNAData::Ptr open = Raw(0.9);
  const clsIQData::Ptr reading = open->RIQData();
  set.SetCalOpen(open);
  // The kit-corrected state is staged by hand: the reading moved into Sxx, the result 1 in RIQ and
  // NIQ, and NormState 0x8F.
  open->SetSxx(reading);
  open->SetRIQData(ToIQ(Constant(5, 1)));
  open->SetNIQData(ToIQ(Constant(5, 1)));
  open->NormState = 0x8F;
  // Port-corrected only: its normalised data stay.
  const clsVNAData::Ptr load = Raw(0);
  set.SetCalLoad(load);
  load->NormState = 0x04;
  load->SetNIQData(ToIQ(Constant(5, 1)));
  set.SetCalThroughPath(Raw(1));
  const clsVNACalibration::Ptr before = set.Calibration;

  // Bit 0x80 is cleared, and the reading in Sxx becomes RIQData again, leaving no Sxx and no NIQ.
  // The port-corrected load keeps its NIQ. The through path is dropped and the calibration object
  // replaced, while the kit is kept.
  set.RestoreRawCalibration(true);
  EXPECT_EQ(open->NormState, 0x0F);
  EXPECT_EQ(open->RIQData(), reading);
  EXPECT_FALSE(open->Sxx());
  EXPECT_FALSE(open->NIQData());
  EXPECT_TRUE(load->NIQData());
  EXPECT_FALSE(set.CalThroughPath());
  EXPECT_NE(set.Calibration, before);
  EXPECT_EQ(set.CalKit(), kit);
}

TEST_F(CalSet, ARestoreFromTheUntouchedCopyPassesTheDetectorStepsAgain) {
  set.DetCal->OffsetData = Raw(cplx(0.1, 0));
  const clsVNAData::Ptr open = Raw(1);
  // RRIQData holds the untouched reading, 1, kept apart from the stepped 0.9.
  open->SetRRIQData(ToIQ(Constant(5, 1)));
  set.SetCalOpen(open);
  EXPECT_EQ(Values(open), Constant(5, 0.9));
  open->SetSxx(ToIQ(Constant(5, 7)));
  open->NormState |= 0x80 | 0x04;

  // The restore starts again from the copy of 1 and steps it to 0.9 again. NormState ends at 0x01,
  // dropping 0x80 and 0x04 along with the stale Sxx.
  set.RestoreRawCalibration();
  EXPECT_EQ(Values(open), Constant(5, 0.9));
  EXPECT_EQ(open->NormState, 0x01);

  // An isolation mark of an older file survives; the detector steps that run again set only 0x01.
  open->NormState |= 0x02 | 0x10;
  // From 0x13 the restore keeps 0x02, drops 0x10 and sets 0x01, giving 0x03.
  set.RestoreRawCalibration();
  EXPECT_EQ(open->NormState, 0x03);
  EXPECT_EQ(Values(open), Constant(5, 0.9));
  open->NormState = 0x01;
  EXPECT_FALSE(open->Sxx());
  // The copy remains a separate array from the stepped result.
  EXPECT_NE(open->RIQData(), open->RRIQData());
  EXPECT_EQ(FromIQ(*open->RRIQData()), Constant(5, 1));

  const clsVNAData::Ptr ret = Raw(0.5);
  ret->SetRRIQData(ToIQ(Constant(5, 0.5)));
  set.SetReturnData(ret);
  ret->SetSxx(ToIQ(Constant(5, 0.3)));
  ret->NormState |= 0x10 | 0x40;
  changes.clear();
  set.RestoreRawMeasurement();
  // The copy of 0.5 minus the 0.1 offset gives 0.4. Marks 0x10 and 0x40 and the Sxx are cleared.
  EXPECT_EQ(Values(ret), Constant(5, 0.4));
  EXPECT_EQ(ret->NormState, 0x01);
  EXPECT_FALSE(ret->Sxx());
  // With NoRawRaw the copy is not used.
  ret->NormState = 0x15;
  // From 0x15 only 0x10 is cleared. The stepped 0.4 stays because the copy is not read again.
  set.RestoreRawMeasurement(true);
  EXPECT_EQ(ret->NormState, 0x05);
  EXPECT_EQ(Values(ret), Constant(5, 0.4));
  // None of the restores raises a DataChange.
  EXPECT_TRUE(changes.empty());
}

// ---------------------------------------------------------------- de-embedding

TEST_F(CalSet, DeembeddingOnceByItsType) {
  // A single point at 250 MHz. A 1 ns delay there is 2π·250e6·1e-9 = π/2, which multiplies by j.
  const std::vector<double> f250{250e6};
  auto reflection = [&] {
    auto t = std::make_shared<clsVNAData>();
    t->SetFData(f250);
    t->SetSxx(ToIQ({cplx(1, 1)}));
    return t;
  };
  auto transmission = [&] {
    auto t = std::make_shared<clsVNAData>();
    t->SetFData(f250);
    t->SetSxy(ToIQ({cplx(0.5, 0)}));
    return t;
  };
  set.DeembedReturn = ToIQ({cplx(0, 2)});
  set.DeembedThrough = ToIQ({cplx(3, 0)});
  const struct {
    int32_t type;
    double amp, time;
    cplx sxx, sxy;  // 1 + 1j and 0.5 after de-embedding; unchanged ones stay unmarked
  } cases[] = {
      {0, 1, 0, cplx(1, 1), 0.5},
      {1, 1, 0, cplx(1, 1), 0.5},
      {1, 1, 1e-9, cplx(-1, 1), cplx(0, 0.5)},  // a quarter turn at 250 MHz
      {1, 0.5, 0, cplx(0.5, 0.5), 0.25},
      {2, 1, 0, cplx(-2, 2), 0.5},
      {3, 1, 0, cplx(-2, 2), 0.5},
      {4, 1, 0, cplx(1, 1), 1.5},
      {5, 0.5, 1e-9, cplx(1, 1), 0.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    set.DeembedType = c.type;
    set.DeembedAmp = c.amp;
    set.DeembedTime = c.time;
    const clsVNAData::Ptr r = reflection(), t = transmission();
    for (int twice = 0; twice < 2; ++twice) {
      // Each trace is de-embedded twice. The first pass marks it 0x40, and the second must leave
      // it alone, so each expected value has been applied once.
      set.DoDeembedReturn(r.get());
      set.DoDeembedThrough(t.get());
    }
    EXPECT_LT(std::abs(FromIQ(*r->Sxx())[0] - c.sxx), 1e-12);
    EXPECT_LT(std::abs(FromIQ(*t->Sxy())[0] - c.sxy), 1e-12);
    // Only a trace whose value changed is marked. Type 2 multiplies the reflection by
    // DeembedReturn's 2j: (1+j)·2j = -2+2j. Type 4 multiplies the through by 3: 0.5·3 = 1.5.
    EXPECT_EQ(r->NormState, c.sxx == cplx(1, 1) ? 0 : 0x40);
    EXPECT_EQ(t->NormState, c.sxy == 0.5 ? 0 : 0x40);
  }
  // A result already de-embedded stays as it is.
  set.DeembedType = 2;
  const clsVNAData::Ptr done = reflection();
  done->NormState = 0x40;
  set.DoDeembedReturn(done.get());
  EXPECT_EQ(FromIQ(*done->Sxx())[0], cplx(1, 1));

  // Without DeembedReturn the reflection is left unmarked. A null trace and an empty trace are
  // taken without effect.
  set.DeembedReturn = nullptr;
  const clsVNAData::Ptr none = reflection();
  set.DoDeembedReturn(none.get());
  EXPECT_EQ(none->NormState, 0);
  set.DoDeembedReturn(nullptr);
  set.DoDeembedThrough(std::make_shared<clsVNAData>().get());
  // Brings the type, amplitude and time back to their defaults and drops DeembedThrough.
  set.ResetDeembedding();
  EXPECT_EQ(set.DeembedType, 0);
  EXPECT_EQ(set.DeembedAmp, 1);
  EXPECT_EQ(set.DeembedTime, 0);
  EXPECT_FALSE(set.DeembedThrough);
}

}  // namespace
