// The measurement object: trace setups and their labels and frequency grids from the sweep's
// levels, the port sweep, the properties with their notifications, the "VNAMeasurement" block,
// copies, the tree, and the operations on all traces (kits, port calibration, resets).
#include <gtest/gtest.h>

#include <any>
#include <string>
#include <vector>

#include "calibration/MeasurementType.h"
#include "measurement/PortCalDataSet.h"
#include "measurement/clsVNAMeasurement.h"
#include "platform/EventLoop.h"
#include "tests/calibration/TaggedText.h"
#include "tests/instrument/FakeChannel.h"
#include "tests/measurement/Model.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/FakeHooks.h"
#include "tests/support/FakeListView.h"
#include "tests/support/FakeTreeSink.h"

namespace MT = VNAMeasType;
using Strings = std::vector<std::string>;

namespace {

// Raw units: frequency 10 Hz, power 0.001 dB, bias voltage mV.
constexpr int32_t kFreq = 0x101, kPower = 0x102, kBiasV = 0x104, kPort = 0x106;

// Sets the bounds to ±1e9 raw units before start, stop and steps, so every value the tests pass
// lies inside those bounds. Start, stop and steps are given in raw units, and steps counts
// intervals: 2 steps from -10 to 0 dB give three values.
SweepParameterPtr Par(const std::string& name, int32_t type, int32_t handle, int32_t start, int32_t stop,
                      int32_t steps) {
  auto p = std::make_shared<clsVNASweepParameter>();
  p->Name = name;
  p->ParameterType = type;
  p->Handle = handle;
  p->MinValue = -1000000000;
  p->MaxValue = 1000000000;
  p->SetStartValue(start);
  p->SetStopValue(stop);
  p->SetSteps(steps);
  return p;
}
// Takes hertz and divides by 10 to get the raw 10 Hz unit, so 1000000 Hz is stored as 100000 and
// reads back in the grids as 1e6. Integer division drops anything under 10 Hz.
SweepParameterPtr Freq(int32_t startHz, int32_t stopHz, int32_t steps, int32_t handle = 1) {
  return Par("VNA_FREQUENCY", kFreq, handle, startHz / 10, stopHz / 10, steps);
}
// Power is passed straight through in 0.001 dB units, so -10000 is -10 dB and shows as "GP=-10" in
// trace labels.
SweepParameterPtr Power(int32_t startMilliDb, int32_t stopMilliDb, int32_t steps, int32_t handle = 2) {
  return Par("GEN_POWER", kPower, handle, startMilliDb, stopMilliDb, steps);
}
SweepParameterPtr GenPort(int32_t handle = 9) {
  // A generator-port parameter spanning ports 1 to 2 in one step. Its current value starts at 1,
  // which the port-sweep test later checks is left untouched in the user's sweep.
  auto p = Par("VNA_GENPORT", kPort, handle, 1, 2, 1);
  p->SetCurrentValue(1);
  return p;
}

// A sweep of the given levels, outermost first; each level a head and its co-parameters.
SweepPtr MakeSweep(const std::string& name, const std::vector<std::vector<SweepParameterPtr>>& levels,
                   const std::vector<SweepParameterPtr>& fixed = {}) {
  // The first parameter of each level is the head and is added as a child level. The rest are
  // attached as next parameters of that head, so each level needs at least one entry. Fixed
  // parameters are added only after all levels.
  auto s = std::make_shared<clsVNASweep>();
  s->Name = name;
  for (const auto& level : levels) {
    s->AddChildParameter(level[0]);
    for (size_t i = 1; i < level.size(); ++i) s->AddNextParameter(level[i], level[0]);
  }
  for (const auto& p : fixed) s->AddToFixedParameterList(p);
  return s;
}

Strings TraceNames(const clsVNAMeasurement& m) {
  // The names come back in setup order, which follows the order in which the outer levels are
  // iterated.
  Strings r;
  for (const auto& s : m.MeasureSetups()) r.push_back(s->TraceName());
  return r;
}

// A snapshot of one trace's frequency start, stop, step count and list. Comparison is exact, so
// the tests rely on the raw-to-hertz scaling giving whole numbers.
struct Grid {
  double start, stop;
  int32_t steps;
  std::vector<double> list;
  bool operator==(const Grid& o) const {
    return start == o.start && stop == o.stop && steps == o.steps && list == o.list;
  }
};
// Lets gtest print grids readably when a grid comparison fails.
std::ostream& operator<<(std::ostream& os, const Grid& g) {
  os << "{" << g.start << ", " << g.stop << ", " << g.steps << ", [";
  for (double v : g.list) os << v << " ";
  return os << "]}";
}
std::vector<Grid> Grids(const clsVNAMeasurement& m) {
  std::vector<Grid> r;
  for (const auto& s : m.MeasureSetups()) {
    // FList is a std::any. The pointer form of any_cast yields null instead of throwing when no
    // vector<double> is held, and that case is recorded as an empty list.
    const auto* l = std::any_cast<std::vector<double>>(&s->FList);
    r.push_back({s->FStart, s->FStop, s->FSteps, l ? *l : std::vector<double>{}});
  }
  return r;
}

// "GP|GENPORT|VF": the parameter names of each level, "|" between levels.
std::string Levels(const clsVNASweep& s) {
  // Builds the string level by level: a "|" goes before every level but the first, and a ","
  // before every name but the first in its level.
  std::string r;
  for (const auto& level : s.Levels()) {
    if (!r.empty()) r += "|";
    for (size_t i = 0; i < level.size(); ++i) r += (i ? "," : "") + level[i]->Name;
  }
  return r;
}

// A measurement of master test case tc over the sweep.
struct Bench {
  clsVNAMeasurement m;
  explicit Bench(const SweepPtr& sweep, int16_t tc = 3) {
    m.MeasureSetup()->SetTestCase(tc);
    m.AssignSweep(sweep);
  }
};

// Records the measurement's notifications in order.
struct Recorder {
  // Each subscription is kept in a member so it lives as long as the Recorder. Every handler
  // appends one string, so the order of said is the order in which the events were raised.
  Strings said;
  std::vector<Event<>::Subscription> subs;
  Event<bool>::Subscription dirty;
  Event<int16_t, int16_t, int16_t, int16_t>::Subscription update;
  Event<int32_t>::Subscription state;
  explicit Recorder(clsVNAMeasurement& m) {
    // The value is recorded because the tests tell raising False apart from raising True.
    dirty = m.DirtyEvent.Subscribe([this](bool v) { said.push_back(v ? "Dirty(True)" : "Dirty(False)"); });
    subs.push_back(m.SetupChanged.Subscribe([this] { said.push_back("SetupChanged"); }));
    subs.push_back(m.SettingsChanged.Subscribe([this] { said.push_back("SettingsChanged"); }));
    subs.push_back(m.DisplayChanged.Subscribe([this] { said.push_back("DisplayChanged"); }));
    // All four arguments are recorded. In these tests the second matches the calibration count and
    // the fourth the trace count. For example, test case 0 with one trace gives
    // "UpdateData(0,3,0,1)".
    update = m.UpdateData.Subscribe([this](int16_t a, int16_t b, int16_t c, int16_t d) {
      said.push_back("UpdateData(" + std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(c) + "," +
                     std::to_string(d) + ")");
    });
    state =
        m.MeasureStateEvent.Subscribe([this](int32_t s) { said.push_back("MeasureState(" + std::to_string(s) + ")"); });
  }
};

}  // namespace

