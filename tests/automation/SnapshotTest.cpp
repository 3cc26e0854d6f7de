// Trace sets, parameter lists and calibration lists: the collections' positions, keys and
// errors; parameter lists loaded from landed sweeps, with per-trace values of the outer levels;
// trace data sets loaded from landed calibration sets.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "automation/axroCalibrations.h"
#include "automation/axroParameters.h"
#include "automation/axroTraceDataSet.h"
#include "automation/axroTraceSet.h"
#include "calibration/MeasurementType.h"
#include "calibration/clsVNACalSet.h"
#include "instrument/clsVNASweep.h"
#include "platform/Error.h"
#include "tests/support/ErrorOf.h"

namespace {

using Doubles = std::vector<double>;
namespace K = VNAMeasType;

// ---------------------------------------------------------------- collections

TEST(AutomationCollections, PositionsKeysAndErrors) {
  // Positions in the collections start at 1, and keys match without regard to case.
  axroCalibrations list;
  EXPECT_EQ(list.Count(), 0);
  // Even position 1 is out of range in an empty list.
  EXPECT_EQ(ErrorOf([&] { list.Item(1); }), RtErr::SubscriptOutOfRange);
  auto a = std::make_shared<axroCalibration>(), b = std::make_shared<axroCalibration>(),
       c = std::make_shared<axroCalibration>();
  a->SetCaption("Port 1 / Open");
  list.Add(a, a->Caption());
  // Without a key, an item can be reached by position only.
  list.Add(b);  // no caption, no key
  list.Add(c, "Port 2 / Short");
  ASSERT_EQ(list.Count(), 3);
  // Item hands back the stored pointer, not a copy.
  EXPECT_EQ(list.Item(1), a);  // the stored object itself
  EXPECT_EQ(list.Item(3), c);
  EXPECT_EQ(list.Item("port 1 / OPEN"), a);
  std::string source, description;
  // Position 0 lies before the first item.
  EXPECT_EQ(ErrorOf([&] { list.Item(0); }, &source), RtErr::SubscriptOutOfRange);
  EXPECT_EQ(source, "axroCalibrations.Item");
  EXPECT_EQ(ErrorOf([&] { list.Item(4); }), RtErr::SubscriptOutOfRange);
  // An unknown key raises InvalidCall, not SubscriptOutOfRange, with the standard text for that
  // code.
  EXPECT_EQ(ErrorOf([&] { list.Item("Port 3 / Load"); }, &source, &description), RtErr::InvalidCall);
  EXPECT_EQ(description, RuntimeErrorText(RtErr::InvalidCall));
  // A caption already held fails the list being built.
  EXPECT_EQ(ErrorOf([&] { list.Add(std::make_shared<axroCalibration>(), "PORT 2 / short"); }, &source),
            RtErr::KeyAlreadyAssociated);
  EXPECT_EQ(source, "axroCalibrations.Add");
  // A null object is refused; both failed adds leave the count at 3.
  EXPECT_EQ(ErrorOf([&] { list.Add(nullptr, "x"); }), RtErr::ObjectNotSet);
  EXPECT_EQ(list.Count(), 3);

  // Enumerators are independent of each other and of later changes.
  const auto first = list.NewEnum();
  // Removing position 2 (b) moves c up to position 2.
  list.Remove(2);
  EXPECT_EQ(first.size(), 3u);
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Item(2), c);
  // Removing by key also ignores case; c then moves to position 1.
  list.Remove("port 1 / open");
  EXPECT_EQ(list.Item(1), c);
  EXPECT_EQ(ErrorOf([&] { list.Remove(5); }), RtErr::SubscriptOutOfRange);
  // Remove follows Item: a bad position raises SubscriptOutOfRange, an unknown key raises
  // InvalidCall.
  EXPECT_EQ(ErrorOf([&] { list.Remove("gone"); }), RtErr::InvalidCall);
}

