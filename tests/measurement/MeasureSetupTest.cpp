// The measure setup: the fifteen port configurations with their measurement cycles,
// calibration sets and steps, with and without dual kits; rebuilds, kit elements, copies and
// the "VNAMeasureSetup" block.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "calibration/MeasurementType.h"
#include "measurement/clsVNAMeasureSetup.h"
#include "tests/calibration/TaggedText.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/FakeTreeSink.h"

namespace MT = VNAMeasType;

namespace {

// Kind names in bit order, as the tables write them.
std::string Kinds(int32_t t) {
  // The order of this array sets the order of the names, so 0x86 (128 + 4 + 2) reads "Thr, Iso,
  // Tru".
  const std::pair<int32_t, const char*> names[] = {{1, "RL"},    {2, "Thr"},    {4, "Iso"},   {8, "Imp"},
                                                   {16, "Open"}, {32, "Short"}, {64, "Load"}, {128, "Tru"},
                                                   {MT::Signal, "Sig"}};
  std::string r;
  for (const auto& [bit, name] : names)
    if (t & bit) r += (r.empty() ? "" : ", ") + std::string(name);
  return r;
}

// "g2: P1 Open(2), P2 Iso(1); g1: ..." for the cycles in use.
std::string Cycles(const clsVNAMeasureSet& s) {
  std::string r;
  // Only the first Cycles entries are listed, whatever the later cycles hold.
  for (int16_t c = 0; c < s.Cycles; ++c) {
    const clsVNAMeasureCycle& cy = s.MeasureCycle(c);
    std::string paths;
    for (const auto* p : {&cy.MeasureP1, &cy.MeasureP2}) {
      // An unused path is skipped, so a cycle with neither path prints just "g0:".
      if (p->MeasurementType == 0) continue;
      paths += (paths.empty() ? " P" : ", P") + std::string(p == &cy.MeasureP1 ? "1 " : "2 ") +
               Kinds(p->MeasurementType) + "(" + std::to_string(p->ConnectPort) + ")";
    }
    // The first cycle takes no "; " separator.
    r += (c ? "; g" : "g") + std::to_string(cy.GeneratorPort) + ":" + paths;
  }
  return r;
}

std::vector<std::string> Steps(const clsVNAMeasureSetup& s) {
  std::vector<std::string> r;
  // One string per calibration step, in step order.
  for (const auto& m : s.CalMeasureSets()) r.push_back(Cycles(*m));
  return r;
}

std::string CalSets(const clsVNAMeasureSetup& s) {
  std::string r;
  // Calibration sets in the data set's order, each as its key followed by its kinds.
  for (const auto& cs : s.DataSet()->CalSets())
    r += (r.empty() ? "" : "; ") + cs->Key + " " + Kinds(cs->MeasurementType);
  return r;
}

// The shorthand of the step table: "1-3 gG: PP Open, Short, Load (G)".
std::vector<std::string> OSL(int path, int g) {
  std::vector<std::string> r;
  for (const char* k : {"Open", "Short", "Load"})
    r.push_back("g" + std::to_string(g) + ": P" + std::to_string(path) + " " + k + "(" + std::to_string(g) + ")");
  return r;
}
// "gA: P1 (A) with gB: P2 (B)" for the standards given.
std::vector<std::string> Dual(int g1, int g2, std::vector<const char*> kinds) {
  // With dual kits, one step measures the same standard on both ports in two cycles: Dual(1, 2,
  // {"Open"}) gives "g1: P1 Open(1); g2: P2 Open(2)".
  std::vector<std::string> r;
  for (const char* k : kinds)
    r.push_back("g" + std::to_string(g1) + ": P1 " + k + "(" + std::to_string(g1) + "); g" + std::to_string(g2) +
                ": P2 " + k + "(" + std::to_string(g2) + ")");
  return r;
}
std::vector<std::string> Cat(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> r;
  for (const auto& p : parts) r.insert(r.end(), p.begin(), p.end());
  return r;
}

// The kinds held by a completed reflection calibration set and by a completed transmission set.
const std::string kRL = "RL, Open, Short, Load";
const std::string kThr = "Thr, Iso, Imp, Tru";

struct Case {
  int16_t testCase;
  std::string measure;
  std::string calSets;
  std::vector<std::string> steps, dualSteps;
};

std::vector<Case> Table() {
  // A two-port through is a single step of two cycles, one for each generator, each pairing a
  // through with the far port's sink impedance.
  const std::vector<std::string> thru12 = {"g1: P1 Imp(2), P2 Tru(1); g2: P1 Tru(2), P2 Imp(1)"};
  // With port 3 as the generator, only one path is measured, so through and impedance come in two
  // cycles of one path each.
  const std::vector<std::string> thru13 = {"g3: P1 Tru(3); g1: P1 Imp(3)"};
  const std::vector<std::string> thru23 = {"g3: P2 Tru(3); g2: P2 Imp(3)"};
  // Case 3 without dual kits has eight steps (3 + 3 + isolation + through); with them, open and
  // short are joined, load shares a step with isolation, and four are left. Case 13 has no
  // impedance bit, case 11 only throughs, case 12 no steps at all.
  return {
      {0, "g1: P1 RL(1)", "P1-P1 " + kRL, OSL(1, 1), OSL(1, 1)},
      {1, "g2: P2 RL(2)", "P2-P2 " + kRL, OSL(2, 2), OSL(2, 2)},
      {2, "g1: P1 RL(1); g2: P2 RL(2)", "P1-P1 " + kRL + "; P2-P2 " + kRL, Cat({OSL(1, 1), OSL(2, 2)}),
       Dual(1, 2, {"Open", "Short", "Load"})},
      {3, "g1: P1 RL(1), P2 Thr(1); g2: P1 Thr(2), P2 RL(2)",
       "P1-P1 " + kRL + "; P2-P1 " + kThr + "; P1-P2 " + kThr + "; P2-P2 " + kRL,
       Cat({OSL(1, 1), OSL(2, 2), {"g1: P2 Iso(1); g2: P1 Iso(2)"}, thru12}),
       Cat({Dual(1, 2, {"Open", "Short"}), {"g1: P1 Load(1), P2 Iso(1); g2: P1 Iso(2), P2 Load(2)"}, thru12})},
      {4, "g1: P2 RL(1)", "P2-P1 " + kRL, OSL(2, 1), OSL(2, 1)},
      {5, "g2: P1 RL(2)", "P1-P2 " + kRL, OSL(1, 2), OSL(1, 2)},
      {6, "g3: P2 RL(3)", "P2-P3 " + kRL, OSL(2, 3), OSL(2, 3)},
      {7, "g3: P1 RL(3)", "P1-P3 " + kRL, OSL(1, 3), OSL(1, 3)},
      {8, "g1: P1 RL(1); g3: P1 Thr(3), P2 RL(3)", "P1-P1 " + kRL + "; P1-P3 " + kThr + "; P2-P3 " + kRL,
       Cat({OSL(1, 1), OSL(2, 3), {"g3: P1 Iso(3)"}, thru13}),
       Cat({Dual(1, 3, {"Open", "Short"}), {"g1: P1 Load(1); g3: P1 Iso(3), P2 Load(3)"}, thru13})},
      {9, "g2: P2 RL(2); g3: P1 RL(3), P2 Thr(3)", "P2-P2 " + kRL + "; P1-P3 " + kRL + "; P2-P3 " + kThr,
       Cat({OSL(1, 3), OSL(2, 2), {"g3: P2 Iso(3)"}, thru23}),
       Cat({Dual(3, 2, {"Open", "Short"}), {"g3: P1 Load(3), P2 Iso(3); g2: P2 Load(2)"}, thru23})},
      {10, "g1: P1 RL(1), P2 Thr(1); g2: P1 Thr(2), P2 RL(2); g3: P1 Thr(3), P2 Thr(3)",
       "P1-P1 " + kRL + "; P2-P1 " + kThr + "; P1-P2 " + kThr + "; P2-P2 " + kRL + "; P1-P3 " + kThr + "; P2-P3 " +
           kThr,
       Cat({OSL(1, 1), OSL(2, 2), {"g1: P2 Iso(1); g2: P1 Iso(2)", "g3: P1 Iso(3)", "g3: P2 Iso(3)"}, thru12,
            thru13, thru23}),
       Cat({Dual(1, 2, {"Open", "Short"}),
            {"g1: P1 Load(1), P2 Iso(1); g2: P1 Iso(2), P2 Load(2)", "g3: P1 Iso(3)", "g3: P2 Iso(3)"}, thru12,
            thru13, thru23})},
      {11, "g3: P1 Thr(3), P2 Thr(3)", "P1-P3 Thr, Tru; P2-P3 Thr, Tru", {"g3: P1 Tru(3)", "g3: P2 Tru(3)"},
       {"g3: P1 Tru(3)", "g3: P2 Tru(3)"}},
      {12, "g0: P1 Sig(0), P2 Sig(0)", "P1-P0 Sig; P2-P0 Sig", {}, {}},
      {13, "g1: P1 RL(1), P2 Thr(1)", "P1-P1 " + kRL + "; P2-P1 Thr, Iso, Tru",
       Cat({OSL(1, 1), {"g1: P2 Iso(1)", "g1: P2 Tru(1)"}}),
       {"g1: P1 Open(1)", "g1: P1 Short(1)", "g1: P1 Load(1), P2 Iso(1)", "g1: P2 Tru(1)"}},
  };
}

// Every path linked to the data set's calibration set of its key.
void ExpectLinked(const clsVNAMeasureSetup& s, const std::string& what) {
  // The measurement set followed by each calibration step.
  std::vector<clsVNAMeasureSet::Ptr> sets{s.MeasureSet()};
  for (const auto& m : s.CalMeasureSets()) sets.push_back(m);
  for (const auto& m : sets)
    for (int16_t c = 0; c < m->Cycles; ++c)
      for (const auto* p : {&m->MeasureCycle(c).MeasureP1, &m->MeasureCycle(c).MeasureP2}) {
        if (p->MeasurementType == 0) continue;
        // Each used path needs a calibration set that is the very object the data set returns for
        // its key and that shares a kind bit with the path.
        ASSERT_NE(p->CalSet, nullptr) << what;
        EXPECT_EQ(s.DataSet()->GetCalSet(p->CalSet->Key), p->CalSet) << what;
        EXPECT_TRUE(p->CalSet->MeasurementType & p->MeasurementType) << what;
      }
}

}  // namespace