// ---- trace setups, labels and grids ----

TEST(MeasurementSweep, OnlyTheFrequencySweptGivesOneSetupNamedVF) {
  // A single frequency level gives one trace labelled with the frequency's short name and no outer
  // values. Test case 3 gives 8 calibrations. The grid is raw 100000..100000000 times 10, so
  // 1e6..1e9 in 100 steps, with no list.
  Bench b(MakeSweep("S", {{Freq(1000000, 1000000000, 100)}}));
  EXPECT_EQ(b.m.NrTraces(), 1);
  EXPECT_EQ(b.m.NrCalibrations(), 8);
  EXPECT_EQ(TraceNames(b.m), (Strings{"VF"}));
  EXPECT_TRUE(b.m.SetupTraceFrequencies());
  EXPECT_EQ(Grids(b.m), (std::vector<Grid>{{1e6, 1e9, 100, {}}}));
  // Each trace setup is a copy of the master with its own data set.
  const auto& s = b.m.MeasureSetups().Item(1);
  // The trace setup has its own data set rather than sharing the master's, yet it carries the
  // master's test case and its 8 calibration sets.
  EXPECT_EQ(s->TestCase(), 3);
  EXPECT_NE(s->DataSet(), b.m.MeasureSetup()->DataSet());
  EXPECT_EQ(s->CalMeasureSets().Count(), 8);
}

TEST(MeasurementSweep, AnOuterPowerLevelGivesOneSetupPerPowerWithTheSameGrid) {
  // The outer power level, -10 to 0 dB in 2 steps, gives values -10, -5 and 0. That makes three
  // traces, each labelled with the inner frequency and the outer value in brackets, and all
  // sharing the inner frequency grid.
  Bench b(MakeSweep("S", {{Power(-10000, 0, 2)}, {Freq(1000000, 3000000, 20)}}));
  EXPECT_EQ(b.m.NrTraces(), 3);
  EXPECT_EQ(TraceNames(b.m), (Strings{"VF(GP=-10)", "VF(GP=-5)", "VF(GP=0)"}));
  EXPECT_TRUE(b.m.SetupTraceFrequencies());
  const Grid g{1e6, 3e6, 20, {}};
  EXPECT_EQ(Grids(b.m), (std::vector<Grid>{g, g, g}));
}

TEST(MeasurementSweep, AnOuterFrequencyLevelGivesEachTraceItsOwnFrequency) {
  // With frequency outermost, 1 to 5 MHz in 4 steps yields 1 to 5 MHz. Each trace is a single
  // frequency (start equals stop), labelled in MHz. Its step count comes from the inner power
  // level's 10 steps.
  Bench b(MakeSweep("S", {{Freq(1000000, 5000000, 4)}, {Power(-20000, 0, 10)}}));
  EXPECT_EQ(TraceNames(b.m), (Strings{"GP(VF=1)", "GP(VF=2)", "GP(VF=3)", "GP(VF=4)", "GP(VF=5)"}));
  EXPECT_TRUE(b.m.SetupTraceFrequencies());
  std::vector<Grid> want;
  for (int k = 1; k <= 5; ++k) want.push_back({k * 1e6, k * 1e6, 10, {}});
  EXPECT_EQ(Grids(b.m), want);
}

TEST(MeasurementSweep, LabelsOfCoParametersListsAndLevelsWithoutSteps) {
  // A list co-parameter shows its own value at the head's step; a 0-step level the mean of its
  // parameters' start and stop.
  auto bias = Par("BIAS_VOLTAGE", kBiasV, 3, 0, 0, 0);
  // A list co-parameter is labelled with its list entry at the head's step index. The values are
  // stored in mV and shown in volts, so 2500 becomes "BV=2.5".
  bias->SetSweepType(clsVNASweepParameter::kSweepList);
  bias->SetSweepValueList({1000, 2500, 4000});
  Bench b(MakeSweep("S", {{Power(-10000, 0, 2), bias}, {Freq(1000000, 2000000, 10)}}));
  EXPECT_EQ(TraceNames(b.m), (Strings{"VF(GP=-10,BV=1)", "VF(GP=-5,BV=2.5)", "VF(GP=0,BV=4)"}));

  // The head has 0 steps, so there is one trace whatever the co-parameter's 7 steps. Each
  // parameter shows its mean: power (-10 + -20)/2 = -15 dB, and bias (1000 + 3000)/2 mV = 2 V.
  Bench flat(MakeSweep("S", {{Power(-10000, -20000, 0), Par("BIAS_VOLTAGE", kBiasV, 3, 1000, 3000, 7)},
                             {Freq(1000000, 2000000, 10)}}));
  EXPECT_EQ(TraceNames(flat.m), (Strings{"VF(GP=-15,BV=2)"}));
  // Two outer levels: the outermost varies slowest.
  Bench two(MakeSweep("S", {{Power(-10000, 0, 1)}, {Par("BIAS_VOLTAGE", kBiasV, 3, 1000, 2000, 1)},
                            {Freq(1000000, 2000000, 10)}}));
  EXPECT_EQ(TraceNames(two.m),
            (Strings{"VF(GP=-10)(BV=1)", "VF(GP=-10)(BV=2)", "VF(GP=0)(BV=1)", "VF(GP=0)(BV=2)"}));
  // A changed parameter renames the traces of the setups there are.
  two.m.Sweep()->FirstParam->SetStartValue(-30000);
  two.m.RenameTraces();
  EXPECT_EQ(TraceNames(two.m).front(), "VF(GP=-30)(BV=1)");
}

TEST(MeasurementSweep, FixedAndListFrequencies) {
  // A frequency with 0 steps in the fixed list is used through its current value. Raw 250000 times
  // 10 gives 2.5 MHz for both power traces, with step count 0. The bias level does not create
  // traces, because it is the innermost level.
  auto fixed = Freq(0, 0, 0);
  fixed->SetCurrentValue(250000);  // 2.5 MHz
  Bench b(MakeSweep("S", {{Power(-10000, 0, 1)}, {Par("BIAS_VOLTAGE", kBiasV, 3, 0, 1000, 5)}}, {fixed}));
  EXPECT_TRUE(b.m.SetupTraceFrequencies());
  EXPECT_EQ(Grids(b.m), (std::vector<Grid>{{2.5e6, 2.5e6, 0, {}}, {2.5e6, 2.5e6, 0, {}}}));

  // An inner list frequency leaves start and stop at 0. It carries the list itself, scaled to
  // hertz (100000 becomes 1e6), together with the parameter's 2 steps.
  auto list = Freq(0, 0, 2);
  list->SetSweepType(clsVNASweepParameter::kSweepList);
  list->SetSweepValueList({100000, 200000, 500000});
  Bench inner(MakeSweep("S", {{list}}));
  EXPECT_TRUE(inner.m.SetupTraceFrequencies());
  EXPECT_EQ(Grids(inner.m), (std::vector<Grid>{{0, 0, 2, {1e6, 2e6, 5e6}}}));

  // An outer list frequency gives one trace per entry. Each trace is the single point 3 MHz or 7
  // MHz, with the inner power level's 4 steps.
  auto outer = Freq(0, 0, 1);
  outer->SetSweepType(clsVNASweepParameter::kSweepList);
  outer->SetSweepValueList({300000, 700000});
  Bench out(MakeSweep("S", {{outer}, {Power(-10000, 0, 4)}}));
  EXPECT_TRUE(out.m.SetupTraceFrequencies());
  EXPECT_EQ(Grids(out.m), (std::vector<Grid>{{3e6, 3e6, 4, {}}, {7e6, 7e6, 4, {}}}));
}

