// The measurement handed out: automation snapshots of its sweep and traces, display channels
// made through the installed factory and bound to its data sets, and a measurement built from
// Touchstone data (one- and two-port files, refusals that change nothing, the instrument's own
// frequency limits while connected, and a round trip through the export).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "automation/axroParameters.h"
#include "automation/axroTraceSet.h"
#include "calibration/MeasurementType.h"
#include "data/clsTouchStone.h"
#include "foundation/clsFile.h"
#include "measurement/DisplayChannel.h"
#include "measurement/clsVNAMeasurement.h"
#include "platform/EventLoop.h"
#include "tests/instrument/FakeChannel.h"
#include "tests/measurement/Model.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/TempDir.h"

namespace MT = VNAMeasType;
using Strings = std::vector<std::string>;

namespace {

// Raw units: frequency 10 Hz, power 0.001 dB.
constexpr int32_t kFreq = 0x101, kPower = 0x102;

// Builds a sweep parameter whose bounds of plus and minus 1e9 raw units are wide enough for every
// start and stop value the tests pass. The bounds are assigned before the start, stop and step
// count.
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
SweepParameterPtr Freq(int32_t startHz, int32_t stopHz, int32_t steps) {
  // Converts Hz to raw 10 Hz units by integer division. For example, 1,000,000 Hz becomes 100000,
  // the start value that later expectations check.
  return Par("VNA_FREQUENCY", kFreq, 1, startHz / 10, stopHz / 10, steps);
}
SweepParameterPtr Power(int32_t startMilliDb, int32_t stopMilliDb, int32_t steps) {
  // Power is passed through in raw milli-dB, so -10000 stands for -10 dB and 0 for 0 dB.
  return Par("GEN_POWER", kPower, 2, startMilliDb, stopMilliDb, steps);
}
// Levels outermost first.
SweepPtr MakeSweep(const std::vector<SweepParameterPtr>& levels) {
  // Every sweep made here is named "S". Each parameter is added as a child in the order given.
  auto s = std::make_shared<clsVNASweep>();
  s->Name = "S";
  for (const auto& p : levels) s->AddChildParameter(p);
  return s;
}

// ---- a display channel and graph as the graph views give them ----

struct FakeGraph : IGraphDescriptor {
  // The default graph type is 1. The tree graph test sets 4 to take the other binding path.
  int32_t graphType = 1;
  int32_t graphDataType = 0;
  std::vector<std::pair<int32_t, int32_t>> defaults;
  int32_t GraphType() const override { return graphType; }
  int32_t GraphDataType() const override { return graphDataType; }
  // Records each call in order and adopts the data type. Tests can then compare the exact defaults
  // a new channel received, such as {2, 0} for a reflection set.
  void SetDefaults(int32_t DataType, int32_t Signal) override {
    defaults.emplace_back(DataType, Signal);
    graphDataType = DataType;
  }
};

// A display channel that only records what the measurement hands it: key, set position, device
// mode, measurement pointer, sweep and data sets.
struct FakeChannelOfGraph : IDisplayChannel {
  std::string key;
  int16_t paramIndex = 0;
  int32_t deviceMode = 0;
  clsVNAMeasurement* measurement = nullptr;
  FakeGraph graph;
  SweepPtr sweep;
  DataSetList dataSets;
  // Counts InitVNAMeasurement calls. The tree graph test expects 1, and the too-many-traces test
  // expects 0.
  int32_t inits = 0;