TEST(MeasureSetup, FifteenTestCasesBuildTheirCyclesSetsAndSteps) {
  for (const Case& c : Table()) {
    for (bool dual : {false, true}) {
      const std::string what = "case " + std::to_string(c.testCase) + (dual ? " dual" : "");
      clsVNAMeasureSetup s;
      // The kit setting is made first, so that SetTestCase builds with it.
      s.SetDualCalkit(dual);
      s.SetTestCase(c.testCase);
      EXPECT_EQ(Cycles(*s.MeasureSet()), c.measure) << what;
      EXPECT_EQ(CalSets(s), c.calSets) << what;
      EXPECT_EQ(Steps(s), dual ? c.dualSteps : c.steps) << what;
      ExpectLinked(s, what);
      // Rebuilding the completed bits against the same data set changes nothing.
      s.RefreshMeasureSets(s.DataSet());
      EXPECT_EQ(Steps(s), dual ? c.dualSteps : c.steps) << what << " again";
      EXPECT_EQ(CalSets(s), c.calSets) << what << " again";
      EXPECT_EQ(Cycles(*s.MeasureSet()), c.measure) << what << " again";
    }
  }
}

TEST(MeasureSetup, CompletionWritesTheImpliedBitsIntoThePorts) {
  clsVNAMeasureSetup s;
  s.SetTestCase(3);
  EXPECT_EQ(s.MeasureP1()->MeasureFromP1(), 1);
  // The transmission is completed to 14 = 2 | 4 | 8 (through, isolation, sink impedance).
  EXPECT_EQ(s.MeasureP1()->MeasureFromP2(), 14);
  EXPECT_EQ(s.MeasureP2()->MeasureFromP1(), 14);
  EXPECT_EQ(s.MeasureP2()->MeasureFromP2(), 1);
  s.SetTestCase(13);  // completion off: through and isolation bits as the table wrote them
  // 0x86 = 2 | 4 | 128: no sink impedance, and the other direction stays 0.
  EXPECT_EQ(s.MeasureP2()->MeasureFromP1(), 0x86);
  EXPECT_EQ(s.MeasureP1()->MeasureFromP2(), 0);
  s.SetTestCase(10);
  EXPECT_EQ(s.MeasureP1()->MeasureFromP3(), 14);
  EXPECT_EQ(s.MeasureP2()->MeasureFromP3(), 14);
}