TEST(MeasurementSweep, NoGridForSomeTraceGivesFalseAndNoGrids) {
  // No frequency parameter anywhere: nothing to lay a calibration on.
  Bench b(MakeSweep("S", {{Par("BIAS_VOLTAGE", kBiasV, 3, 0, 1000, 1)}, {Power(-10000, 0, 10)}}));
  // The preset 7 MHz checks that a failed setup zeroes every trace's grid instead of leaving stale
  // values behind.
  for (auto& s : b.m.MeasureSetups()) s->FStart = s->FStop = 7e6;
  EXPECT_FALSE(b.m.SetupTraceFrequencies());
  EXPECT_EQ(Grids(b.m), (std::vector<Grid>{{0, 0, 0, {}}, {0, 0, 0, {}}}));
  // An outer linear frequency level of 0 steps: one trace at its start frequency.
  Bench one(MakeSweep("S", {{Freq(2000000, 9000000, 0)}, {Power(-10000, 0, 3)}}));
  EXPECT_TRUE(one.m.SetupTraceFrequencies());
  EXPECT_EQ(Grids(one.m), (std::vector<Grid>{{2e6, 2e6, 3, {}}}));
  // A measurement read without its sweep keeps setups but has no grid for them.
  clsVNAMeasurement m;
  TaggedText io;
  // The text starts inside the measurement block: a single SetupItem, then the closing tag, and no
  // sweep definition.
  io.Read("<VNAMeasureSetup SetupItem\r\nTestCase 0\r\n!VNAMeasureSetup\r\n!VNAMeasurement\r\n",
          [&](clsFile& f) { return m.ReadFromFile(f); });
  ASSERT_EQ(m.MeasureSetups().Count(), 1);
  m.MeasureSetups().Item(1)->FStart = 5;
  EXPECT_FALSE(m.SetupTraceFrequencies());
  // The false result is paired with a reset grid, so the preset FStart of 5 is cleared back to 0.
  EXPECT_EQ(m.MeasureSetups().Item(1)->FStart, 0);
}

TEST(MeasurementSweep, PortSweepPutsTheGeneratorPortDirectlyAboveTheInnermostLevel) {
  {
    // Even without a generator port, the port sweep is a separate object with the user's name and
    // levels, and no generator-port parameter is bound.
    Bench b(MakeSweep("Plain", {{Power(-10000, 0, 1)}, {Freq(1000000, 2000000, 10)}}));
    ASSERT_TRUE(b.m.PortSweep());
    EXPECT_NE(b.m.PortSweep(), b.m.Sweep());
    EXPECT_EQ(b.m.PortSweep()->Name, "Plain");
    EXPECT_EQ(Levels(*b.m.PortSweep()), "GEN_POWER|VNA_FREQUENCY");
    EXPECT_FALSE(b.m.GenPortParameter());
  }
  {
    // A generator port in the fixed list gives the port sweep a "-M" name suffix. The port moves
    // out of the fixed list into its own level directly above frequency, and its current value is
    // set to -1 there.
    Bench b(MakeSweep("One", {{Freq(1000000, 2000000, 10)}}, {GenPort()}));
    EXPECT_EQ(b.m.PortSweep()->Name, "One-M");
    EXPECT_EQ(Levels(*b.m.PortSweep()), "VNA_GENPORT|VNA_FREQUENCY");
    ASSERT_TRUE(b.m.GenPortParameter());
    EXPECT_EQ(b.m.GenPortParameter()->CurrentValue(), -1);
    EXPECT_FALSE(b.m.PortSweep()->FixedParameter("VNA_GENPORT"));
    // The user's sweep is not touched, and still traces once.
    EXPECT_EQ(Levels(*b.m.Sweep()), "VNA_FREQUENCY");
    // Binding clsParameterGenPort to the user's fixed parameter, not to the port sweep's copy, is
    // what keeps the trace count at 1.
    EXPECT_EQ(b.m.Sweep()->FixedParameter("VNA_GENPORT")->CurrentValue(), 1);
    EXPECT_EQ(b.m.NrTraces(), 1);
    EXPECT_EQ(b.m.clsParameterGenPort, b.m.Sweep()->FixedParameter("VNA_GENPORT"));
  }
  // With power outermost, the generator-port level goes between power and frequency. There are
  // still only two traces, because traces follow the user's sweep, not the port sweep's extra
  // level.
  Bench b(MakeSweep("Two", {{Power(-10000, 0, 1)}, {Freq(1000000, 2000000, 10)}}, {GenPort()}));
  EXPECT_EQ(Levels(*b.m.PortSweep()), "GEN_POWER|VNA_GENPORT|VNA_FREQUENCY");
  EXPECT_EQ(b.m.NrTraces(), 2);
  // Refreshing copies the user's values by handle, the generator port left alone.
  b.m.Sweep()->FirstParam->SetStopValue(-3000);
  b.m.Sweep()->FixedParameter("VNA_GENPORT")->SetCurrentValue(2);
  b.m.RefreshPortSweep();
  EXPECT_EQ(b.m.PortSweep()->Parameter("GEN_POWER")->StopValue(), -3000);
  EXPECT_EQ(b.m.GenPortParameter()->CurrentValue(), -1);
  // One changed parameter goes over and renames the traces.
  auto changed = Power(-20000, 0, 1);
  b.m.UpdatePortSweepParameter(changed);
  EXPECT_EQ(b.m.PortSweep()->Parameter("GEN_POWER")->StartValue(), -20000);
  EXPECT_EQ(TraceNames(b.m), (Strings{"VF(GP=-10)", "VF(GP=-3)"}));  // named from the user's sweep
}

TEST(MeasurementSweep, TheNineParametersAreBoundByName) {
  // Bandwidth sits only in the fixed list and is still bound. Parameters absent from the sweep are
  // bound to null, and the VNA object sees the same frequency binding.
  auto bw = Par("DET_BANDWIDTH", 0x108, 5, 0, 0, 0);
  Bench b(MakeSweep("S", {{Power(-10000, 0, 1)}, {Freq(1000000, 2000000, 10)}}, {bw}));
  EXPECT_EQ(b.m.clsParamFrequency, b.m.Sweep()->Parameter("VNA_FREQUENCY"));
  EXPECT_EQ(b.m.clsParamPower, b.m.Sweep()->Parameter("GEN_POWER"));
  EXPECT_EQ(b.m.clsParamBandwidth, bw);
  EXPECT_FALSE(b.m.clsParamBiasVoltage);
  EXPECT_FALSE(b.m.clsParamAttenuation2);
  EXPECT_EQ(b.m.VNA()->clsParamFrequency, b.m.clsParamFrequency);
  // Assigning no sweep clears the bindings, both sweeps, every trace setup and both counts. It
  // also makes grid setup fail.
  b.m.AssignSweep(nullptr);
  EXPECT_FALSE(b.m.clsParamFrequency);
  EXPECT_FALSE(b.m.Sweep());
  EXPECT_FALSE(b.m.PortSweep());
  EXPECT_EQ(b.m.MeasureSetups().Count(), 0);
  EXPECT_EQ(b.m.NrTraces(), 0);
  EXPECT_EQ(b.m.NrCalibrations(), 0);
  EXPECT_FALSE(b.m.SetupTraceFrequencies());
}