  std::string Key() const override { return key; }
  void SetKey(const std::string& v) override { key = v; }
  int16_t ParamIndex() const override { return paramIndex; }
  void SetParamIndex(int16_t v) override { paramIndex = v; }
  int32_t DeviceMode() const override { return deviceMode; }
  void SetDeviceMode(int32_t v) override { deviceMode = v; }
  void SetVNAMeasurement(clsVNAMeasurement* v) override { measurement = v; }
  IGraphDescriptor& GraphDescriptor() override { return graph; }
  // Returns a cal set only in device mode 1. Index is 1-based into the bound data sets, and
  // paramIndex picks the cal set inside that data set. Any index out of range gives nullptr.
  clsVNACalSet::Ptr CalSet(int32_t Index) const override {
    if (deviceMode != 1 || Index < 1 || static_cast<size_t>(Index) > dataSets.size()) return nullptr;
    return dataSets[static_cast<size_t>(Index - 1)]->CalSet(paramIndex);
  }
  void InitVNAMeasurement(const SweepPtr& s, const DataSetList& d) override {
    // Throws before anything is stored. A refused init therefore leaves sweep, dataSets and inits
    // as they were.
    if (d.size() > kMaxDataSets) throw Error(ObjectErrorBase, "clsDisplayChannel", kTooManyTracesText);
    sweep = s;
    dataSets = d;
    ++inits;
  }
};

// Installs a factory of fake channels for one test, and takes it away again.
struct Factory {
  std::vector<std::shared_ptr<FakeChannelOfGraph>> made;
  // The installed lambda captures this, so the Factory must stay in place while installed. Each
  // channel is kept in made, so the test can inspect it after the measurement hands it out.
  Factory() {
    SetDisplayChannelFactory([this] {
      made.push_back(std::make_shared<FakeChannelOfGraph>());
      return made.back();
    });
  }
  // Uninstalls the factory so later tests start with none. Calling it again after a test already
  // cleared it is harmless.
  ~Factory() { SetDisplayChannelFactory(nullptr); }
};

// A measurement of `traces` power steps over a frequency sweep, test case 13 (S11 and the
// one-path S21), each trace with measured data in both sets.
struct ThreeTraces {
  clsVNAMeasurement m;
  explicit ThreeTraces(int32_t traces = 3) {
    // Test case 13 gives each trace an S11 reflection set and an S21 transmission set, the two
    // channels the snapshot test expects.
    m.MeasureSetup()->SetTestCase(13);
    // Power is the outer level with traces - 1 steps, giving traces points. With the default 3
    // that is -10, -5 and 0 dB, one trace setup each.
    m.AssignSweep(MakeSweep({Power(-10000, 0, traces - 1), Freq(1000000, 2000000, 4)}));
    // Five frequencies, because the inner frequency level has 4 steps from 1 to 2 MHz.
    const std::vector<double> f = model::Grid(5, 1e6, 2e6);
    // n counts setups from 1. Trace n gets S11 equal to 0.1n and S21 equal to 0.2n times i, so
    // every trace holds distinct values.
    int32_t n = 0;
    for (const clsVNAMeasureSetup::Ptr& s : m.MeasureSetups()) {
      ++n;
      auto r = model::Trace(f, model::Constant(5, model::cplx(0.1 * n, 0)));
      // Reflection data carry Sxx and transmission data carry Sxy, the fields that Measured and
      // the frozen-copy test read.
      r->SetSxx(model::ToIQ(model::Constant(5, model::cplx(0.1 * n, 0))));
      s->DataSet()->CalS11()->SetReturnData(r);
      auto t = model::Trace(f, model::Constant(5, model::cplx(0, 0.2 * n)));
      t->SetSxy(model::ToIQ(model::Constant(5, model::cplx(0, 0.2 * n))));
      s->DataSet()->CalS21()->SetThroughData(t);
    }
  }
};

// Collects item names in iteration order, so a data set's contents can be compared as a list of
// strings.
Strings ItemNames(const axroTraceDataSet& d) {
  Strings out;
  for (const auto& it : d) out.push_back(it->Name());
  return out;
}

// ---- snapshots ----

TEST(MeasurementSnapshots, TraceSetOfThreeTracesWithTwoSetsEach) {
  ThreeTraces t;
  ASSERT_EQ(t.m.MeasureSetups().Count(), 3);
  const std::shared_ptr<axroTraceSet> ts = t.m.GetTraceSet();
  ASSERT_TRUE(ts);
  // Two parameters at trace-set level: the power level and the frequency sweep.
  EXPECT_EQ(ts->Parameters()->Count(), 2);
  // At set level power is a swept parameter. Inside each trace it is fixed, as the loop below
  // checks.
  EXPECT_TRUE(ts->Parameters()->Item("GEN_POWER")->IsSweep());
  ASSERT_EQ(ts->Traces()->Count(), 3);
  for (int32_t k = 1; k <= 3; ++k) {
    SCOPED_TRACE(k);
    const axroTrace::Ptr tr = ts->Traces()->Item(k);
    EXPECT_EQ(tr->TraceNumber(), k);
    // The power of trace k: -10, -5, 0 dB.
    const axroParameter::Ptr power = tr->Parameters()->Item("GEN_POWER");
    EXPECT_FALSE(power->IsSweep());
    // Power of trace k is -10 + 5(k - 1): trace 1 is -10 dB and trace 3 is 0 dB.
    EXPECT_NEAR(power->CurrentValue(), -10 + 5 * (k - 1), 1e-9);
    ASSERT_EQ(tr->Channels()->Count(), 2);
    EXPECT_EQ(tr->Channels()->Item(1)->Name(), "S11");
    EXPECT_EQ(tr->Channels()->Item(2)->Name(), "S21");
    const axroTraceDataSet::Ptr s11 = tr->Channels()->Item("S11")->DataSet();
    // The lookup uses lowercase "s21". The test expects channel names to match regardless of case.
    const axroTraceDataSet::Ptr s21 = tr->Channels()->Item("s21")->DataSet();
    // Only Return and Through items appear, since ThreeTraces sets only return data on S11 and
    // through data on S21.
    EXPECT_EQ(ItemNames(*s11), Strings{"Return"});
    EXPECT_EQ(ItemNames(*s21), Strings{"Through"});
  }
  // A copy: later data in the measurement do not reach the snapshot.
  const clsVNAData::Ptr later = model::Trace(model::Grid(5, 1e6, 2e6), model::Constant(5, 0));
  // Adds open-standard data to the live measurement after the snapshot was taken.
  t.m.MeasureSetups().Item(1)->DataSet()->CalS11()->SetCalOpen(later);
  EXPECT_EQ(ItemNames(*ts->Traces()->Item(1)->Channels()->Item("S11")->DataSet()), Strings{"Return"});
}

TEST(MeasurementSnapshots, ParametersAndCalibrations) {
  ThreeTraces t;
  const std::shared_ptr<axroParameters> p = t.m.GetParameters();
  ASSERT_EQ(p->Count(), 2);
  // The raw start of 100000 is reported in Hz, as 1e6.
  EXPECT_NEAR(p->Item("VNA_FREQUENCY")->StartValue(), 1e6, 1e-6);
  EXPECT_NEAR(p->Item("GEN_POWER")->StopValue(), 0, 1e-9);
  // The first trace's calibration steps: test case 13 calibrates S11 and the one-path S21.
  const axroCalibrations::Ptr c = t.m.GetCalibrations();
  // The list has as many entries as the first trace setup's calibration measure sets.
  EXPECT_EQ(c->Count(), t.m.MeasureSetups().Item(1)->CalMeasureSets().Count());
  EXPECT_GT(c->Count(), 0);
  // Without trace setups the calibration list is an index error.
  clsVNAMeasurement empty;
  std::string source;
  // ErrorOf returns the raised error code and fills in the reported source.
  EXPECT_EQ(ErrorOf([&] { empty.GetCalibrations(); }, &source), RtErr::SubscriptOutOfRange);
  EXPECT_EQ(source, "clsVNAMeasurement.GetCalibrations");
  // An empty measurement gives empty parameter and trace lists rather than an error, unlike the
  // calibration list.
  EXPECT_EQ(empty.GetParameters()->Count(), 0);
  EXPECT_EQ(empty.GetTraceSet()->Traces()->Count(), 0);
}

// ---- display channels ----

TEST(MeasurementDisplayChannels, DataTypesAndTheBitsThatMatchThem) {
  struct Case {
    int32_t mt, dataType;
    bool match;
  };
  // Data type 2 matches reflection, 3 transmission and 4 signal, each only its own bit. Data type
  // 1 accepts exactly the listed bits 0x4, 0x400, 0x10000, 0x20000 and 0x40000. Data types 0 and 5
  // match nothing, and neither does an empty bit set.
  const Case cases[] = {
      {MT::Reflection, 2, true},      {MT::Transmission, 2, false}, {MT::Transmission, 3, true},
      {MT::Reflection, 3, false},     {MT::Signal, 4, true},        {MT::Reflection, 4, false},
      {0x4, 1, true},                 {0x400, 1, true},             {0x10000, 1, true},
      {0x20000, 1, true},             {0x40000, 1, true},           {0x2, 1, false},
      {0x800, 1, false},              {0x1000000, 1, false},        {MT::Reflection, 0, false},
      {MT::Reflection | 2, 5, false}, {0, 2, false},
  };
  // On failure the bits are printed in hex, then the stream is switched back to decimal for the
  // data type.
  for (const Case& c : cases)
    EXPECT_EQ(clsVNAMeasurement::DataTypeMatches(c.mt, c.dataType), c.match)
        << "bits 0x" << std::hex << c.mt << std::dec << ", data type " << c.dataType;
}

TEST(MeasurementDisplayChannels, ANewChannelForNoSetIsBoundToNothing) {
  Factory f;
  ThreeTraces t;
  // Set position 0 asks for a channel bound to no data set.
  const std::shared_ptr<IDisplayChannel> dc = t.m.NewDisplayChannel(0);
  ASSERT_EQ(f.made.size(), 1u);
  EXPECT_EQ(dc.get(), f.made[0].get());
  EXPECT_FALSE(dc->Key().empty());
  EXPECT_EQ(dc->ParamIndex(), 0);
  // A new channel starts in device mode 1 with set position 0. It is neither initialized nor given
  // defaults or a measurement pointer.
  EXPECT_EQ(dc->DeviceMode(), 1);
  EXPECT_EQ(f.made[0]->inits, 0);
  EXPECT_TRUE(f.made[0]->graph.defaults.empty());
  EXPECT_FALSE(f.made[0]->measurement);
  // Keys differ from channel to channel.
  EXPECT_NE(t.m.NewDisplayChannel(0)->Key(), dc->Key());
}

TEST(MeasurementDisplayChannels, ANewChannelTakesTheDefaultsOfTheShownSet) {
  Factory f;
  ThreeTraces t;
  // Set 1 is the reflection, set 2 the transmission; live channels share the data sets.
  t.m.NewDisplayChannel(1);
  t.m.NewDisplayChannel(2);
  ASSERT_EQ(f.made.size(), 2u);
  EXPECT_EQ(f.made[0]->graph.defaults, (std::vector<std::pair<int32_t, int32_t>>{{2, 0}}));
  EXPECT_EQ(f.made[1]->graph.defaults, (std::vector<std::pair<int32_t, int32_t>>{{3, 0}}));
  // A live channel receives the measurement's own data set objects, one per trace, compared here
  // by pointer.
  ASSERT_EQ(f.made[1]->dataSets.size(), 3u);
  for (int32_t k = 1; k <= 3; ++k)
    EXPECT_EQ(f.made[1]->dataSets[static_cast<size_t>(k - 1)], t.m.MeasureSetups().Item(k)->DataSet());
  EXPECT_EQ(f.made[1]->sweep, t.m.Sweep());
  // A level set gets the level defaults.
  clsVNAMeasurement level;
  // Test case 12 with a single frequency level. Set 1 gets defaults {4, 0}, the data type that
  // matches the Signal bit in the table above.
  level.MeasureSetup()->SetTestCase(12);
  level.AssignSweep(MakeSweep({Freq(1000000, 2000000, 4)}));
  level.NewDisplayChannel(1);
  EXPECT_EQ(f.made.back()->graph.defaults, (std::vector<std::pair<int32_t, int32_t>>{{4, 0}}));
  // No factory installed: no channel.
  SetDisplayChannelFactory(nullptr);
  // Without a factory the request raises ObjectNotSet instead of returning null.
  EXPECT_EQ(ErrorOf([&] { t.m.NewDisplayChannel(0); }), RtErr::ObjectNotSet);
}

TEST(MeasurementDisplayChannels, InitFitsTheGraphsDataTypeToEveryTrace) {
  ThreeTraces t;
  FakeChannelOfGraph dc;
  dc.deviceMode = 1;
  dc.paramIndex = 2;  // the transmission sets
  dc.graph.graphDataType = 2;
  // The transmission set with graph data type 2 is a mismatch, so the result is false. The channel
  // is still bound to all three data sets.
  EXPECT_FALSE(t.m.InitDisplayChannel(dc, false));
  EXPECT_EQ(dc.dataSets.size(), 3u);
  dc.graph.graphDataType = 3;
  EXPECT_TRUE(t.m.InitDisplayChannel(dc, false));
  dc.paramIndex = 1;
  dc.graph.graphDataType = 2;
  // Switching to the reflection sets makes data type 2 a match again.
  EXPECT_TRUE(t.m.InitDisplayChannel(dc, false));
  // A set position no trace has: False, no error, the channel still bound.
  dc.paramIndex = 7;
  dc.dataSets.clear();
  // Set position 7 is beyond every trace's sets. The cleared list is filled again with three data
  // sets, and the measurement pointer stays unset because this is not a tree graph.
  EXPECT_FALSE(t.m.InitDisplayChannel(dc, false));
  EXPECT_EQ(dc.dataSets.size(), 3u);
  EXPECT_FALSE(dc.measurement);
}

TEST(MeasurementDisplayChannels, NotLiveChannelsHoldFrozenCopies) {
  ThreeTraces t;
  FakeChannelOfGraph dc;
  dc.deviceMode = 1;
  dc.paramIndex = 1;
  dc.graph.graphDataType = 2;
  // Passing true asks for copies instead of the live data sets.
  ASSERT_TRUE(t.m.InitDisplayChannel(dc, true));
  ASSERT_EQ(dc.dataSets.size(), 3u);
  const clsVNADataSet::Ptr live = t.m.MeasureSetups().Item(1)->DataSet();
  EXPECT_NE(dc.dataSets[0], live);
  // CalSet(1) reads the first bound data set's cal set at position 1, the S11 set.
  const clsVNACalSet::Ptr frozen = dc.CalSet(1);
  ASSERT_TRUE(frozen && frozen->ReturnData() && frozen->ReturnData()->Sxx());
  // At binding time the copy holds the same value as the live data.
  EXPECT_EQ(frozen->ReturnData()->Sxx()->IValue(0), live->CalS11()->ReturnData()->Sxx()->IValue(0));
  live->CalS11()->ReturnData()->Sxx()->SetIValue(0, 0.9);
  // Changing the live value afterwards leaves the copy as it was.
  EXPECT_NE(frozen->ReturnData()->Sxx()->IValue(0), 0.9);
}

TEST(MeasurementDisplayChannels, ATreeGraphIsBoundToTheMeasurementAlone) {
  ThreeTraces t;
  FakeChannelOfGraph dc;
  // Graph type 4 takes the tree path. There device mode stays 0 and the set position does not
  // select data.
  dc.graph.graphType = 4;
  dc.graph.graphDataType = 2;
  dc.paramIndex = 2;
  EXPECT_TRUE(t.m.InitDisplayChannel(dc, false));
  // The tree graph gets the measurement pointer and one init call with no sweep and no data sets.
  EXPECT_EQ(dc.measurement, &t.m);
  EXPECT_FALSE(dc.sweep);
  EXPECT_TRUE(dc.dataSets.empty());
  EXPECT_EQ(dc.inits, 1);
}

TEST(MeasurementDisplayChannels, MoreTracesThanAGraphShowsRaise) {
  // 21 traces means 20 power steps and so 21 trace setups, more than the fake channel accepts.
  ThreeTraces t(21);
  ASSERT_EQ(t.m.MeasureSetups().Count(), 21);
  FakeChannelOfGraph dc;
  dc.deviceMode = 1;
  dc.paramIndex = 1;
  std::string text;
  // The third ErrorOf argument receives the error text. The code is the plain object error base.
  EXPECT_EQ(ErrorOf([&] { t.m.InitDisplayChannel(dc, false); }, nullptr, &text), ObjectErrorBase);
  EXPECT_EQ(text, "Too many traces to display");
  // The throw comes before any storing, so the channel was never initialized.
  EXPECT_EQ(dc.inits, 0);
}

// ---- Touchstone import ----

using C = model::cplx;

// Builds IQ data from the values, then attaches a name and the frequency list the import reads.
clsIQData::Ptr Set(const std::string& name, const std::vector<double>& f, const model::Vec& v) {
  clsIQData::Ptr d = model::ToIQ(v);
  d->SetName(name);
  d->SetFValues(f);
  return d;
}

// Data as the reader gives them: sets named and keyed, against 50 ohm.
std::shared_ptr<clsTouchStone> Data(const std::vector<double>& f, const std::vector<std::string>& names) {
  auto t = std::make_shared<clsTouchStone>();
  t->IQData = std::make_shared<clsTouchStone::DataSets>();
  t->Zo = clsIQ(50, 0);
  // a starts at 0.1 and grows by 0.1 per set. Point k of a set is (a + 0.01k, -a), so the second
  // set's second point is (0.21, -0.2) and no two sets or points are equal.
  double a = 0.1;
  for (const std::string& n : names) {
    model::Vec v;
    for (size_t k = 0; k < f.size(); ++k) v.emplace_back(a + 0.01 * static_cast<double>(k), -a);
    // Each set is keyed by its name, so Item("S21") finds it.
    t->IQData->Add(Set(n, f, v), n);
    a += 0.1;
  }
  return t;
}

// The order of the S-parameters on a two-port Touchstone data line.
const Strings kTwoPort = {"S11", "S21", "S12", "S22"};

// The measured values of a set: Sxx of the reflection, Sxy of the transmission.
model::Vec Measured(const clsVNACalSet::Ptr& s, bool reflection) {
  if (!s) return {};
  const clsVNAData::Ptr d = reflection ? s->ReturnData() : s->ThroughData();
  if (!d) return {};
  const clsIQData::Ptr v = reflection ? d->Sxx() : d->Sxy();
  return v ? model::FromIQ(*v) : model::Vec{};
}

TEST(MeasurementImport, TwoPortFile) {
  clsVNAMeasurement m;
  // Dual calkit is set beforehand so the test can see the import clear it.
  m.SetDualCalkit(true);
  const std::vector<double> f = {1e6, 2e6, 3e6, 4e6};
  const auto tt = Data(f, kTwoPort);
  // The given sweep has a power level and 100 frequency steps. The import replaces both with the
  // file's four frequencies.
  const SweepPtr sweep = MakeSweep({Power(-10000, 0, 2), Freq(5000000, 9000000, 100)});
  std::string why = "untouched";
  ASSERT_TRUE(m.CreateFromTouchTone(tt.get(), sweep, &why));
  // On success the reason string is left alone.
  EXPECT_EQ(why, "untouched");
  EXPECT_FALSE(m.Dirty());
  EXPECT_FALSE(m.DualCalkit());
  EXPECT_EQ(m.Sweep(), sweep);
  const SweepParameterPtr sp = sweep->SweepParam();
  EXPECT_EQ(sp->Name, "VNA_FREQUENCY");
  // 1e6 Hz over 10 is raw 100000 and 4e6 Hz is 400000. Four points need 3 steps.
  EXPECT_EQ(sp->StartValue(), 100000);
  EXPECT_EQ(sp->StopValue(), 400000);
  EXPECT_EQ(sp->Steps(), 3);
  // The imported parameter's bounds become 0 to 0x7FFFFFFF, the whole non-negative raw range.
  EXPECT_EQ(sp->MinValue, 0);
  EXPECT_EQ(sp->MaxValue, 0x7FFFFFFF);
  EXPECT_EQ(m.MeasureSetup()->TestCase(), 3);
  // One trace setup, whatever the sweep's trace count, with the file's data as measured data.
  ASSERT_EQ(m.MeasureSetups().Count(), 1);
  const clsVNAMeasureSetup::Ptr s = m.MeasureSetups().Item(1);
  EXPECT_EQ(s->TestCase(), 3);
  const clsVNADataSet::Ptr ds = s->DataSet();
  const struct {
    clsVNACalSet::Ptr set;
    bool reflection;
    const char* name;
  } table[] = {{ds->CalS11(), true, "S11"}, {ds->CalS21(), false, "S21"}, {ds->CalS12(), false, "S12"},
               {ds->CalS22(), true, "S22"}};
  for (const auto& row : table) {
    SCOPED_TRACE(row.name);
    // The file's values must come through exactly, with maximum error 0.
    EXPECT_EQ(model::MaxError(Measured(row.set, row.reflection), model::FromIQ(*tt->IQData->Item(row.name))), 0);
    const clsVNAData::Ptr d = row.reflection ? row.set->ReturnData() : row.set->ThroughData();
    EXPECT_EQ(d->FData(), f);
    ASSERT_TRUE(d->RIQData());
    // The measured data hold their own IQ object, not the file's set object.
    EXPECT_NE(d->RIQData(), tt->IQData->Item(row.name));
  }
}

TEST(MeasurementImport, OnePortFileFillsOnlyS11) {
  clsVNAMeasurement m;
  const auto tt = Data({1e6, 1.5e6}, {"S11"});
  ASSERT_TRUE(m.CreateFromTouchTone(tt.get(), MakeSweep({Freq(1000000, 2000000, 10)})));
  // A one-port file gives test case 0 and a single S11 cal set.
  EXPECT_EQ(m.MeasureSetup()->TestCase(), 0);
  ASSERT_EQ(m.MeasureSetups().Count(), 1);
  const clsVNADataSet::Ptr ds = m.MeasureSetups().Item(1)->DataSet();
  EXPECT_EQ(ds->CalSets().Count(), 1);
  EXPECT_EQ(Measured(ds->CalS11(), true).size(), 2u);
  EXPECT_FALSE(ds->CalS21());
  EXPECT_FALSE(ds->CalS22());
  // Two points, 1 and 1.5 MHz, give raw 100000 to 150000 in 1 step.
  EXPECT_EQ(m.Sweep()->SweepParam()->StartValue(), 100000);
  EXPECT_EQ(m.Sweep()->SweepParam()->StopValue(), 150000);
  EXPECT_EQ(m.Sweep()->SweepParam()->Steps(), 1);
}

TEST(MeasurementImport, UnusableFilesChangeNothing) {
  struct Case {
    const char* what;
    std::shared_ptr<clsTouchStone> tt;
    const char* said;
  };
  auto unequal = Data({1e6, 2e6, 3e6}, kTwoPort);
  // Cuts one set to two values while the others keep three, so the lengths differ.
  unequal->IQData->Item(3)->SetValues({clsIQ(0, 0), clsIQ(1, 0)});
  // A single set with no frequencies at all.
  auto empty = Data({}, {"S11"});
  // Each case names a text that the refusal reason must contain. Only four sets (two-port) or one
  // set (one-port) are accepted.
  const Case cases[] = {
      {"two sets", Data({1e6, 2e6}, {"S11", "S21"}), "2 data sets"},
      {"nine sets", Data({1e6, 2e6}, {"S11", "S21", "S31", "S12", "S22", "S32", "S13", "S23", "S33"}),
       "9 data sets"},
      {"no sets", std::make_shared<clsTouchStone>(), "0 data sets"},
      {"sets of unequal length", unequal, "differ in length"},
      {"no frequencies", empty, "no frequencies"},
      // 2^31 - 1 steps of 10 Hz end at 21,474,836,470 Hz.
      {"above the raw range", Data({1e6, 21474836480.0}, {"S11"}), "21474836480 Hz"},
      {"negative frequency", Data({-100, 2e6}, {"S11"}), "-100 Hz"},
      {"frequencies falling", Data({1e6, 3e6, 2e6}, {"S11"}), "do not increase at 2000000 Hz"},
      {"a frequency twice", Data({1e6, 2e6, 2e6}, {"S11"}), "do not increase"},
  };
  // Each case starts from a measurement with test case 13, a prior sweep, and both dual calkit and
  // dirty set. After the refusal all of these are checked for change, and so is the sweep that was
  // passed in.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clsVNAMeasurement m;
    m.MeasureSetup()->SetTestCase(13);
    const SweepPtr before = MakeSweep({Freq(1000000, 2000000, 10)});
    m.AssignSweep(before);
    m.SetDualCalkit(true);
    m.SetDirty(true);
    const SweepPtr sweep = MakeSweep({Freq(3000000, 4000000, 7)});
    std::string why;
    EXPECT_FALSE(m.CreateFromTouchTone(c.tt.get(), sweep, &why));
    EXPECT_NE(why.find(c.said), std::string::npos) << why;
    EXPECT_EQ(m.Sweep(), before);
    EXPECT_TRUE(m.Dirty());
    EXPECT_TRUE(m.DualCalkit());
    EXPECT_TRUE(m.MeasureSetup()->DualCalkit());
    EXPECT_EQ(m.MeasureSetup()->TestCase(), 13);
    EXPECT_EQ(m.MeasureSetups().Count(), 1);
    // The passed sweep keeps its raw start 300000, 7 steps and the wide bound Par gave it.
    EXPECT_EQ(sweep->SweepParam()->StartValue(), 300000);
    EXPECT_EQ(sweep->SweepParam()->Steps(), 7);
    EXPECT_EQ(sweep->SweepParam()->MaxValue, 1000000000);
  }
  clsVNAMeasurement m;
  // Null file data or a null sweep is refused.
  EXPECT_FALSE(m.CreateFromTouchTone(nullptr, MakeSweep({Freq(1000000, 2000000, 10)})));
  EXPECT_FALSE(m.CreateFromTouchTone(Data({1e6}, {"S11"}).get(), nullptr));
  // The top of the raw range is still taken.
  EXPECT_TRUE(m.CreateFromTouchTone(Data({1e6, 21474836470.0}, {"S11"}).get(), MakeSweep({Freq(0, 10, 1)})));
  EXPECT_EQ(m.Sweep()->SweepParam()->StopValue(), 0x7FFFFFFF);
}