TEST(MeasureSetup, NewSetupHasNoCyclesUntilATestCaseIsSet) {
  clsVNAMeasureSetup s;
  // A new setup is custom (14) with no bits, so nothing is built.
  EXPECT_EQ(s.TestCase(), 14);
  EXPECT_EQ(s.MeasureSet()->Cycles, 0);
  EXPECT_EQ(s.CalMeasureSets().Count(), 0);
  EXPECT_EQ(s.DataSet()->CalSets().Count(), 0);
  EXPECT_FALSE(s.DualCalkit());
  EXPECT_EQ(s.MeasureP1()->PortConnector(), "Generic");
}

TEST(MeasureSetup, TestCaseLetAlwaysReplacesTheDataSetAndRaisesUpdate) {
  clsVNAMeasureSetup s;
  int updates = 0;
  s.Update.Connect([&] { ++updates; });
  s.SetTestCase(0);
  const auto first = s.DataSet();
  const auto firstSet = s.MeasureSet();
  // Setting the same value again still rebuilds: two Update events, a new data set and a new
  // measurement set.
  s.SetTestCase(0);
  EXPECT_EQ(updates, 2);
  EXPECT_NE(s.DataSet(), first);
  EXPECT_NE(s.MeasureSet(), firstSet);
  // A value outside 0-14 clears the bits and builds nothing.
  for (int16_t v : {15, -1}) {
    // Case 3 is set first, so there are bits and steps to clear.
    s.SetTestCase(3);
    s.SetTestCase(v);
    EXPECT_EQ(s.TestCase(), v);
    EXPECT_EQ(s.MeasureSet()->Cycles, 0) << v;
    EXPECT_EQ(s.CalMeasureSets().Count(), 0) << v;
    EXPECT_EQ(s.DataSet()->CalSets().Count(), 0) << v;
    EXPECT_EQ(s.MeasureP1()->MeasureFromP2(), 0) << v;
  }
  // 14 keeps hand-made bits: a transmission with only isolation calibrated.
  s.MeasureP2()->SetMeasureFromP1(MT::Isolation);
  s.SetTestCase(14);
  EXPECT_EQ(Steps(s), (std::vector<std::string>{"g1: P2 Iso(1)"}));
  EXPECT_EQ(Cycles(*s.MeasureSet()), "g0:");  // a cycle with neither path used
  EXPECT_EQ(CalSets(s), "P2-P1 Iso");
}