// ---- properties and notifications ----

TEST(Measurement, NewMeasurementDefaults) {
  clsVNAMeasurement m;
  // A new measurement starts with port calibration on and calibration off, not dirty. It has a VNA
  // object and a master setup but no trace setups.
  EXPECT_TRUE(m.UsePortCalibration());
  EXPECT_FALSE(m.UseCalibration());
  EXPECT_FALSE(m.DualCalkit());
  EXPECT_FALSE(m.Dirty());
  EXPECT_TRUE(m.VNA());
  EXPECT_TRUE(m.MeasureSetup());
  EXPECT_EQ(m.MeasureSetups().Count(), 0);
  EXPECT_EQ(m.FullMeasureState(), 0);
  // The names cover states 0 through 6. Any other value, negative or above 6, gives "?".
  EXPECT_EQ(clsVNAMeasurement::MeasureStateName(0), "None");
  EXPECT_EQ(clsVNAMeasurement::MeasureStateName(6), "DetCalSweep");
  EXPECT_EQ(clsVNAMeasurement::MeasureStateName(7), "?");
  EXPECT_EQ(clsVNAMeasurement::MeasureStateName(-1), "?");
}

TEST(Measurement, SettingTheSweepRebuildsAndTellsInOrderButNotWhileRunning) {
  clsVNAMeasurement m;
  // Test case 0 gives 3 calibrations, which is why the recorded UpdateData shows 3 in its second
  // position.
  m.MeasureSetup()->SetTestCase(0);
  Recorder r(m);
  m.AssignSweep(MakeSweep("S", {{Freq(1000000, 2000000, 10)}}));
  // One assignment raises this whole sequence: a display change, three Dirty(True) events, a
  // settings change and two data updates, in exactly this order.
  EXPECT_EQ(r.said, (Strings{"DisplayChanged", "Dirty(True)", "UpdateData(0,3,0,1)", "Dirty(True)", "SettingsChanged",
                             "UpdateData(0,3,0,1)", "Dirty(True)"}));
  // State 1 counts as running. The assignment below is dropped without any notification, and the
  // old sweep object is kept.
  m.SetMeasureState(1);
  const auto sweep = m.Sweep();
  r.said.clear();
  m.AssignSweep(MakeSweep("T", {{Freq(1000000, 2000000, 10)}}));
  EXPECT_EQ(m.Sweep(), sweep);
  EXPECT_TRUE(r.said.empty());
  // Halted: the full state reads 2 whatever the state is.
  m.SuspendState = 2;
  EXPECT_EQ(m.FullMeasureState(), 2);
  m.SuspendState = 0;
  m.RunMode = 4;
  m.PendingOffsetChannels = 3;
  // Returning to state 0 clears RunMode and the pending offset count, and raises a single
  // MeasureState(0) event.
  m.SetMeasureState(0);
  EXPECT_EQ(m.RunMode, 0);
  EXPECT_EQ(m.PendingOffsetChannels, 0);
  EXPECT_EQ(r.said, (Strings{"MeasureState(0)"}));
}

TEST(Measurement, DirtyIsRaisedOnEveryAssignment) {
  clsVNAMeasurement m;
  Recorder r(m);
  // Dirty is raised on every assignment, even when the value does not change.
  m.SetDirty(false);
  m.SetDirty(false);
  m.SetDirty(true);
  EXPECT_EQ(r.said, (Strings{"Dirty(False)", "Dirty(False)", "Dirty(True)"}));
}

TEST(Measurement, SwitchesReachEveryTracesDataSet) {
  Bench b(MakeSweep("S", {{Power(-10000, 0, 1)}, {Freq(1000000, 2000000, 10)}}));
  Recorder r(b.m);
  // Both switches reach every trace's data set and raise no notification.
  b.m.SetUseCalibration(true);
  b.m.SetUsePortCalibration(false);
  for (const auto& s : b.m.MeasureSetups()) {
    EXPECT_TRUE(s->DataSet()->UseCalibration());
    EXPECT_FALSE(s->DataSet()->UsePortCalibration());
  }
  EXPECT_TRUE(r.said.empty());
  // New trace setups take them too.
  b.m.RebuildSetups();
  EXPECT_FALSE(b.m.MeasureSetups().Item(2)->DataSet()->UsePortCalibration());
  // The two-port switches also reach every trace. Each of the two calls raises one
  // SettingsChanged.
  b.m.DisableTwoPortCalibration();
  EXPECT_TRUE(b.m.MeasureSetups().Item(1)->DataSet()->DisableTwoPort());
  b.m.EnableTwoPortCalibration();
  EXPECT_FALSE(b.m.MeasureSetups().Item(2)->DataSet()->DisableTwoPort());
  EXPECT_EQ(r.said, (Strings{"SettingsChanged", "SettingsChanged"}));
}

TEST(Measurement, ADualCalkitChangeKeepsEveryTracesDataWhenTheCountStays) {
  // Test case 2 with a three-value power level gives three traces. Each trace's return data and
  // data set are recorded so that keeping them can be checked after the change.
  Bench b(MakeSweep("S", {{Power(-10000, 0, 2)}, {Freq(1000000, 2000000, 10)}}), 2);
  std::vector<clsVNADataSet::Ptr> before;
  for (const auto& s : b.m.MeasureSetups()) {
    s->CalSet("P1-P1")->SetReturnData(std::make_shared<clsVNAData>());
    before.push_back(s->DataSet());
  }
  Recorder r(b.m);
  // Setting DualCalkit to the value it already has raises nothing.
  b.m.SetDualCalkit(false);
  EXPECT_TRUE(r.said.empty());
  // Turning on the dual kit gives 3 calibrations. The traces keep their data sets and return data,
  // and each trace's P1-P1 set is the one its first measure cycle points to.
  b.m.SetDualCalkit(true);
  EXPECT_EQ(b.m.NrCalibrations(), 3);
  EXPECT_TRUE(b.m.MeasureSetup()->DualCalkit());
  ASSERT_EQ(b.m.MeasureSetups().Count(), 3);
  for (int32_t i = 1; i <= 3; ++i) {
    const auto& s = b.m.MeasureSetups().Item(i);
    EXPECT_EQ(s->DataSet(), before[static_cast<size_t>(i - 1)]) << i;
    EXPECT_TRUE(s->CalSet("P1-P1")->ReturnData()) << i;
    EXPECT_EQ(s->CalMeasureSets().Count(), 3) << i;
    EXPECT_EQ(s->CalSet("P1-P1"), s->CalMeasureSets().Item(1)->MeasureCycle(0).MeasureP1.CalSet) << i;
  }
  EXPECT_EQ(r.said, (Strings{"SettingsChanged", "UpdateData(0,3,0,3)"}));
}

TEST(Measurement, AChangedMasterSetupReachesTheTraces) {
  // The bench starts at test case 0. A later change to the master's test case is copied into the
  // traces and brings the calibration count to 8.
  Bench b(MakeSweep("S", {{Freq(1000000, 2000000, 10)}}), 0);
  Recorder r(b.m);
  b.m.MeasureSetup()->SetTestCase(3);
  EXPECT_EQ(b.m.MeasureSetups().Item(1)->TestCase(), 3);
  EXPECT_EQ(b.m.NrCalibrations(), 8);
  ASSERT_GE(r.said.size(), 2u);
  // Only the last two events are fixed, SetupChanged then Dirty(True); the events before them are
  // left unchecked.
  EXPECT_EQ(r.said[r.said.size() - 2], "SetupChanged");
  EXPECT_EQ(r.said.back(), "Dirty(True)");
}