TEST(AutomationCollections, ATraceSetOwnsItsChildren) {
  axroTraceSet set;
  EXPECT_EQ(set.Traces()->Count(), 0);
  EXPECT_EQ(set.Parameters()->Count(), 0);
  // Traces() returns the same child object each time; it is not rebuilt on each call.
  EXPECT_EQ(set.Traces(), set.Traces());
  auto trace = std::make_shared<axroTrace>();
  // A new trace has number 0 until one is set.
  EXPECT_EQ(trace->TraceNumber(), 0);
  trace->SetTraceNumber(1);
  set.Traces()->Add(trace);
  EXPECT_EQ(set.Traces()->Item(1)->TraceNumber(), 1);

  auto s11 = std::make_shared<axroTraceChannel>();
  EXPECT_EQ(s11->Name(), "");
  // A new channel already has an empty data set rather than none.
  EXPECT_EQ(s11->DataSet()->Count(), 0);
  s11->SetName("S11");
  trace->Channels()->Add(s11, s11->Name());
  EXPECT_EQ(trace->Channels()->Item("s11"), s11);
  // A second channel of the same name fails the trace set being built.
  auto again = std::make_shared<axroTraceChannel>();
  again->SetName("S11");
  std::string source;
  EXPECT_EQ(ErrorOf([&] { trace->Channels()->Add(again, again->Name()); }, &source), RtErr::KeyAlreadyAssociated);
  EXPECT_EQ(source, "axroTraceChannels.Add");

  // A client's reference keeps what it reached after the set is gone.
  std::weak_ptr<axroTraceSet> owner;
  axroTraceChannels::Ptr kept;
  {
    auto built = std::make_shared<axroTraceSet>();
    // The trace already added to set is added to this set too; kept takes its channels.
    built->Traces()->Add(trace);
    owner = built;
    kept = built->Traces()->Item(1)->Channels();
  }
  // The set is gone, but the channels reached through it stay usable.
  EXPECT_TRUE(owner.expired());
  EXPECT_EQ(kept->Item(1)->Name(), "S11");
}

// ---------------------------------------------------------------- parameter lists

SweepParameterPtr Par(int32_t handle, const std::string& name, int32_t type, int32_t start, int32_t stop,
                      int32_t steps) {
  // Min and max are wide enough for every test value; the current value starts at the start value.
  auto p = std::make_shared<clsVNASweepParameter>();
  p->Handle = handle;
  p->Name = name;
  p->ParameterType = type;
  p->MinValue = -100000;
  p->MaxValue = 600000000;
  p->SetStartValue(start);
  p->SetStopValue(stop);
  p->SetSteps(steps);
  p->SetCurrentValue(start);
  return p;
}

// Power level A (3 points) over bias level B (2 points) over a frequency level F, with fixed
// parameters beside them.
class SweepLevels : public ::testing::Test {
 protected:
  // a2 is attached next to a, so it steps together with a; each child call adds a deeper level,
  // giving A, then B, then F; the four fixed parameters come after.
  void SetUp() override {
    sweep.AddChildParameter(a);
    sweep.AddNextParameter(a2, a);
    sweep.AddChildParameter(b);
    sweep.AddChildParameter(f);
    sweep.AddToFixedParameterList(att);
    sweep.AddToFixedParameterList(port);
    sweep.AddToFixedParameterList(bw);
    sweep.AddToFixedParameterList(rate);
  }

  // Per trace: A at step s of 2 over -10 .. 0 dBm, B at step t of 1 over 1 .. 3 V.
  static double AValue(int s) { return -10.0 + (0.0 - -10.0) * s / 2; }
  static double A2Value(int s) { return 0.5 + (1.5 - 0.5) * s / 2; }
  static double BValue(int t) { return 1.0 + (3.0 - 1.0) * t / 1; }