TEST(MeasureSetup, DualCalkitRebuildsOnlyOnChangeAndKeepsTheDataSet) {
  clsVNAMeasureSetup s;
  s.SetTestCase(3);
  const auto ds = s.DataSet();
  const auto steps = Steps(s);
  const auto ms = s.MeasureSet();
  s.SetDualCalkit(false);
  // The same value returns early: the measurement set object stays the one from before.
  EXPECT_EQ(s.MeasureSet(), ms);  // the same value does nothing
  s.SetDualCalkit(true);
  EXPECT_EQ(s.CalMeasureSets().Count(), 4);
  EXPECT_NE(s.MeasureSet(), ms);
  // Switching back restores the eight steps and keeps the data set and its sets.
  s.SetDualCalkit(false);
  EXPECT_EQ(Steps(s), steps);
  EXPECT_EQ(s.DataSet(), ds);
  EXPECT_EQ(CalSets(s), "P1-P1 " + kRL + "; P2-P1 " + kThr + "; P1-P2 " + kThr + "; P2-P2 " + kRL);
}

TEST(MeasureSetup, AFourthCycleIsRefusedBeforeAnythingChanges) {
  clsVNAMeasureSetup s;
  s.SetTestCase(2);
  const auto ds = s.DataSet();
  const auto steps = Steps(s);
  const std::string measure = Cycles(*s.MeasureSet());
  int updates = 0;
  s.Update.Connect([&] { ++updates; });
  // A signal and all three generator positions: four cycles in the measurement set.
  s.MeasureP1()->SetMeasureFromP0(MT::Signal);
  s.MeasureP1()->SetMeasureFromP3(MT::Reflection);
  std::string source, text;
  // ErrorOf gives the error number and fills in its source and text.
  EXPECT_EQ(ErrorOf([&] { s.SetTestCase(14); }, &source, &text),
            ObjectErrorBase + clsVNAMeasureSetup::kTooManyCycles);
  EXPECT_EQ(source, "clsVNAMeasureSetup.RebuildMeasureSets");
  EXPECT_NE(text.find("three"), std::string::npos);
  // The refusal comes before any change: same case, no Update, same data set, steps and cycles.
  EXPECT_EQ(s.TestCase(), 2);
  EXPECT_EQ(updates, 0);
  EXPECT_EQ(s.DataSet(), ds);
  EXPECT_EQ(Steps(s), steps);
  EXPECT_EQ(Cycles(*s.MeasureSet()), measure);
  // The refused bits stay in the ports, so the dialog can put back the masks it held before.
  EXPECT_EQ(s.MeasureP1()->MeasureFromP0(), MT::Signal);  // the user's bits stay for the dialog to restore
  // The same through a rebuild against another data set.
  auto other = std::make_shared<clsVNADataSet>();
  // The check also runs when the rebuild would move to another data set, which is then not taken.
  EXPECT_NE(ErrorOf([&] { s.RefreshMeasureSets(other); }), 0);
  EXPECT_EQ(s.DataSet(), ds);
  // Refused when the dual-kit join would need it too: the switch keeps its value.
  s.MeasureP1()->SetMeasureFromP0(0);
  s.MeasureP1()->SetMeasureFromP3(0);
  s.SetTestCase(2);
  EXPECT_NO_THROW(s.SetDualCalkit(true));
  EXPECT_TRUE(s.DualCalkit());
}