TEST(Measurement, WhileConnectedTheUsersSweepIsUploadedAndNoSweepIsNot) {
  // The scoped loop and the fake channel give a connected command, so the measurement tries to
  // upload the sweep it is given.
  PlainEventLoop loop;
  ScopedEventLoop scope(loop);
  FakeHooks hooks;
  auto channel = std::make_shared<FakeChannel>();
  auto command = std::make_shared<clsVNACommand>(loop);
  command->InitChannel(channel);
  ASSERT_TRUE(command->Connected());
  clsVNAMeasurement m(command);
  m.MeasureSetup()->SetTestCase(0);
  // The instrument has not told its parameters yet: the upload of the user's sweep (not the port
  // sweep) is refused by the sweep manager, after the measurement was rebuilt.
  std::string text;
  const SweepPtr sweep = MakeSweep("S", {{Freq(1000000, 2000000, 10)}}, {GenPort()});
  // The error raised by the sweep manager reaches the caller as an object error, and its text
  // names the parameter it lacks. The trace setup was already rebuilt before the upload failed.
  EXPECT_EQ(ErrorOf([&] { m.AssignSweep(sweep); }, nullptr, &text), ObjectErrorBase);
  EXPECT_NE(text.find("'VNA_FREQUENCY'"), std::string::npos) << text;
  EXPECT_EQ(m.MeasureSetups().Count(), 1);
  // No sweep: cleared, nothing to upload.
  EXPECT_EQ(ErrorOf([&] { m.AssignSweep(nullptr); }), 0);
  EXPECT_FALSE(m.Sweep());
  EXPECT_EQ(m.MeasureSetups().Count(), 0);
  // The command layer's progress goes on to the owner.
  std::vector<int32_t> progress;
  // The subscription object must stay alive for the forwarded progress to be seen.
  auto sub = m.SweepProgress.Subscribe([&](int32_t a, int32_t b) { progress = {a, b}; });
  command->SweepProgress(5, 40);
  EXPECT_EQ(progress, (std::vector<int32_t>{5, 40}));
}

// ---- persistence, copies, tree ----

namespace {
// Writes the measurement under the given name through the tagged-text writer and returns the text.
std::string Saved(TaggedText& io, clsVNAMeasurement& m, const std::string& name = "M1") {
  return io.Write([&](clsFile& f) { m.SaveToFile(f, name, 0); });
}
// Power from -10 to 0 dB in one step gives two traces over 1 to 2 MHz in 10 steps.
SweepPtr TwoTraceSweep() { return MakeSweep("PwrSweep", {{Power(-10000, 0, 1)}, {Freq(1000000, 2000000, 10)}}); }
}  // namespace

TEST(MeasurementFile, WrittenAndReadBackEqual) {
  TaggedText io;
  Bench b(TwoTraceSweep(), 3);
  b.m.SetDualCalkit(true);
  b.m.SetUseCalibration(true);
  b.m.SetUsePortCalibration(false);
  b.m.VNA()->SetBias2Type(2);
  b.m.VNA()->SetVideoFilter(5);
  b.m.MeasureSetups().Item(2)->SetTraceName("Second trace");
  // The recorder is attached just before saving, so the check that follows shows saving raises
  // only Dirty(False).
  Recorder w(b.m);
  const std::string text = Saved(io, b.m);
  EXPECT_EQ(w.said, (Strings{"Dirty(False)"}));
  // The header lists the three switches and then the master setup block. After that come the VNA
  // block, the sweep definition and the trace setup items, in that order.
  EXPECT_EQ(text.rfind("<VNAMeasurement M1\r\nDualCalkit True\r\nUseCalibration True\r\nUsePortCalibration False\r\n"
                       "<VNAMeasureSetup MasterSetup\r\n",
                       0),
            0u)
      << text.substr(0, 200);
  const size_t vna = text.find("\r\n<VNA \r\n"), sweep = text.find("\r\n<VNASweepDef PwrSweep\r\n"),
               item = text.find("\r\n<VNAMeasureSetup SetupItem\r\n");
  EXPECT_NE(vna, std::string::npos);
  EXPECT_LT(vna, sweep);
  EXPECT_LT(sweep, item);
  // The 17 characters are "!VNAMeasurement" (15) plus CR LF.
  EXPECT_EQ(text.substr(text.size() - 17), "!VNAMeasurement\r\n");

  clsVNAMeasurement back;
  const auto vnaObject = back.VNA();
  const auto masterObject = back.MeasureSetup();
  Recorder r(back);
  // Reading returns the block name, and it fills the existing VNA and master setup objects rather
  // than replacing them.
  EXPECT_EQ(io.Read(text, [&](clsFile& f) { return back.ReadFromFile(f); }), "M1");
  EXPECT_EQ(back.VNA(), vnaObject);
  EXPECT_EQ(back.MeasureSetup(), masterObject);
  EXPECT_TRUE(back.DualCalkit());
  EXPECT_TRUE(back.UseCalibration());
  EXPECT_FALSE(back.UsePortCalibration());
  EXPECT_EQ(back.MeasureSetup()->TestCase(), 3);
  EXPECT_TRUE(back.MeasureSetup()->DualCalkit());
  EXPECT_EQ(back.VNA()->Bias2Type(), 2);
  EXPECT_EQ(back.VNA()->VideoFilter(), 5);
  ASSERT_TRUE(back.Sweep());
  EXPECT_EQ(back.Sweep()->Name, "PwrSweep");
  EXPECT_EQ(Levels(*back.Sweep()), "GEN_POWER|VNA_FREQUENCY");
  EXPECT_EQ(back.NrTraces(), 2);
  // Test case 3 with the dual kit gives 4 calibrations. The custom name "Second trace" survives
  // the read, while the first trace keeps its generated label.
  EXPECT_EQ(back.NrCalibrations(), 4);
  EXPECT_EQ(TraceNames(back), (Strings{"VF(GP=-10)", "Second trace"}));
  EXPECT_EQ(back.MeasureSetups().Item(1)->CalMeasureSets().Count(), 4);
  EXPECT_EQ(back.clsParamPower, back.Sweep()->Parameter("GEN_POWER"));
  EXPECT_FALSE(back.Dirty());
  ASSERT_GE(r.said.size(), 5u);
  // Only the last five events are fixed: display, setup, settings, data update and Dirty(False),
  // so a read leaves the measurement clean.
  EXPECT_EQ((Strings(r.said.end() - 5, r.said.end())),
            (Strings{"DisplayChanged", "SetupChanged", "SettingsChanged", "UpdateData(0,4,0,2)", "Dirty(False)"}));
  // Written again, the same text.
  EXPECT_EQ(Saved(io, back), text);
}