  SweepParameterPtr a = Par(1, "GEN_POWER", 0x102, -10000, 0, 2);
  SweepParameterPtr a2 = Par(2, "GEN_ATTENUATION", 0x103, 500, 1500, 2);
  SweepParameterPtr b = Par(3, "BIAS_VOLTAGE", 0x104, 1000, 3000, 1);
  SweepParameterPtr f = Par(4, "VNA_FREQUENCY", 0x101, 100000, 300000000, 100);
  SweepParameterPtr att = Par(5, "RX_ATTENUATION", 0x103, 20000, 20000, 0);
  // Like bw and rate, this one is expected to be missing from the loaded lists.
  SweepParameterPtr port = Par(6, "GEN_PORT", 0x006, 1, 1, 0);  // not settable
  SweepParameterPtr bw = Par(7, "DET_BANDWIDTH", 0x108, 1000, 1000, 0);
  SweepParameterPtr rate = Par(8, "DET_SAMPLERATE", 0x107, 1000, 1000, 0);
  clsVNASweep sweep;
};

std::vector<std::string> Names(const axroParameters& ps) {
  std::vector<std::string> out;
  for (const auto& p : ps) out.push_back(p->Name());
  return out;
}

TEST_F(SweepLevels, TheSweepsOwnSettings) {
  axroParameters ps;
  // Trace 0 loads the sweep's own settings, with no trace fixing any level.
  ps.LoadFromSweep(sweep, 0);
  // Fixed first, then swept level by level; detector settings and unsettable ones left out.
  EXPECT_EQ(Names(ps),
            (std::vector<std::string>{"RX_ATTENUATION", "GEN_POWER", "GEN_ATTENUATION", "BIAS_VOLTAGE", "VNA_FREQUENCY"}));
  EXPECT_FALSE(ps.Item("rx_attenuation")->IsSweep());
  for (const char* swept : {"GEN_POWER", "GEN_ATTENUATION", "BIAS_VOLTAGE", "VNA_FREQUENCY"})
    EXPECT_TRUE(ps.Item(swept)->IsSweep()) << swept;
  // The current value is the start, -10000 raw, shown as -10.
  EXPECT_EQ(ps.Item("GEN_POWER")->CurrentValue(), -10);
  EXPECT_EQ(ps.Item("VNA_FREQUENCY")->StopValue(), 3e9);
  // Each item keeps the instrument parameter it was copied from.
  EXPECT_EQ(ps.Item("VNA_FREQUENCY")->Parameter(), f);
}

TEST_F(SweepLevels, TraceCounts) {
  // A level's count is the product of (steps + 1) over the levels outside the innermost one: F
  // gives 1, B gives 2 and A gives 3 × 2 = 6; null gives 0.
  EXPECT_EQ(axroParameters::TraceCount(nullptr), 0);
  EXPECT_EQ(axroParameters::TraceCount(f), 1);
  EXPECT_EQ(axroParameters::TraceCount(b), 2);
  EXPECT_EQ(axroParameters::TraceCount(a), 6);
  a->SetSteps(99999);
  b->SetSteps(99999);
  // 100000 × 100000 = 1e10 traces do not fit in 32 bits.
  EXPECT_EQ(ErrorOf([&] { axroParameters::TraceCount(a); }), RtErr::Overflow);
}