TEST(MeasureSetup, NoCustomMaskGivesACalibrationStepAFourthCycle) {
  // Every cycle a step gains is appended to a step of one cycle (isolation, through and the
  // far-port sink impedance; the dual-kit joins), so the refusal of a fourth cycle only ever
  // comes from the measurement set. Checked over a spread of custom masks of the four
  // calibration-relevant bits on all six generator positions, with and without dual kits.
  uint32_t seed = 12345;
  // A fixed-seed linear congruential generator, so each run checks the same masks; each value
  // keeps four bits, one for each of the kinds RL, Thr, Iso, Imp.
  auto next = [&] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0xF;
  };
  int16_t most = 0;
  for (int n = 0; n < 1500; ++n) {
    int32_t f[6];
    // f[0..2] are P1's masks from generators 1 to 3, f[3..5] those of P2.
    for (int32_t& v : f) v = static_cast<int32_t>(next());
    for (bool dual : {false, true}) {
      clsVNAMeasureSetup s;
      s.SetDualCalkit(dual);
      for (int g = 1; g <= 3; ++g) {
        // For g = 1, P1 takes f[0] and P2 takes f[3].
        s.MeasureP1()->SetMeasureFrom(g, f[g - 1]);
        s.MeasureP2()->SetMeasureFrom(g, f[g + 2]);
      }
      // Without a signal at most three generators are used, so the measurement set stays within
      // three cycles and any error here would have to come from a step.
      ASSERT_EQ(ErrorOf([&] { s.SetTestCase(14); }), 0) << n << (dual ? " dual" : "");
      // The largest number of cycles found in any step; it must never exceed 2.
      for (const auto& step : s.CalMeasureSets()) most = std::max(most, step->Cycles);
    }
  }
  EXPECT_EQ(most, 2);
}

TEST(MeasureSetup, RefreshWithNoDataSetIsIgnored) {
  clsVNAMeasureSetup s;
  s.SetTestCase(0);
  const auto ds = s.DataSet();
  // A null data set is ignored and the current one kept.
  s.RefreshMeasureSets(nullptr);
  EXPECT_EQ(s.DataSet(), ds);
  auto other = std::make_shared<clsVNADataSet>();
  // A new data set replaces the old one, and the calibration sets are rebuilt in it.
  s.RefreshMeasureSets(other);
  EXPECT_EQ(s.DataSet(), other);
  EXPECT_EQ(CalSets(s), "P1-P1 " + kRL);
}

TEST(MeasureSetup, MatingGender) {
  // 0 and 1 swap, 2 stays 2, and any other value gives 0.
  const std::pair<int32_t, int32_t> cases[] = {{0, 1}, {1, 0}, {2, 2}, {3, 0}, {-1, 0}};
  for (const auto& [v, m] : cases) EXPECT_EQ(clsVNAMeasureSetup::MatingGender(v), m) << v;
}

TEST(MeasureSetup, CalElementsFromTheDefaultKitManager) {
  clsVNACalKitManager mgr;
  clsVNAMeasureSetup s;
  // Without a kit manager no elements are set, and the result is false.
  EXPECT_FALSE(s.ConfigureCalElements(nullptr, 1e6, 1e9));
  s.SetTestCase(3);
  ASSERT_TRUE(s.ConfigureCalElements(&mgr, 1e6, 1e9));
  // Female ports mate with male standards; a through with both ports' connectors.
  const auto p11 = s.CalSet("P1-P1")->CalKit();
  ASSERT_NE(p11, nullptr);
  // The reflection set gets the three standards open, short and load.
  EXPECT_EQ(p11->Elements().Count(), 3);
  EXPECT_EQ(p11->Element("Open")->PortGender1, 1);
  EXPECT_EQ(p11->Element("Load")->ElementType, 3);
  const auto p21 = s.CalSet("P2-P1")->CalKit();
  ASSERT_NE(p21, nullptr);
  EXPECT_EQ(p21->Elements().Count(), 1);
  // With both ports at their default gender, both ends of the through get gender 1.
  EXPECT_EQ(p21->Element("Through")->PortGender1, 1);
  EXPECT_EQ(p21->Element("Through")->PortGender2, 1);
  // A male port 2: its reflection standards are female, the through male-female either way.
  s.MeasureP2()->SetPortGender(1);
  ASSERT_TRUE(s.ConfigureCalElements(&mgr, 1e6, 1e9));
  EXPECT_EQ(s.CalSet("P2-P2")->CalKit()->Element("Short")->PortGender1, 0);
  EXPECT_EQ(s.CalSet("P1-P1")->CalKit()->Element("Short")->PortGender1, 1);
  const auto t = s.CalSet("P1-P2")->CalKit()->Element("Through");
  // With a male port 2, the two ends of the through differ.
  EXPECT_NE(t->PortGender1, t->PortGender2);
  // No element for a neutral port: False, the others still get their kits, a set without any
  // loses the kit it had.
  s.MeasureP2()->SetPortGender(2);
  EXPECT_FALSE(s.ConfigureCalElements(&mgr, 1e6, 1e9));
  // The neutral port's reflection set loses its kit; P1-P1 keeps its own.
  EXPECT_EQ(s.CalSet("P2-P2")->CalKit(), nullptr);
  EXPECT_NE(s.CalSet("P1-P1")->CalKit(), nullptr);
  // Isolation or sink impedance only: no kit, and nothing missing.
  clsVNAMeasureSetup iso;
  iso.MeasureP2()->SetMeasureFromP1(MT::Isolation);
  iso.SetTestCase(14);
  iso.CalSet("P2-P1")->SetCalKit(std::make_shared<clsVNACalKit>());
  EXPECT_TRUE(iso.ConfigureCalElements(&mgr, 1e6, 1e9));
  // A set holding only isolation has its kit removed, and nothing is counted as missing, so the
  // result is true.
  EXPECT_EQ(iso.CalSet("P2-P1")->CalKit(), nullptr);
}