TEST(MeasurementImport, WhileConnectedOnlyTheInstrumentsOwnRangeIsUploaded) {
  PlainEventLoop loop;
  ScopedEventLoop scope(loop);
  auto channel = std::make_shared<FakeChannel>();
  // The command talks to the fake channel. Its sent list records what would reach the instrument.
  auto command = std::make_shared<clsVNACommand>(loop);
  command->InitChannel(channel);
  ASSERT_TRUE(command->Connected());
  // The instrument's frequency parameter: 100 kHz to 6 GHz in 10 Hz steps.
  auto own = Par("VNA_FREQUENCY", kFreq, 1, 0, 0, 0);
  own->MinValue = 10000;
  own->MaxValue = 600000000;
  command->VNASweepManager()->ParameterList().Add(own, "VNA_FREQUENCY");
  clsVNAMeasurement m(command);
  // Clears traffic from setup so only what the import sends is seen.
  channel->sent.clear();

  std::string why;
  const SweepPtr sweep = MakeSweep({Freq(1000000, 2000000, 10)});
  // 7 GHz lies above the instrument's top. The import is refused before anything is sent.
  EXPECT_FALSE(m.CreateFromTouchTone(Data({1e6, 7e9, 8e9}, {"S11"}).get(), sweep, &why));
  EXPECT_EQ(why, "The frequency 7000000000 Hz is outside the instrument's range 100000 Hz to 6000000000 Hz.");
  EXPECT_TRUE(channel->sent.empty());
  // The measurement had no sweep before, and a refusal leaves it without one.
  EXPECT_FALSE(m.Sweep());
  // The passed sweep keeps its stop of 2 MHz, raw 200000.
  EXPECT_EQ(sweep->SweepParam()->StopValue(), 200000);
  // 50 kHz lies below the instrument's 100 kHz bottom.
  EXPECT_FALSE(m.CreateFromTouchTone(Data({50e3, 1e6}, {"S11"}).get(), sweep, &why));
  EXPECT_NE(why.find("50000 Hz"), std::string::npos) << why;
  EXPECT_TRUE(channel->sent.empty());

  // Inside the limits the sweep goes to the instrument.
  ASSERT_TRUE(m.CreateFromTouchTone(Data({1e6, 6e9}, {"S11"}).get(), sweep, &why));
  EXPECT_FALSE(channel->sent.empty());
  EXPECT_EQ(m.MeasureSetups().Count(), 1);
  EXPECT_FALSE(m.Dirty());
}