TEST_F(SweepLevels, EachTraceShowsTheOuterLevelsAtTheirSteps) {
  // Trace k of 6: A steps slowest. Traces 7 and 13 wrap around to trace 1.
  const struct {
    int32_t trace;
    int s, t;
  } cases[] = {{1, 0, 0}, {2, 0, 1}, {3, 1, 0}, {4, 1, 1}, {5, 2, 0}, {6, 2, 1}, {7, 0, 0}, {13, 0, 0}, {12, 2, 1}};
  for (const auto& c : cases) {
    axroParameters ps;
    ps.LoadFromSweep(sweep, c.trace);
    EXPECT_EQ(ps.Count(), 5) << c.trace;
    const auto& pa = ps.Item("GEN_POWER");
    // The outer levels are shown fixed at the value of their step for this trace.
    EXPECT_FALSE(pa->IsSweep()) << c.trace;
    EXPECT_DOUBLE_EQ(pa->CurrentValue(), AValue(c.s)) << c.trace;
    // a2 takes step s together with a: 0.5, 1.0 or 1.5.
    EXPECT_DOUBLE_EQ(ps.Item("GEN_ATTENUATION")->CurrentValue(), A2Value(c.s)) << c.trace;
    EXPECT_FALSE(ps.Item("BIAS_VOLTAGE")->IsSweep()) << c.trace;
    EXPECT_DOUBLE_EQ(ps.Item("BIAS_VOLTAGE")->CurrentValue(), BValue(c.t)) << c.trace;
    // The innermost level stays swept, with its own values.
    EXPECT_TRUE(ps.Item("VNA_FREQUENCY")->IsSweep()) << c.trace;
    // The frequency keeps its current value, 100000 raw, shown as 1e6 Hz.
    EXPECT_EQ(ps.Item("VNA_FREQUENCY")->CurrentValue(), 1e6) << c.trace;
    // The start and stop values are the sweep's.
    EXPECT_EQ(pa->StartValue(), -10) << c.trace;
  }
}

TEST_F(SweepLevels, ALevelWithoutStepsShowsItsStart) {
  // With 0 steps B has one point, so there are 3 traces, and trace k puts A at step k - 1.
  b->SetSteps(0);
  for (int32_t trace = 1; trace <= 3; ++trace) {
    axroParameters ps;
    ps.LoadFromSweep(sweep, trace);
    EXPECT_EQ(ps.Item("BIAS_VOLTAGE")->CurrentValue(), 1) << trace;
    EXPECT_DOUBLE_EQ(ps.Item("GEN_POWER")->CurrentValue(), AValue(trace - 1)) << trace;
  }
}

TEST_F(SweepLevels, AListLevelShowsTheValuesItReallyTakes) {
  // Bias stepped through 2.5 V, 0.5 V: not the line from first to last.
  b->SetSweepType(clsVNASweepParameter::kSweepList);
  // Raw 2500 and 500 show as 2.5 V and 0.5 V; trace 1 has t = 0 and trace 2 has t = 1.
  b->SetSweepValueList({2500, 500});
  axroParameters first, second;
  first.LoadFromSweep(sweep, 1);
  second.LoadFromSweep(sweep, 2);
  EXPECT_DOUBLE_EQ(first.Item("BIAS_VOLTAGE")->CurrentValue(), 2.5);
  EXPECT_DOUBLE_EQ(second.Item("BIAS_VOLTAGE")->CurrentValue(), 0.5);
  EXPECT_EQ(second.Item("BIAS_VOLTAGE")->SweepValueList(), (Doubles{2.5, 0.5}));
  // Three values, middle one off the line between first and last.
  a->SetSweepType(clsVNASweepParameter::kSweepList);
  // Trace 3 gives s = 1, so A shows the second list value, 3000 raw, which is 3 dBm and not the
  // midpoint -12.5 of -20 and -5.
  a->SetSweepValueList({-20000, 3000, -5000});
  axroParameters middle;
  middle.LoadFromSweep(sweep, 3);
  EXPECT_DOUBLE_EQ(middle.Item("GEN_POWER")->CurrentValue(), 3);
  // A step count beyond the list is refused rather than read past it.
  a->SetSteps(3);
  axroParameters beyond;
  EXPECT_EQ(ErrorOf([&] { beyond.LoadFromSweep(sweep, 7); }), RtErr::SubscriptOutOfRange);
}

TEST_F(SweepLevels, DetectorLevelsAndUnsettableLevelsGiveNothing) {
  // The bias level becomes a detector bandwidth level: no item, and no other takes its value.
  b->Name = "DET_BANDWIDTH";
  axroParameters ps;
  ps.LoadFromSweep(sweep, 2);
  EXPECT_EQ(Names(ps), (std::vector<std::string>{"RX_ATTENUATION", "GEN_POWER", "GEN_ATTENUATION", "VNA_FREQUENCY"}));
  EXPECT_EQ(ps.Item("RX_ATTENUATION")->CurrentValue(), 20);
  EXPECT_DOUBLE_EQ(ps.Item("GEN_POWER")->CurrentValue(), AValue(0));
  b->Name = "BIAS_VOLTAGE";
  // With this type the level is left out as well.
  b->ParameterType = 0x004;  // not settable
  axroParameters unsettable;
  unsettable.LoadFromSweep(sweep, 2);
  EXPECT_FALSE(unsettable.Exists("BIAS_VOLTAGE"));
}