TEST(MeasureSetup, CopyIsIndependentAndLinkedToItsOwnDataSet) {
  clsVNAMeasureSetup src;
  src.SetTestCase(3);
  // A hand-made bit while the case stays 3, so the copy must carry the bits instead of rebuilding
  // them from the table.
  src.MeasureP1()->SetMeasureFromP3(MT::Reflection);  // hand-made, TestCase still 3
  src.SetTraceName("S21 (Pwr=-10)");
  src.FStart = 1e6;
  src.FList = std::vector<double>{1e6, 2e6};
  int updates = 0;
  clsVNAMeasureSetup dst;
  dst.Update.Connect([&] { ++updates; });
  const auto portObject = dst.MeasureP1();
  dst.CopyFrom(src);
  EXPECT_EQ(updates, 1);
  // The copy writes into the existing port objects instead of replacing them.
  EXPECT_EQ(dst.MeasureP1(), portObject);  // ports copied in place
  EXPECT_EQ(dst.TestCase(), 3);
  EXPECT_EQ(dst.MeasureP1()->MeasureFromP3(), MT::Reflection);
  EXPECT_EQ(dst.TraceName(), "S21 (Pwr=-10)");
  EXPECT_EQ(dst.FStart, 1e6);
  EXPECT_EQ(Steps(dst), Steps(src));
  EXPECT_EQ(CalSets(dst), CalSets(src));
  EXPECT_NE(dst.DataSet(), src.DataSet());
  ExpectLinked(dst, "copy");
  // The copy links its paths to its own data set's calibration sets, not to the source's.
  EXPECT_NE(dst.MeasureSet()->MeasureCycle(0).MeasureP1.CalSet, src.MeasureSet()->MeasureCycle(0).MeasureP1.CalSet);
  // Changing the copy's masks and steps leaves the source's 14 and its eight steps alone.
  dst.MeasureP2()->SetMeasureFromP1(0);
  dst.CalMeasureSets().Clear();
  EXPECT_EQ(src.MeasureP2()->MeasureFromP1(), 14);
  EXPECT_EQ(src.CalMeasureSets().Count(), 8);
  EXPECT_EQ(src.GetCopy()->CalMeasureSets().Count(), 8);
}

TEST(MeasureSetup, TreeShowsPortsSetsAndSteps) {
  clsVNAMeasureSetup s;
  s.SetTestCase(2);
  s.SetTraceName("S11");
  FakeTreeSink t;
  const auto n = s.AddToTree(t, ITreeSink::NoNode);
  EXPECT_EQ(t.At(n).text, "MeasureSetup");
  EXPECT_EQ(t.At(n).colour, 0xFF0000u);
  const auto kids = t.ChildTexts(n);
  const std::vector<std::string> head{"Trace Name = S11",         "Test Case  = 2",         "MeasureSetupPort P1",
                                      "MeasureSetupPort P2",      "MeasureSetupPort P3",    "MeasureSet (Measure)",
                                      "MeasureSet (Cal1)"};
  // Seven head rows, then Cal2 to Cal6 for case 2's six steps, then the data set: thirteen
  // children.
  ASSERT_EQ(kids.size(), 7u + 5u + 1u);
  EXPECT_EQ(std::vector<std::string>(kids.begin(), kids.begin() + 7), head);
  EXPECT_EQ(kids[11], "MeasureSet (Cal6)");
  EXPECT_EQ(kids[12], "DataSet");
}