TEST(MeasurementImport, AnImportedMeasurementExportsTheFilesValues) {
  TempDir dir;
  // A two-port file written by hand, read by the Touchstone reader.
  dir.Write("dut.s2p",
            "! hand made\r\n# MHZ S RI R 50\r\n"
            "1 0.1 -0.1 0.5 0.25 0.45 0.2 -0.3 0.05\r\n"
            "2 0.15 -0.12 0.4 0.3 0.35 0.25 -0.25 0.1\r\n"
            "3 0.2 -0.14 0.3 0.35 0.25 0.3 -0.2 0.15\r\n");
  clsTouchStone tt;
  tt.ReadTouchTone(dir.Path(), "dut.s2p");
  clsVNAMeasurement m;
  ASSERT_TRUE(m.CreateFromTouchTone(&tt, MakeSweep({Freq(1000000, 2000000, 10)})));
  // The first line's 1 MHz becomes raw 100000.
  EXPECT_EQ(m.Sweep()->SweepParam()->StartValue(), 100000);

  clsFile out;
  out.SetFileName(dir.File("again.s2p"));
  out.FOpen(GENERIC_WRITE, CREATE_ALWAYS);
  // Exports the single trace's data set. The read-back below expects the frequencies 1, 2 and 3
  // MHz.
  m.MeasureSetups().Item(1)->DataSet()->SaveToTouchstone(out, 0, 1e6, 3e6, 3);
  // Closed before reading back, so the written data are complete on disk.
  out.FClose();
  clsTouchStone back;
  back.ReadTouchTone(dir.Path(), "again.s2p");
  ASSERT_TRUE(back.IQData);
  ASSERT_EQ(back.IQData->Count(), 4);
  for (const std::string& n : kTwoPort) {
    SCOPED_TRACE(n);
    EXPECT_EQ(back.IQData->Item(n)->FValues(), (std::vector<double>{1e6, 2e6, 3e6}));
    // The values must survive writing and reading within 1e-12 of the original file's values.
    EXPECT_LE(model::MaxError(model::FromIQ(*back.IQData->Item(n)), model::FromIQ(*tt.IQData->Item(n))), 1e-12);
  }
}

}  // namespace