TEST(MeasurementFile, SparseBlocks) {
  TaggedText io;
  // Without the Use* lines both read True; a sweep without "SetupItem" blocks leaves no setups
  // while the trace count holds; unknown blocks are skipped.
  Bench src(TwoTraceSweep(), 0);
  std::string sweepText = io.Write([&](clsFile& f) { src.m.Sweep()->SaveToFile(f, "PwrSweep", 0); });
  clsVNAMeasurement m;
  m.SetUseCalibration(false);
  m.SetUsePortCalibration(false);
  // Inside the unknown block, "DualCalkit Maybe" is skipped along with the block. At top level
  // that same line is a type mismatch, as the next test shows. There is no header line, so the
  // name read back is empty.
  const std::string text = "DualCalkit False\r\n<Unknown x\r\nDualCalkit Maybe\r\n!Unknown\r\n" + sweepText +
                           "!VNAMeasurement\r\n";
  EXPECT_EQ(io.Read(text, [&](clsFile& f) { return m.ReadFromFile(f); }), "");
  EXPECT_TRUE(m.UseCalibration());
  EXPECT_TRUE(m.UsePortCalibration());
  EXPECT_EQ(m.NrTraces(), 2);
  // The trace count comes from the sweep, but no setups exist because no SetupItem blocks were
  // read.
  EXPECT_EQ(m.MeasureSetups().Count(), 0);
}

TEST(MeasurementFile, AFailedReadLeavesTheMeasurementAsItWas) {
  TaggedText io;
  const struct {
    std::string text;
    int32_t number;
    std::string source;
  } cases[] = {
      {"DualCalkit Maybe\r\n!VNAMeasurement\r\n", RtErr::TypeMismatch, "clsVNAMeasurement.ReadFromFile"},
      {"UsePortCalibration 2x\r\n!VNAMeasurement\r\n", RtErr::TypeMismatch, "clsVNAMeasurement.ReadFromFile"},
      // A nested reader's error as it raised it.
      {"<VNAMeasureSetup SetupItem\r\nTestCase x\r\n!VNAMeasureSetup\r\n!VNAMeasurement\r\n", RtErr::TypeMismatch,
       "clsVNAMeasureSetup.ReadFromFile"},
      // Cut off by the end of the file.
      {"DualCalkit True\r\nUseCalibration False\r\n<VNAMeasureSetup SetupItem\r\nTestCase 1\r\n!VNAMeasureSetup\r\n", 0,
       "clsVNAMeasurement.ReadFromFile"},
  };
  for (const auto& c : cases) {
    Bench b(TwoTraceSweep(), 2);
    b.m.SetUseCalibration(false);
    b.m.SetDirty(true);
    const auto sweep = b.m.Sweep();
    const auto first = b.m.MeasureSetups().Item(1);
    const auto master = b.m.MeasureSetup();
    Recorder r(b.m);
    // Each case starts from a new bench whose state is recorded beforehand. The failed read must
    // leave that state intact and raise no notification.
    const Error e = CaughtError([&] { io.Read(c.text, [&](clsFile& f) { return b.m.ReadFromFile(f); }); });
    EXPECT_NE(e.Number, 0) << c.text;
    if (c.number) {
      EXPECT_EQ(e.Number, c.number) << c.text;
    }
    EXPECT_EQ(e.Source, c.source) << c.text;
    if (c.number == 0) {
      EXPECT_NE(e.Description.find("Unexpected End of File"), std::string::npos) << e.Description;
    } else if (c.source == "clsVNAMeasurement.ReadFromFile") {
      // Errors raised by the measurement's own reader add a "(reading ..." note to the
      // description.
      EXPECT_NE(e.Description.find("(reading \""), std::string::npos) << e.Description;
    }
    EXPECT_TRUE(r.said.empty()) << c.text;
    EXPECT_FALSE(b.m.DualCalkit());
    EXPECT_FALSE(b.m.UseCalibration());
    EXPECT_TRUE(b.m.Dirty());
    EXPECT_EQ(b.m.Sweep(), sweep);
    EXPECT_EQ(b.m.MeasureSetup(), master);
    EXPECT_EQ(b.m.MeasureSetups().Count(), 2);
    EXPECT_EQ(b.m.MeasureSetups().Item(1), first);
    // Still following its own objects.
    b.m.MeasureSetup()->SetTestCase(0);
    EXPECT_EQ(b.m.MeasureSetups().Item(1)->TestCase(), 0);
  }
}

TEST(MeasurementFile, CopyTakesSetupsSweepAndSettingsButNotTheSwitches) {
  Bench src(TwoTraceSweep(), 3);
  src.m.SetDualCalkit(true);
  src.m.SetUseCalibration(true);
  src.m.VNA()->SetBias1Type(1);
  src.m.MeasureSetups().Item(1)->CalSet("P1-P1")->SetReturnData(std::make_shared<clsVNAData>());
  clsVNAMeasurement m;
  Recorder r(m);
  // The copy takes the dual-kit flag, the VNA settings, the test case and the return data. It
  // makes its own master, sweep and setup objects, keeps UseCalibration at its own value and ends
  // clean.
  m.CopyFrom(src.m);
  EXPECT_TRUE(m.DualCalkit());
  EXPECT_FALSE(m.UseCalibration());
  EXPECT_EQ(m.MeasureSetup()->TestCase(), 3);
  EXPECT_NE(m.MeasureSetup(), src.m.MeasureSetup());
  EXPECT_EQ(m.VNA()->Bias1Type(), 1);
  ASSERT_TRUE(m.Sweep());
  EXPECT_NE(m.Sweep(), src.m.Sweep());
  EXPECT_EQ(Levels(*m.Sweep()), "GEN_POWER|VNA_FREQUENCY");
  ASSERT_EQ(m.MeasureSetups().Count(), 2);
  EXPECT_NE(m.MeasureSetups().Item(1), src.m.MeasureSetups().Item(1));
  EXPECT_TRUE(m.MeasureSetups().Item(1)->CalSet("P1-P1")->ReturnData());
  EXPECT_EQ(m.NrTraces(), 2);
  EXPECT_FALSE(m.Dirty());
  EXPECT_EQ((Strings(r.said.end() - 4, r.said.end())),
            (Strings{"SetupChanged", "SettingsChanged", "UpdateData(0,4,0,2)", "Dirty(False)"}));
}

TEST(MeasurementFile, TreeIsAChainWithTheSetupsBelowItsLastNode) {
  Bench b(TwoTraceSweep(), 0);
  FakeTreeSink t;
  ITreeSink::Node p = ITreeSink::NoNode;
  // With NoNode as the parent, a new top node "Measurement" is added and p is left as it was. The
  // call returns the "Nr Calibrations" node, which the trace setups hang under.
  const ITreeSink::Node anchor = b.m.AddToTree(t, p);
  EXPECT_EQ(p, ITreeSink::NoNode);
  EXPECT_EQ(t.ChildTexts(ITreeSink::NoNode), (Strings{"Measurement"}));
  const ITreeSink::Node top = t.Children(ITreeSink::NoNode)[0];
  // The top node is checked for this colour value.
  EXPECT_EQ(t.At(top).colour, 0xFF0000u);
  EXPECT_EQ(t.ChildTexts(top), (Strings{"Nr Traces: 2"}));
  const ITreeSink::Node traces = t.Children(top)[0];
  // The top node and the trace-count node each have one child, so they form a chain down to the
  // returned node.
  EXPECT_EQ(t.Children(traces), (std::vector<ITreeSink::Node>{anchor}));
  EXPECT_EQ(t.At(anchor).text, "Nr Calibrations: 3");
  EXPECT_TRUE(t.At(anchor).expanded);
  const auto below = t.Children(anchor);
  ASSERT_EQ(below.size(), 3u);
  // The master comes first and is collapsed. Then each trace follows with its number and label,
  // and only the first trace is expanded.
  EXPECT_EQ(t.At(below[0]).text, "MeasureSetup (Ref)");
  EXPECT_FALSE(t.At(below[0]).expanded);
  EXPECT_EQ(t.At(below[1]).text, "MeasureSetup (Trace1: VF(GP=-10))");
  EXPECT_TRUE(t.At(below[1]).expanded);
  EXPECT_EQ(t.At(below[2]).text, "MeasureSetup (Trace2: VF(GP=0))");
  EXPECT_FALSE(t.At(below[2]).expanded);
  // Under a parent, which then names the new node; a running set shows first.
  b.m.ActiveMeasureSet = b.m.MeasureSetup()->MeasureSet();
  FakeTreeSink u;
  // When a real parent is passed, that node is renamed "Measurement" instead of a new top node
  // being added.
  ITreeSink::Node parent = u.AddChild(ITreeSink::NoNode, "Session");
  const ITreeSink::Node a = b.m.AddToTree(u, parent);
  EXPECT_EQ(u.At(parent).text, "Measurement");
  EXPECT_EQ(u.At(u.Children(a)[0]).text, "MeasureSet(Current)");
}