// ---------------------------------------------------------------- the block

namespace {
std::string Saved(TaggedText& io, const clsVNAMeasureSetup& s, int32_t options = 6) {
  // Each call here writes the block with the options value 6 unless another is given.
  return io.Write([&](clsFile& f) { s.SaveToFile(f, "MasterSetup", options); });
}
}  // namespace

TEST(MeasureSetupFile, RoundTripKeepsStepsMasksAndConnectors) {
  TaggedText io;
  clsVNAMeasureSetup s;
  s.SetDualCalkit(true);
  s.SetTestCase(3);
  s.SetTraceName("S21 (Pwr=-10)");
  s.MeasureP3()->SetPortConnector("3.5 mm");
  s.MeasureP1()->SetPortConnector("N 50");
  s.FStart = 5;
  const std::string text = Saved(io, s);
  // rfind from 0 returning 0 means the text starts with these lines; lines end in CRLF and
  // booleans are written as True or False.
  EXPECT_EQ(text.rfind("<VNAMeasureSetup MasterSetup\r\nTestCase 3\r\nTraceName S21 (Pwr=-10)\r\nDualCalkit True\r\n"
                       "<VNAMeasureSetupPort P1\r\n",
                       0),
            0u);
  EXPECT_NE(text.find("<VNAMeasureSet MeasureSet\r\n"), std::string::npos);
  EXPECT_NE(text.find("<VNADataSet DataSet\r\n"), std::string::npos);
  // FStart is not written, so reading keeps the 7 set on the target.
  EXPECT_EQ(text.find("FStart"), std::string::npos);

  clsVNAMeasureSetup back;
  back.FStart = 7;
  EXPECT_EQ(io.Read(text, [&](clsFile& f) { return back.ReadFromFile(f); }, true), "");
  EXPECT_EQ(back.TestCase(), 3);
  EXPECT_TRUE(back.DualCalkit());
  EXPECT_EQ(back.TraceName(), "S21 (Pwr=-10)");
  EXPECT_EQ(back.MeasureP3()->PortConnector(), "3.5 mm");
  EXPECT_EQ(back.MeasureP1()->PortConnector(), "N 50");
  EXPECT_EQ(back.MeasureP2()->MeasureFromP1(), 14);
  EXPECT_EQ(back.FStart, 7);
  EXPECT_EQ(Steps(back), Steps(s));
  EXPECT_EQ(Cycles(*back.MeasureSet()), Cycles(*s.MeasureSet()));
  EXPECT_EQ(CalSets(back), CalSets(s));
  ExpectLinked(back, "read");
  EXPECT_EQ(back.MeasureSet()->GenCycleList(), (std::vector<int32_t>{0, 1}));
  // Kits chosen from the connectors read back.
  clsVNACalKitManager mgr;
  // "N 50" is not in the generic kit, so that port gets no kit and the result is false.
  EXPECT_FALSE(back.ConfigureCalElements(&mgr, 1e6, 1e9));  // "N 50" is not in the generic kit
}