TEST_F(SweepLevels, FailuresOfTheList) {
  // Two taken parameters of one name.
  att->Name = "gen_power";
  axroParameters dup;
  std::string source;
  EXPECT_EQ(ErrorOf([&] { dup.LoadFromSweep(sweep, 0); }, &source), RtErr::KeyAlreadyAssociated);
  EXPECT_EQ(source, "axroParameters.Add");
  att->Name = "RX_ATTENUATION";
  // A list-swept parameter with an empty list.
  f->SetSweepType(clsVNASweepParameter::kSweepList);
  axroParameters empty;
  EXPECT_EQ(ErrorOf([&] { empty.LoadFromSweep(sweep, 0); }), RtErr::SubscriptOutOfRange);
}

TEST(AutomationParameters, ASingleLevelSweepHasOneTrace) {
  clsVNASweep sweep;
  sweep.AddChildParameter(Par(1, "VNA_FREQUENCY", 0x101, 100000, 300000000, 100));
  axroParameters ps;
  // With one level there is one trace, so trace 4 wraps to it and F stays swept.
  ps.LoadFromSweep(sweep, 4);
  EXPECT_TRUE(ps.Item("VNA_FREQUENCY")->IsSweep());
  axroParameters none;
  // A sweep with no parameters gives an empty list.
  none.LoadFromSweep(clsVNASweep(), 1);
  EXPECT_EQ(none.Count(), 0);
}

TEST(AutomationTraceSet, BuiltAsTheMeasurementBuildsIt) {
  // An outer power level of 3 points over a frequency level; one set-up per trace, two channels.
  clsVNASweep sweep;
  // Power runs -20000..0 raw in 2 steps, giving the 3 traces -20, -10 and 0.
  auto power = Par(1, "GEN_POWER", 0x102, -20000, 0, 2);
  auto freq = Par(2, "VNA_FREQUENCY", 0x101, 100000, 300000000, 100);
  sweep.AddChildParameter(power);
  sweep.AddChildParameter(freq);
  std::vector<std::shared_ptr<clsVNACalSet>> calSets;
  for (int16_t port : {1, 2}) {
    auto c = std::make_shared<clsVNACalSet>();
    c->MeasurementType = K::Reflection;
    c->MeasurePort = port;
    c->GeneratorPort = port;
    calSets.push_back(c);
  }
  axroTraceSet set;
  // The set's own list uses trace 0, so it shows both levels swept; each trace loads its own
  // number below.
  set.Parameters()->LoadFromSweep(sweep, 0);
  for (int32_t k = 1; k <= 3; ++k) {
    auto trace = std::make_shared<axroTrace>();
    trace->SetTraceNumber(k);
    set.Traces()->Add(trace);
    trace->Parameters()->LoadFromSweep(sweep, k);
    for (const auto& c : calSets) {
      auto channel = std::make_shared<axroTraceChannel>();
      // The channel takes its name from the calibration set; port 2 reflection gives "S22".
      channel->SetName(c->SName());
      channel->DataSet()->LoadFromCalSets(c.get());
      trace->Channels()->Add(channel, channel->Name());
    }
  }
  ASSERT_EQ(set.Traces()->Count(), 3);
  EXPECT_EQ(set.Traces()->Item(1)->TraceNumber(), 1);
  EXPECT_TRUE(set.Parameters()->Item("GEN_POWER")->IsSweep());
  EXPECT_TRUE(set.Parameters()->Item("VNA_FREQUENCY")->IsSweep());
  const double want[] = {-20, -10, 0};
  for (int32_t k = 1; k <= 3; ++k) {
    const auto trace = set.Traces()->Item(k);
    const auto p = trace->Parameters()->Item("GEN_POWER");
    EXPECT_FALSE(p->IsSweep()) << k;
    EXPECT_DOUBLE_EQ(p->CurrentValue(), want[k - 1]) << k;
    EXPECT_TRUE(trace->Parameters()->Item("VNA_FREQUENCY")->IsSweep()) << k;
    EXPECT_EQ(trace->Channels()->Item(2)->Name(), "S22") << k;
    // Each list holds its own snapshots of the one instrument parameter.
    EXPECT_NE(p, set.Parameters()->Item("GEN_POWER")) << k;
    EXPECT_EQ(p->Parameter(), power) << k;
  }
  // Writing back a trace's values reaches the instrument parameter they were copied from.
  set.Traces()->Item(2)->Parameters()->Item("GEN_POWER")->Update();
  EXPECT_EQ(power->CurrentValue(), -10000);
  EXPECT_EQ(power->StartValue(), -20000);
}