// ---- calibration on all traces ----

namespace {
// The instrument's port calibration: the reflection standards of port 1 over 1-10 MHz.
clsVNADataSet::Ptr PortCalibration() {
  // Builds an 11-point grid from 1 to 10 MHz, with model error terms over it and a reflection
  // calibration for port 1. It is normalized and then flagged as a port calibration.
  const std::vector<double> f = model::Grid(11, 1e6, 10e6);
  const model::Terms e(f, 1, 0);
  auto cal = std::make_shared<clsVNADataSet>();
  model::AddReflection(*cal, 1);
  cal->SetupCalSets();
  model::FeedReflectionStandards(*cal, e, f);
  cal->NormalizeCalibration();
  cal->IsPortCal = true;
  return cal;
}
struct PortCalScope {
  // Swaps the global port calibration for the test's value and restores the previous one when the
  // scope ends.
  explicit PortCalScope(clsVNADataSet::Ptr cal) : previous(PortCalDataSet) { PortCalDataSet = std::move(cal); }
  ~PortCalScope() { PortCalDataSet = previous; }
  clsVNADataSet::Ptr previous;
};
}  // namespace

TEST(MeasurementCalibration, PortCalibrationOnEveryTraceOrNone) {
  {
    // With no global port calibration, setup fails. The flag is cleared and any port data a trace
    // already held is removed.
    PortCalScope none(nullptr);
    Bench b(TwoTraceSweep(), 0);
    b.m.HasPortCalibration = true;
    b.m.MeasureSetups().Item(1)->DataSet()->PortCalibrationData = std::make_shared<clsVNADataSet>();
    EXPECT_FALSE(b.m.SetupPortCalibration());
    EXPECT_FALSE(b.m.HasPortCalibration);
    for (const auto& s : b.m.MeasureSetups()) EXPECT_FALSE(s->DataSet()->PortCalibrationData);
  }
  PortCalScope scope(PortCalibration());
  // 2 to 8 MHz in 6 steps gives 7 points. Each trace gets its own port calibration whose open
  // standard lies on exactly those points, and it is neither the global object nor shared with the
  // other trace.
  Bench b(MakeSweep("S", {{Power(-10000, 0, 1)}, {Freq(2000000, 8000000, 6)}}), 0);
  ASSERT_TRUE(b.m.SetupPortCalibration());
  EXPECT_TRUE(b.m.HasPortCalibration);
  for (const auto& s : b.m.MeasureSetups()) {
    const auto& pc = s->DataSet()->PortCalibrationData;
    ASSERT_TRUE(pc);
    EXPECT_NE(pc, PortCalDataSet);
    const auto open = pc->CalSet("P1-P1")->CalOpen();
    ASSERT_TRUE(open);
    EXPECT_EQ(open->FData(), (std::vector<double>{2e6, 3e6, 4e6, 5e6, 6e6, 7e6, 8e6}));
  }
  EXPECT_NE(b.m.MeasureSetups().Item(1)->DataSet()->PortCalibrationData,
            b.m.MeasureSetups().Item(2)->DataSet()->PortCalibrationData);
  // A fixed frequency: one point at it.
  auto fixed = Freq(0, 0, 0, 7);
  fixed->SetCurrentValue(450000);
  Bench one(MakeSweep("F", {{Power(-10000, 0, 20)}}, {fixed}), 0);
  ASSERT_TRUE(one.m.SetupPortCalibration());
  const auto open = one.m.MeasureSetups().Item(1)->DataSet()->PortCalibrationData->CalSet("P1-P1")->CalOpen();
  ASSERT_TRUE(open);
  EXPECT_EQ(open->FData(), (std::vector<double>{4.5e6}));
  // No grid for the traces: reset, False.
  Bench nogrid(MakeSweep("N", {{Power(-10000, 0, 20)}}), 0);
  nogrid.m.HasPortCalibration = true;
  EXPECT_FALSE(nogrid.m.SetupPortCalibration());
  EXPECT_FALSE(nogrid.m.HasPortCalibration);
  // A reset clears both the flag and each trace's port data.
  b.m.ResetPortCalibration();
  EXPECT_FALSE(b.m.HasPortCalibration);
  EXPECT_FALSE(b.m.MeasureSetups().Item(2)->DataSet()->PortCalibrationData);
}

TEST(MeasurementCalibration, ConnectorsKitsAndTheirFrequencyRange) {
  // A kit whose elements serve 1 MHz to 2 GHz only: found over the sweep's range, not over 0 to 0.
  clsVNACalKitManager mgr;
  // Every kit element is limited to 1 MHz to 2 GHz. A kit is found only when the search uses the
  // sweep's 1 MHz to 1 GHz range.
  for (auto& kit : mgr.CalKits())
    for (auto& e : kit->Elements()) {
      e->FMin = 1e6;
      e->FMax = 2e9;
    }
  Bench b(MakeSweep("S", {{Power(-10000, 0, 1)}, {Freq(1000000, 1000000000, 10)}}), 0);
  EXPECT_TRUE(b.m.ConfigureCalElements(&mgr));
  ASSERT_TRUE(b.m.MeasureSetup()->CalSet("P1-P1")->CalKit());
  Bench nofreq(MakeSweep("S", {{Power(-10000, 0, 10)}}), 0);
  EXPECT_FALSE(nofreq.m.ConfigureCalElements(&mgr));
  EXPECT_FALSE(nofreq.m.MeasureSetup()->CalSet("P1-P1")->CalKit());

  // The master's connectors go to every trace, and its kits onto each trace's grid.
  b.m.MeasureSetup()->MeasureP1()->SetPortConnector("N 50");
  b.m.MeasureSetup()->MeasureP1()->SetPortGender(1);
  b.m.MeasureSetup()->MeasureP2()->SetPortConnector("SMA");
  b.m.MeasureSetup()->MeasureP3()->SetPortConnector("3.5 mm");
  b.m.MeasureSetup()->MeasureP3()->SetPortGender(2);
  b.m.UpdatePortConnectors();
  for (const auto& s : b.m.MeasureSetups()) {
    EXPECT_EQ(s->MeasureP1()->PortConnector(), "N 50");
    EXPECT_EQ(s->MeasureP1()->PortGender(), 1);
    EXPECT_EQ(s->MeasureP2()->PortConnector(), "SMA");
    EXPECT_EQ(s->MeasureP3()->PortConnector(), "3.5 mm");
    EXPECT_EQ(s->MeasureP3()->PortGender(), 2);
    const auto kit = s->CalSet("P1-P1")->CalKit();
    ASSERT_TRUE(kit);
    EXPECT_NE(kit, b.m.MeasureSetup()->CalSet("P1-P1")->CalKit());
    EXPECT_TRUE(kit->Element("Open"));
  }
  // Without grids the traces keep no kit.
  nofreq.m.MeasureSetups().Item(1)->CalSet("P1-P1")->SetCalKit(std::make_shared<clsVNACalKit>());
  nofreq.m.UpdatePortCalKits();
  EXPECT_FALSE(nofreq.m.MeasureSetups().Item(1)->CalSet("P1-P1")->CalKit());
}