TEST(MeasureSetupFile, OlderAndSparseBlocks) {
  TaggedText io;
  // Three "CalSet" blocks keep their order; no "TestCase" line gives 14; no "MeasureSet" block
  // gives an empty one; a legacy calibration set joins the data set once.
  const std::string text =
      "DualCalkit False\r\n"
      "<VNAMeasureSetupPort P2\r\nMeasureFromP1 2\r\n!VNAMeasureSetupPort\r\n"
      "<VNAMeasureSetupPort P7\r\nMeasureFromP1 1\r\n!VNAMeasureSetupPort\r\n"
      "<VNAMeasureSet CalSet\r\nCycles 1\r\n<VNAMeasureCycle C0\r\nGeneratorPort 1\r\n"
      "<VNAMeasurePort P1\r\nMeasurementType 16\r\nConnectPort 1\r\n!VNAMeasurePort\r\n!VNAMeasureCycle\r\n"
      "!VNAMeasureSet\r\n"
      "<VNAMeasureSet CalSet\r\nCycles 1\r\n<VNAMeasureCycle C0\r\nGeneratorPort 1\r\n"
      "<VNAMeasurePort P1\r\nMeasurementType 32\r\nConnectPort 1\r\n!VNAMeasurePort\r\n!VNAMeasureCycle\r\n"
      "!VNAMeasureSet\r\n"
      "<VNAMeasureSet Other\r\nCycles 1\r\n!VNAMeasureSet\r\n"
      "<VNAMeasureSet CalSet\r\nCycles 1\r\n<VNAMeasureCycle C0\r\nGeneratorPort 2\r\n"
      "<VNAMeasurePort P1\r\nMeasurementType 64\r\nConnectPort 2\r\n!VNAMeasurePort\r\n!VNAMeasureCycle\r\n"
      "!VNAMeasureSet\r\n"
      "<VNACalSet \r\nKey P9-P9\r\nMeasurementType 1\r\n!VNACalSet\r\n"
      "<VNACalSet \r\nKey P9-P9\r\nMeasurementType 2\r\n!VNACalSet\r\n"
      "<Unknown\r\nTestCase 3\r\n!Unknown\r\n"
      "!VNAMeasureSetup\r\n";
  clsVNAMeasureSetup s;
  // Set to case 0 and trace name "Old" first, to show what a block that lacks those lines leaves.
  s.SetTestCase(0);
  s.SetTraceName("Old");
  io.Read(text, [&](clsFile& f) { return s.ReadFromFile(f); });
  // Without a "TestCase" line the case becomes 14; the trace name keeps its earlier value.
  EXPECT_EQ(s.TestCase(), 14);
  EXPECT_EQ(s.TraceName(), "Old");
  EXPECT_EQ(s.MeasureSet()->Cycles, 0);
  // The three "CalSet" blocks become steps in file order; the block named "Other" is not added.
  EXPECT_EQ(Steps(s), (std::vector<std::string>{"g1: P1 Open(1)", "g1: P1 Short(1)", "g2: P1 Load(2)"}));
  EXPECT_EQ(s.MeasureP2()->MeasureFromP1(), 2);      // read, not completed
  // "P7" is skipped, so P1 keeps the bit of case 0.
  EXPECT_EQ(s.MeasureP1()->MeasureFromP1(), 1);      // kept: "P7" is skipped
  // The legacy "P9-P9" set joins once, in front of the sets the steps read.
  EXPECT_EQ(CalSets(s), "P9-P9 RL; P1-P1 Open, Short; P1-P2 Load");
}

TEST(MeasureSetupFile, BadInputRaisesNamingTheLineAndKeepsTheSetup) {
  TaggedText io;
  const struct {
    const char* text;
    int32_t number;
  } cases[] = {
      {"TestCase x\r\n!VNAMeasureSetup\r\n", RtErr::TypeMismatch},
      {"DualCalkit Maybe\r\n!VNAMeasureSetup\r\n", RtErr::TypeMismatch},
      {"TestCase 2\r\n<VNAMeasureSet MeasureSet\r\nCycles 1\r\n<VNAMeasureCycle Cz\r\n", RtErr::TypeMismatch},
      {"TestCase 2\r\n<VNAMeasureSetupPort P1\r\nPortGender F\r\n", RtErr::TypeMismatch},
  };
  for (const auto& c : cases) {
    clsVNAMeasureSetup s;
    s.SetTestCase(3);
    const auto ds = s.DataSet();
    // The last two cases fail inside nested blocks; the error is still reported under the setup's
    // own read.
    const Error e = CaughtError([&] { io.Read(c.text, [&](clsFile& f) { return s.ReadFromFile(f); }); });
    EXPECT_EQ(e.Number, c.number) << c.text;
    EXPECT_EQ(e.Source, "clsVNAMeasureSetup.ReadFromFile") << c.text;
    EXPECT_NE(e.Description.find("(reading \""), std::string::npos) << e.Description;
    // After any of the failures, the setup keeps case 3, its data set, its eight steps and its
    // completed mask.
    EXPECT_EQ(s.TestCase(), 3);
    EXPECT_EQ(s.DataSet(), ds);
    EXPECT_EQ(s.CalMeasureSets().Count(), 8);
    EXPECT_EQ(s.MeasureP1()->MeasureFromP2(), 14);
  }
  // Cut off by the end of the file: "Unexpected End of File", the setup as it was.
  clsVNAMeasureSetup s;
  s.SetTestCase(1);
  const Error e = CaughtError([&] {
    io.Read(std::string("TestCase 3\r\n<VNAMeasureSetupPort P1\r\nMeasureFromP1 1\r\n!VNAMeasureSetupPort\r\n"),
            [&](clsFile& f) { return s.ReadFromFile(f); });
  });
  EXPECT_NE(e.Description.find("Unexpected End of File"), std::string::npos) << e.Description;
  EXPECT_EQ(s.TestCase(), 1);
  // Case 1 measures only P2, so P1's mask of 0 shows that the port line read before the end was
  // not applied.
  EXPECT_EQ(s.MeasureP1()->MeasureFromP1(), 0);
  EXPECT_EQ(s.CalMeasureSets().Count(), 3);
}
