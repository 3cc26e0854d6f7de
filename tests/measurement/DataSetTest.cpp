/*
 * These tests cover the data set's in-memory behaviour: finding calibration sets by position, key
 * and shortcut name, the announcements it forwards from the sets it follows, calibration state,
 * detector references and their staleness, the display tree, deep copies and interpolation. Most
 * tests build FourPaths, which adds the sets and then calls SetupCalSets. The tests call
 * SetupCalSets again after any change to the collection before they rely on the shortcuts. Each
 * announcement carries the set's shortcut name, an action number and a payload whose type depends
 * on the action.
 */
#include <gtest/gtest.h>

#include "measurement/clsVNADataSet.h"
#include "tests/measurement/Model.h"
#include "tests/support/FakeTreeSink.h"

using namespace model;

namespace {

// param stays a std::any because its type depends on the action: the tests read it as int32_t for
// action 6 and as int16_t for action 4.
struct Heard {
  std::string name;
  int32_t action;
  std::any param;
};

// A four-path set-up plus a level set and a set of a name without shortcut.
struct FourPaths {
  clsVNADataSet ds;
  std::vector<Heard> heard;
  // Holds the subscription for the fixture's lifetime so that the lambda keeps filling heard.
  Event<const std::string&, int32_t, const std::any&>::Subscription sub;
  // The order of adding fixes positions 1 to 6 (S11, S21, S12, S22, the level set, then X), which
  // the tests below check. Subscribing after SetupCalSets keeps the set-up itself out of heard.
  FourPaths() {
    AddReflection(ds, 1);
    AddTransmission(ds, 2, 1);
    AddTransmission(ds, 1, 2);
    AddReflection(ds, 2);
    clsVNACalSet::Ptr level = ds.AddCalSet("P1-P0");
    level->MeasurePort = 1;
    // A Signal set on measure port 1 is named S10, as MeasurementString shows below.
    level->MeasurementType = MT::Signal;
    ds.AddCalSet("X");  // no kind: no name, no shortcut
    ds.SetupCalSets();
    sub = ds.DataChannelAction.Subscribe(
        [this](const std::string& n, int32_t a, const std::any& p) { heard.push_back({n, a, p}); });
  }
};

TEST(DataSet, NewDataSetDefaults) {
  clsVNADataSet ds;
  // A new data set starts with both calibration switches on and with no sets, shortcuts, staleness
  // or interpolation.
  EXPECT_TRUE(ds.UseCalibration());
  EXPECT_TRUE(ds.UsePortCalibration());
  EXPECT_FALSE(ds.DisableTwoPort());
  EXPECT_FALSE(ds.TwoPortMeasurement());
  EXPECT_FALSE(ds.IsPortCal);
  EXPECT_EQ(ds.PortDelayTimeps, 0);
  EXPECT_EQ(ds.PortCalibrationPower, 0);
  // With no sets there is nothing to ask, so the calibration state is true; FourPaths, whose sets
  // have no standards, gives false.
  EXPECT_TRUE(ds.CalibrationState());
  EXPECT_EQ(ds.MeasurementString(), "");
  EXPECT_FALSE(ds.IsCalibrationStale(25, 25, 0.2));
  EXPECT_FALSE(ds.GetInterpolation(1e6, 2e6, 10));
  EXPECT_FALSE(ds.CalSet(1));
  EXPECT_FALSE(ds.CalSet("P1-P1"));
}

TEST(DataSet, SetsByPositionKeyAndName) {
  FourPaths s;
  clsVNADataSet& ds = s.ds;
  EXPECT_EQ(ds.CalSets().Count(), 6);
  // Names follow collection order, each followed by a space; X has no kind and therefore no name,
  // so it is missing.
  EXPECT_EQ(ds.MeasurementString(), "S11 S21 S12 S22 S10 ");
  EXPECT_EQ(ds.CalSet(1), ds.CalS11());
  EXPECT_EQ(ds.CalSet("p2-p1"), ds.CalS21());  // keys ignore letter case
  EXPECT_EQ(ds.CalSet(3)->Key, "P1-P2");
  EXPECT_EQ(ds.CalS12(), ds.CalSet("P1-P2"));
  EXPECT_EQ(ds.CalS22(), ds.CalSet(4));
  EXPECT_EQ(ds.CalS10(), ds.CalSet(5));
  EXPECT_FALSE(ds.CalS20());
  EXPECT_FALSE(ds.CalS33());
  // Positions outside 1 to 6 give nothing rather than raising an error.
  EXPECT_FALSE(ds.CalSet(0));
  EXPECT_FALSE(ds.CalSet(7));
  EXPECT_FALSE(ds.GetCalSet("P3-P3"));
  EXPECT_TRUE(ds.TwoPortMeasurement());
  // An existing key hands back its set.
  EXPECT_EQ(ds.AddCalSet("P1-P1"), ds.CalS11());
  EXPECT_EQ(ds.CalSets().Count(), 6);
}

TEST(DataSet, RemovingATransmissionSetEndsTheTwoPortMeasurement) {
  FourPaths s;
  s.ds.CalSets().Remove("P1-P2");
  // Refreshes the shortcuts from the changed collection; with only one transmission set left, the
  // data set is no longer two-port.
  s.ds.SetupCalSets();
  EXPECT_FALSE(s.ds.CalS12());
  EXPECT_FALSE(s.ds.TwoPortMeasurement());
}

TEST(DataSet, OnlyShortcutSetsAreFollowed) {
  FourPaths s;
  const std::vector<double> f = Grid(3);
  // X has no shortcut, so loading a standard into it produces no announcement.
  s.ds.CalSet("X")->SetCalOpen(Trace(f, Constant(3, 1)));
  EXPECT_TRUE(s.heard.empty());
  s.ds.CalS21()->SetThroughData(nullptr);  // an arrival of nothing is announced as it is
  ASSERT_EQ(s.heard.size(), 1u);
  EXPECT_EQ(s.heard[0].name, "S21");
  EXPECT_EQ(s.heard[0].action, 6);
  // For action 6 the payload is the kind of data that arrived, here MT::Transmission.
  EXPECT_EQ(std::any_cast<int32_t>(s.heard[0].param), MT::Transmission);
}

TEST(DataSet, SetRequestsReachTheDisplayWithTheSetsName) {
  FourPaths s;
  // A set's own request is forwarded as action 4 under the set's shortcut name, with an int16_t
  // payload of 0.
  s.ds.CalS21()->CloseCalibration();
  ASSERT_EQ(s.heard.size(), 1u);
  EXPECT_EQ(s.heard[0].name, "S21");
  EXPECT_EQ(s.heard[0].action, 4);
  EXPECT_EQ(std::any_cast<int16_t>(s.heard[0].param), 0);
  s.heard.clear();
  // The reset makes each followed set send action 1, in collection order.
  s.ds.ResetCalibrationAndData();
  std::vector<std::string> names;
  for (const Heard& h : s.heard) {
    EXPECT_EQ(h.action, 1);
    names.push_back(h.name);
  }
  // The set without a shortcut is not followed.
  EXPECT_EQ(names, (std::vector<std::string>{"S11", "S21", "S12", "S22", "S10"}));
}

// The calibration state asks every set in turn and is true only when each of them has its
// standards. Asking for Isolation gives false, because no set was given isolation data.
TEST(DataSet, CalibrationStateAsksEverySet) {
  FourPaths s;
  const std::vector<double> f = Grid(3);
  EXPECT_FALSE(s.ds.CalibrationState());
  // Every set gets all five standards whatever its kind, so the result does not depend on which
  // standards a given kind needs.
  for (const clsVNACalSet::Ptr& set : s.ds.CalSets()) {
    set->SetCalOpen(Trace(f, Constant(3, 1)));
    set->SetCalShort(Trace(f, Constant(3, -1)));
    set->SetCalLoad(Trace(f, Constant(3, 0)));
    set->SetCalThrough(Trace(f, Constant(3, 1)));
    set->SetCalSignal(Trace(f, Constant(3, 1)));
  }
  EXPECT_TRUE(s.ds.CalibrationState());
  EXPECT_FALSE(s.ds.CalibrationState(MT::Isolation));
}

// ---------------------------------------------------------------- detector references

TEST(DataSet, DetectorReferencesGoToTheSetsOfThePort) {
  FourPaths s;
  const std::vector<double> f = Grid(3);
  const clsVNAData::Ptr offset = Trace(f, Constant(3, cplx(0.01, 0)));
  // The same trace object, compared by pointer, goes to every set measuring at port 1, the level
  // set P1-P0 included. Every other set gets nothing.
  s.ds.SetOffsetCalibration(1, offset);
  for (const clsVNACalSet::Ptr& set : s.ds.CalSets())
    EXPECT_EQ(set->CalOffset() == offset, set->MeasurePort == 1) << set->Key;
  s.ds.SetAmplitudeCalibration(2, Trace(f, Constant(3, 1)));
  for (const clsVNACalSet::Ptr& set : s.ds.CalSets())
    EXPECT_EQ(static_cast<bool>(set->CalAmpRef()), set->MeasurePort == 2) << set->Key;
  // The reset clears both references on every set.
  s.ds.ResetDetectorCalibration();
  for (const clsVNACalSet::Ptr& set : s.ds.CalSets()) {
    EXPECT_FALSE(set->CalOffset());
    EXPECT_FALSE(set->CalAmpRef());
  }
}

// Each set's offset and amplitude references are compared with the current temperature of their
// port against the 0.2 limit. A difference of 0.2 stays within the limit and 0.21 is stale. Port 3
// is given no temperature, so with both references present it is not stale.
TEST(DataSet, StaleDetectorCalibration) {
  const std::vector<double> f = Grid(3);
  auto ref = [&](double temperature) {
    clsVNAData::Ptr t = Trace(f, Constant(3, 1));
    t->Temperature = temperature;
    return t;
  };
  struct Case {
    const char* name;
    int16_t port;
    double offsetTemp, ampTemp, now;
    bool stale;
  };
  const Case cases[] = {
      {"0.2 off is within the limit", 1, 30.2, 30.0, 30.0, false},
      {"0.21 off is stale", 1, 30.0, 30.21, 30.0, true},
      {"port 2 against its own temperature", 2, 40.0, 40.1, 40.0, false},
      {"port 3 only needs both references", 3, 0, 99, 30.0, false},
  };
  for (const Case& c : cases) {
    clsVNADataSet ds;
    const clsVNACalSet::Ptr set = AddTransmission(ds, c.port, 1);
    set->SetCalOffset(ref(c.offsetTemp));
    set->SetCalAmpRef(ref(c.ampTemp));
    // The port that is not under test gets -50, far from every reference, so comparing against the
    // wrong port would show up as stale.
    const double p1 = c.port == 1 ? c.now : -50, p2 = c.port == 2 ? c.now : -50;
    EXPECT_EQ(ds.IsCalibrationStale(p1, p2, 0.2), c.stale) << c.name;
  }
  clsVNADataSet missing;
  // A set with an offset reference but no amplitude reference counts as stale whatever the
  // temperatures.
  AddReflection(missing, 3)->SetCalOffset(ref(0));
  EXPECT_TRUE(missing.IsCalibrationStale(0, 0, 0.2));
  clsVNADataSet level;
  level.AddCalSet("P1-P0")->MeasurementType = MT::Signal;
  // A level set without references is not stale.
  EXPECT_FALSE(level.IsCalibrationStale(0, 0, 0.2));
}

// ---------------------------------------------------------------- tree

TEST(DataSet, TreeWithItsSetsExpanded) {
  clsVNADataSet ds;
  AddReflection(ds, 1);
  AddTransmission(ds, 2, 1);
  ds.SetupCalSets();
  FakeTreeSink tree;
  const ITreeSink::Node top = tree.AddChild(ITreeSink::NoNode, "Measurement");
  const ITreeSink::Node n = ds.AddToTree(tree, top);
  EXPECT_EQ(tree.Text(n), "DataSet");
  // 0xFF0000 is the same colour value that the measure-set and setup-port nodes use in
  // MeasureSetTest.
  EXPECT_EQ(tree.At(n).colour, 0xFF0000u);
  EXPECT_TRUE(tree.At(n).expanded);
  EXPECT_EQ(tree.At(n).parent, top);
  const std::vector<std::string> children = tree.ChildTexts(n);
  // The first child reports the two-port switch; then comes one expanded node per set, in
  // collection order.
  EXPECT_EQ(children, (std::vector<std::string>{"TwoPort = False", "CalSet P1-P1", "CalSet P2-P1"}));
  for (ITreeSink::Node c : tree.Children(n))
    if (tree.Text(c).rfind("CalSet", 0) == 0) {
      EXPECT_TRUE(tree.At(c).expanded) << tree.Text(c);
    }
  tree.AppendText(n, " (2)");
  EXPECT_EQ(tree.Text(n), "DataSet (2)");
}

// ---------------------------------------------------------------- copies and resampling

TEST(DataSet, CopiesAreDeepAndKeepTheirOwnPortCalibration) {
  FourPaths s;
  const std::vector<double> f = Grid(5);
  s.ds.CalS11()->SetCalOpen(Trace(f, Constant(5, 1)));
  s.ds.SetDisableTwoPort(true);
  s.ds.SetUseCalibration(false);
  s.ds.IsPortCal = true;
  s.ds.PortDelayTimeps = 77;
  s.ds.PortCalibrationPower = -3;
  // The source gets its own PortCalibrationData to show that the copy keeps the one it already
  // had.
  s.ds.PortCalibrationData = std::make_shared<clsVNADataSet>();
  clsVNADataSet copy;
  const clsVNADataSet::Ptr own = std::make_shared<clsVNADataSet>();
  copy.PortCalibrationData = own;
  // CopyFrom takes a pointer. It copies the sets deeply, copies the switches, delay and power, and
  // rebuilds the shortcuts, but keeps the target's PortCalibrationData.
  copy.CopyFrom(&s.ds);
  ASSERT_EQ(copy.CalSets().Count(), 6);
  for (int32_t k = 1; k <= 6; ++k) {
    EXPECT_NE(copy.CalSet(k), s.ds.CalSet(k));
    EXPECT_EQ(copy.CalSets().KeyAt(k), s.ds.CalSets().KeyAt(k));
  }
  EXPECT_NE(copy.CalS11()->CalOpen(), s.ds.CalS11()->CalOpen());
  EXPECT_TRUE(copy.CalS11()->CalOpen());
  EXPECT_TRUE(copy.DisableTwoPort());
  EXPECT_FALSE(copy.UseCalibration());
  EXPECT_TRUE(copy.IsPortCal);
  EXPECT_EQ(copy.PortDelayTimeps, 77);
  EXPECT_EQ(copy.PortCalibrationPower, -3);
  EXPECT_EQ(copy.PortCalibrationData, own);
  EXPECT_TRUE(copy.TwoPortMeasurement());
  EXPECT_EQ(copy.CalS21(), copy.CalSet("P2-P1"));
  // GetCopy builds a new data set holding the same six sets.
  EXPECT_EQ(s.ds.GetCopy()->CalSets().Count(), 6);
}

TEST(DataSet, InterpolationStopsAtASetWithoutTerms) {
  const std::vector<double> f = Grid(101);
  const Terms e(f, 1, 0);
  clsVNADataSet ds;
  const clsVNACalSet::Ptr s11 = AddReflection(ds, 1);
  const clsVNACalSet::Ptr s22 = AddReflection(ds, 2);
  // Port 3 has no standards and so no terms. Interpolation stops at this third set, and the result
  // holds only the two sets before it.
  AddReflection(ds, 3);  // no standards, no terms
  const clsVNACalSet::Ptr s21 = AddTransmission(ds, 2, 1);
  ds.SetupCalSets();
  for (const clsVNACalSet::Ptr& s : {s11, s22}) {
    s->SetCalOpen(Trace(f, e.MeasureReflect(Constant(101, 1)).m11));
    s->SetCalShort(Trace(f, e.MeasureReflect(Constant(101, -1)).m11));
    s->SetCalLoad(Trace(f, e.MeasureReflect(Constant(101, 0)).m11));
  }
  ds.SetDisableTwoPort(true);
  // 25 steps from f[10] to f[60] give 26 samples: 25 intervals plus both ends.
  const clsVNADataSet::Ptr r = ds.GetInterpolation(f[10], f[60], 25);
  ASSERT_TRUE(r);
  ASSERT_EQ(r->CalSets().Count(), 2);
  EXPECT_EQ(r->CalSet(1)->CalOpen()->NrSamples(), 26);
  // The stop leaves the switches and shortcuts out, and never leaves the data set updating:
  // its own arrivals are announced again.
  EXPECT_FALSE(r->DisableTwoPort());
  // The result carries neither the switches nor the shortcuts until SetupCalSets is called on it.
  EXPECT_FALSE(r->CalS11());
  r->SetupCalSets();
  int said = 0;
  auto sub = r->DataChannelAction.Subscribe([&](const std::string&, int32_t, const std::any&) { ++said; });
  r->CalS11()->SetCalOpen(Trace(Grid(26), Constant(26, 1)));
  EXPECT_EQ(said, 1);
  // A first set without terms gives nothing at all.
  clsVNADataSet none;
  AddReflection(none, 1);
  // When the very first set has no terms, nothing at all comes back.
  EXPECT_FALSE(none.GetInterpolation(f[0], f[50], 10));
}

}  // namespace