TEST(MeasurementCalibration, ResetsOnlyWhileIdleAndTheirDirtyMarks) {
  Bench b(TwoTraceSweep(), 0);
  // Gives every trace return data so that it can be checked whether the resets keep or clear it.
  auto measured = [&] {
    for (const auto& s : b.m.MeasureSetups()) s->CalSet("P1-P1")->SetReturnData(std::make_shared<clsVNAData>());
  };
  measured();
  // In state 2 all five resets leave data and notifications untouched. Still, the pending channel
  // counts read zero after these calls.
  b.m.SetMeasureState(2);
  b.m.PendingOffsetChannels = 3;
  b.m.PendingAmplitudeChannels = 1;
  Recorder r(b.m);
  b.m.ResetData();
  b.m.ResetCalibrationAndData();
  b.m.ResetCalibration();
  b.m.CloseMeasureSetups();
  b.m.ResetDetectorCalibration();
  EXPECT_TRUE(r.said.empty());
  EXPECT_TRUE(b.m.MeasureSetups().Item(1)->CalSet("P1-P1")->ReturnData());
  EXPECT_EQ(b.m.PendingOffsetChannels, 0);
  EXPECT_EQ(b.m.PendingAmplitudeChannels, 0);

  b.m.SetMeasureState(0);
  b.m.SetDirty(false);
  r.said.clear();
  // When idle, ResetCalibration raises one data update and no Dirty, and it keeps the return data.
  b.m.ResetCalibration();
  EXPECT_EQ(r.said, (Strings{"UpdateData(0,3,0,2)"}));
  EXPECT_TRUE(b.m.MeasureSetups().Item(2)->CalSet("P1-P1")->ReturnData());
  r.said.clear();
  // ResetData clears every trace's return data and raises a data update followed by Dirty(True).
  b.m.ResetData();
  EXPECT_EQ(r.said, (Strings{"UpdateData(0,3,0,2)", "Dirty(True)"}));
  for (const auto& s : b.m.MeasureSetups()) EXPECT_FALSE(s->CalSet("P1-P1")->ReturnData());
  measured();
  r.said.clear();
  // ResetCalibrationAndData also clears the return data. It raises the same two events as
  // ResetData, and so does CloseMeasureSetups.
  b.m.ResetCalibrationAndData();
  EXPECT_EQ(r.said, (Strings{"UpdateData(0,3,0,2)", "Dirty(True)"}));
  EXPECT_FALSE(b.m.MeasureSetups().Item(2)->CalSet("P1-P1")->ReturnData());
  r.said.clear();
  b.m.CloseMeasureSetups();
  EXPECT_EQ(r.said, (Strings{"UpdateData(0,3,0,2)", "Dirty(True)"}));
}

TEST(MeasurementCalibration, FirstTraceReadOutsAndTheStateOfAll) {
  clsVNAMeasurement empty;
  // With no traces, the calibration state reads true and there is no two-port measurement. The
  // list methods leave a view untouched, so its one old column remains.
  EXPECT_TRUE(empty.CalibrationState());
  EXPECT_FALSE(empty.TwoPortMeasurement());
  EXPECT_EQ(empty.MeasurementString(), "");
  FakeListView untouched;
  untouched.AddColumn("Old", 100);
  empty.ListCalSetBrief(&untouched);
  empty.ListMeasurementBrief(&untouched, true);
  EXPECT_EQ(untouched.columns.size(), 1u);

  // Test case 3 is two-port. The measurement string is taken from the first trace's data set.
  Bench b(TwoTraceSweep(), 3);
  EXPECT_TRUE(b.m.TwoPortMeasurement());
  EXPECT_EQ(b.m.MeasurementString(), b.m.MeasureSetups().Item(1)->DataSet()->MeasurementString());
  EXPECT_NE(b.m.MeasurementString(), "");
  FakeListView lv;
  b.m.ListMeasurementBrief(&lv, true);
  // The measurement brief adds 4 items. The view reads 8 after the cal set listing on the same
  // view.
  EXPECT_EQ(lv.ItemCount(), 4);
  b.m.ListCalSetBrief(&lv);
  EXPECT_EQ(lv.ItemCount(), 8);
  // Calibrated when every trace is: a reflection mask asks for open, short and load.
  Bench one(TwoTraceSweep(), 0);
  // Neither trace has any standard yet, so the reflection mask is not met.
  EXPECT_FALSE(one.m.CalibrationState(MT::Reflection));
  const std::vector<double> f = model::Grid(5, 1e6, 2e6);
  const model::Terms e(f, 1, 0);
  // Feeds open, short and load readings made from reflection coefficients 1, -1 and 0 through the
  // model terms. They are laid on 5 points from 1 to 2 MHz of one trace's P1-P1 set.
  auto feed = [&](const clsVNAMeasureSetup& s) {
    const model::Terms::Readings o = e.MeasureReflect(model::Constant(f.size(), 1)),
                                 sh = e.MeasureReflect(model::Constant(f.size(), -1)),
                                 l = e.MeasureReflect(model::Constant(f.size(), 0));
    s.CalSet("P1-P1")->SetCalOpen(model::Trace(f, o.m11));
    s.CalSet("P1-P1")->SetCalShort(model::Trace(f, sh.m11));
    s.CalSet("P1-P1")->SetCalLoad(model::Trace(f, l.m11));
  };
  feed(*one.m.MeasureSetups().Item(1));
  // One trace calibrated is not enough: the state turns true only after every trace has its
  // standards.
  EXPECT_FALSE(one.m.CalibrationState(MT::Reflection));
  feed(*one.m.MeasureSetups().Item(2));
  EXPECT_TRUE(one.m.CalibrationState(MT::Reflection));
}

TEST(MeasurementCalibration, RenormalizeShowsTheBusyCursorAndTellsTheOwner) {
  FakeHooks hooks;
  Bench b(TwoTraceSweep(), 0);
  bool busyDuring = false;
  // Records whether the busy cursor is showing at the moment the data update is raised.
  auto sub = b.m.UpdateData.Subscribe([&](int16_t, int16_t, int16_t, int16_t) { busyDuring = hooks.busyCursor; });
  b.m.Renormalize();
  // The cursor is shown during the update and cleared once Renormalize returns.
  EXPECT_TRUE(busyDuring);
  EXPECT_FALSE(hooks.busyCursor);
}