// ---------------------------------------------------------------- trace data sets

std::vector<double> Grid(int n) {
  // n frequencies 1 MHz apart, starting at 1 MHz.
  std::vector<double> f;
  for (int k = 0; k < n; ++k) f.push_back(1e6 + 1e6 * k);
  return f;
}

clsIQData::Ptr Array(int n, double seed) {
  auto d = std::make_shared<clsIQData>();
  std::vector<double> i, q;
  for (int k = 0; k < n; ++k) {
    // I = seed + 0.01k and Q = -seed + 0.02k, so each seed gives distinct data.
    i.push_back(seed + 0.01 * k);
    q.push_back(-seed + 0.02 * k);
  }
  d->SetIValues(i);
  d->SetQValues(q);
  return d;
}

clsVNAData::Ptr Trace(int n, double seed) {
  // F holds the frequencies, which the loaded items take as P, and the IQ data holds the measured
  // values.
  auto t = std::make_shared<clsVNAData>();
  t->SetFData(Grid(n));
  t->SetRIQData(Array(n, seed));
  return t;
}

void ExpectCopyOf(const axroIQData& item, const clsIQData& source, const std::vector<double>& f) {
  EXPECT_EQ(item.IValues(), source.IValues()) << item.Name();
  EXPECT_EQ(item.QValues(), source.QValues()) << item.Name();
  EXPECT_EQ(item.PValues(), f) << item.Name();
  EXPECT_EQ(item.Size(), static_cast<int32_t>(f.size())) << item.Name();
}

std::vector<std::string> Names(const axroTraceDataSet& ds) {
  std::vector<std::string> out;
  for (const auto& d : ds) out.push_back(d->Name());
  return out;
}

TEST(AutomationTraceDataSet, AReflectionChannel) {
  const int n = 7;
  clsVNACalSet set;
  set.MeasurementType = K::Reflection;
  set.SetCalOpen(Trace(n, 0.9));
  set.SetCalShort(Trace(n, -0.8));
  set.SetCalLoad(Trace(n, 0.05));
  // Computing the calibration from the three standards fills Calibration->SS, which the CalSource
  // item is compared against.
  set.Calibration->CalibrateSxx(set.Zo, set.CalOpen().get(), set.CalShort().get(), set.CalLoad().get());
  set.SetReturnData(Trace(n, 0.3));
  set.ReturnData()->SetSxx(Array(n, 0.25));

  axroTraceDataSet ds;
  ds.LoadFromCalSets(&set);
  // Items come in a fixed order, and each is keyed by its name.
  EXPECT_EQ(Names(ds), (std::vector<std::string>{"CalOpen", "CalShort", "CalLoad", "CalSource", "Return"}));
  ExpectCopyOf(*ds.Item("calopen"), *set.CalOpen()->RIQData(), Grid(n));
  ExpectCopyOf(*ds.Item("CalShort"), *set.CalShort()->RIQData(), Grid(n));
  ExpectCopyOf(*ds.Item("CalLoad"), *set.CalLoad()->RIQData(), Grid(n));
  ExpectCopyOf(*ds.Item("CalSource"), *set.Calibration->SS, Grid(n));
  ExpectCopyOf(*ds.Item("Return"), *set.ReturnData()->Sxx(), Grid(n));
  EXPECT_EQ(ds.Item(1)->Name(), "CalOpen");
  // A reflection set has no Through item, so the unknown key raises InvalidCall.
  EXPECT_EQ(ErrorOf([&] { ds.Item("Through"); }), RtErr::InvalidCall);

  // A snapshot: later changes of the set do not reach it.
  set.ReturnData()->Sxx()->SetIValues(std::vector<double>(n, 42.0));
  // The item kept the values it had when loaded.
  EXPECT_NE(ds.Item("Return")->IValue(0), 42.0);
}

TEST(AutomationTraceDataSet, AReflectionChannelHoldsOnlyWhatIsMeasured) {
  clsVNACalSet set;
  set.MeasurementType = K::Reflection;
  set.SetCalShort(Trace(5, -0.8));
  set.SetCalLoad(Trace(5, 0.05));
  set.SetReturnData(Trace(5, 0.3));  // no corrected result yet
  axroTraceDataSet ds;
  ds.LoadFromCalSets(&set);
  // Without CalOpen there is no CalSource item either, and without a corrected Sxx there is no
  // Return.
  EXPECT_EQ(Names(ds), (std::vector<std::string>{"CalShort", "CalLoad"}));
  EXPECT_FALSE(ds.Exists("CalOpen"));
  EXPECT_FALSE(ds.Exists("Return"));
}

TEST(AutomationTraceDataSet, ATransmissionChannel) {
  const int n = 4;
  clsVNACalSet set;
  set.MeasurementType = K::Transmission;
  set.MeasurePort = 2;
  set.GeneratorPort = 1;
  set.SetCalThrough(Trace(n, 0.7));
  set.SetCalIsolation(Trace(n, 0.001));
  set.SetCalSinkImpedance(Trace(n, 0.1));
  // With this calibration type, SS appears as the CalSink item.
  set.Calibration->CalibrationType = K::SinkImpedance;
  set.Calibration->SS = Array(n, 0.15);
  set.SetThroughData(Trace(n, 0.6));
  set.ThroughData()->SetSxy(Array(n, 0.55));
  axroTraceDataSet ds;
  ds.LoadFromCalSets(&set);
  // For transmission the order is CalThrough, CalIsolation, CalSink, Through.
  EXPECT_EQ(Names(ds), (std::vector<std::string>{"CalThrough", "CalIsolation", "CalSink", "Through"}));
  ExpectCopyOf(*ds.Item("CalThrough"), *set.CalThrough()->RIQData(), Grid(n));
  ExpectCopyOf(*ds.Item("CalIsolation"), *set.CalIsolation()->RIQData(), Grid(n));
  ExpectCopyOf(*ds.Item("CalSink"), *set.Calibration->SS, Grid(n));
  ExpectCopyOf(*ds.Item("through"), *set.ThroughData()->Sxy(), Grid(n));
  // A transmission set has no Return item.
  EXPECT_EQ(ErrorOf([&] { ds.Item("Return"); }), RtErr::InvalidCall);
}

TEST(AutomationTraceDataSet, OtherSetsGiveNothing) {
  clsVNACalSet set;
  set.MeasurementType = K::Signal;
  set.SetSignalData(Trace(3, 0.5));
  axroTraceDataSet ds;
  ds.LoadFromCalSets(&set);
  // A signal measurement gives an empty data set, while a null set is refused.
  EXPECT_EQ(ds.Count(), 0);
  EXPECT_EQ(ErrorOf([&] { ds.LoadFromCalSets(nullptr); }), RtErr::ObjectNotSet);
}

}  // namespace
