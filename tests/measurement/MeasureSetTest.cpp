// Measure ports, cycles and sets: routing, the generator-port list, copies, trees and their
// blocks; the setup port's block and tree.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "calibration/MeasurementType.h"
#include "measurement/clsVNAMeasureSet.h"
#include "measurement/clsVNAMeasureSetupPort.h"
#include "tests/calibration/TaggedText.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/FakeTreeSink.h"

namespace MT = VNAMeasType;

namespace {

// A fresh, empty calibration set.
clsVNACalSet::Ptr NewSet() { return std::make_shared<clsVNACalSet>(); }
// A fresh, empty data object.
clsVNAData::Ptr NewData() { return std::make_shared<clsVNAData>(); }

// Sets up one measure path: its kind, its connect port and its calibration set. Leaving cs at its
// default gives a path with no set.
void Path(clsVNAMeasurePort& p, int32_t type, int32_t connect, clsVNACalSet::Ptr cs = nullptr) {
  p.MeasurementType = type;
  p.ConnectPort = connect;
  p.CalSet = std::move(cs);
}

// A two-cycle set driving ports 1 and 2: g1 P1 reflection, P2 transmission; g2 the reverse.
clsVNAMeasureSet TwoCycles() {
  clsVNAMeasureSet s;
  // Only cycles 0 and 1 are in use; cycle 2 keeps its defaults.
  s.Cycles = 2;
  s.MeasureCycle(0).GeneratorPort = 1;
  Path(s.MeasureCycle(0).MeasureP1, MT::Reflection, 1, NewSet());
  Path(s.MeasureCycle(0).MeasureP2, MT::Transmission, 1, NewSet());
  s.MeasureCycle(1).GeneratorPort = 2;
  Path(s.MeasureCycle(1).MeasureP1, MT::Transmission, 2, NewSet());
  Path(s.MeasureCycle(1).MeasureP2, MT::Reflection, 2, NewSet());
  return s;
}

}  // namespace

TEST(MeasureSet, RoutesEachPathIntoItsCalibrationSetByKind) {
  clsVNAMeasureSet s = TwoCycles();
  const auto d1 = NewData(), d2 = NewData();
  // HandleData sends d1 to MeasureP1's set and d2 to MeasureP2's set of the given cycle, each
  // stored under its path's kind.
  s.HandleData(1, d1, d2);
  EXPECT_EQ(s.MeasureCycle(1).MeasureP1.CalSet->Data(MT::Transmission), d1);
  EXPECT_EQ(s.MeasureCycle(1).MeasureP2.CalSet->Data(MT::Reflection), d2);
  // Other cycles are left untouched.
  EXPECT_EQ(s.MeasureCycle(0).MeasureP1.CalSet->Data(MT::Reflection), nullptr);
  // A path without a calibration set is passed over.
  s.MeasureCycle(0).MeasureP1.CalSet = nullptr;
  // A path with no set is skipped quietly, and the other path of the same cycle still gets its
  // data.
  EXPECT_NO_THROW(s.HandleData(0, d1, d2));
  EXPECT_EQ(s.MeasureCycle(0).MeasureP2.CalSet->Data(MT::Transmission), d2);
}

TEST(MeasureSet, IQDataGoOnlyToTransmissionPaths) {
  clsVNAMeasureSet s = TwoCycles();
  const auto d1 = NewData(), d2 = NewData();
  // IQ data, and IQ isolation data below, are stored only on transmission paths; a reflection
  // path's set is not touched.
  s.HandleIQData(0, d1, d2);
  EXPECT_EQ(s.MeasureCycle(0).MeasureP1.CalSet->CalIQ(), nullptr);  // reflection: left alone
  EXPECT_NE(s.MeasureCycle(0).MeasureP2.CalSet->CalIQ(), nullptr);
  s.HandleIQIsolationData(1, d1, d2);
  EXPECT_NE(s.MeasureCycle(1).MeasureP1.CalSet->CalIQIsolation(), nullptr);
  EXPECT_EQ(s.MeasureCycle(1).MeasureP2.CalSet->CalIQIsolation(), nullptr);
  // A transmission path with no set is an error for the caller; a reflection one is not.
  s.MeasureCycle(1).MeasureP2.CalSet = nullptr;
  EXPECT_NO_THROW(s.HandleIQData(1, d1, d2));
  s.MeasureCycle(1).MeasureP1.CalSet = nullptr;
  // Now the transmission path of cycle 1 has no set, and HandleIQData raises ObjectNotSet.
  EXPECT_EQ(ErrorOf([&] { s.HandleIQData(1, d1, d2); }), RtErr::ObjectNotSet);
}

// Cycle indices 0 to 2 are valid whatever Cycles says. -1 and 3 raise SubscriptOutOfRange, also
// when they come through HandleData.
TEST(MeasureSet, CycleIndexOutsideTheThreeIsAnError) {
  clsVNAMeasureSet s = TwoCycles();
  for (int16_t c : {-1, 3})
    EXPECT_EQ(ErrorOf([&] { s.MeasureCycle(c); }), RtErr::SubscriptOutOfRange) << c;
  EXPECT_EQ(ErrorOf([&] { s.HandleData(3, NewData(), NewData()); }), RtErr::SubscriptOutOfRange);
  EXPECT_NO_THROW(s.MeasureCycle(2));
}

// The list has one entry per cycle in use, in cycle order, and generator port 0 gives -1. For
// example, ports 3, 0, 2 give 2, -1, 1, and zero cycles give an empty list.
TEST(MeasureSet, GeneratorPortListIsZeroBasedWithMinusOneForNone) {
  struct Case {
    int16_t cycles;
    std::vector<int32_t> gens;
    std::vector<int32_t> list;
  };
  const Case cases[] = {{2, {1, 2}, {0, 1}}, {2, {1, 0}, {0, -1}}, {3, {3, 0, 2}, {2, -1, 1}},
                        {1, {7}, {0}},       {0, {1}, {}}};
  for (const Case& c : cases) {
    clsVNAMeasureSet s;
    s.Cycles = c.cycles;
    for (size_t i = 0; i < c.gens.size(); ++i) s.MeasureCycle(static_cast<int16_t>(i)).GeneratorPort = c.gens[i];
    // The list is rebuilt only by SetupPortCycles, so after Cycles changes the test calls it
    // again.
    s.SetupPortCycles();
    EXPECT_EQ(s.GenCycleList(), c.list) << "cycles " << c.cycles;
  }
  // Emptied again when the set has no cycles left.
  clsVNAMeasureSet s = TwoCycles();
  s.SetupPortCycles();
  s.Cycles = 0;
  s.SetupPortCycles();
  EXPECT_TRUE(s.GenCycleList().empty());
}

// CopyFrom copies Cycles and the cycles in use deeply, resets every cycle beyond them to defaults
// (generator 0, kind 0, no set), and leaves the generator list empty.
TEST(MeasureSet, CopyIsDeepAndResetsTheCyclesNotInUse) {
  clsVNAMeasureSet src = TwoCycles();
  src.Cycles = 1;
  src.MeasureCycle(0).MeasureP1.CalSet->Key = "P1-P1";
  src.SetupPortCycles();
  clsVNAMeasureSet dst = TwoCycles();
  dst.MeasureCycle(2).GeneratorPort = 3;
  dst.CopyFrom(src);
  EXPECT_EQ(dst.Cycles, 1);
  const auto& p = dst.MeasureCycle(0).MeasureP1;
  EXPECT_EQ(p.MeasurementType, MT::Reflection);
  EXPECT_EQ(p.ConnectPort, 1);
  ASSERT_NE(p.CalSet, nullptr);
  // The copy's path holds a new set object that carries the same key.
  EXPECT_NE(p.CalSet, src.MeasureCycle(0).MeasureP1.CalSet);
  EXPECT_EQ(p.CalSet->Key, "P1-P1");
  for (int16_t c : {1, 2}) {
    EXPECT_EQ(dst.MeasureCycle(c).GeneratorPort, 0);
    EXPECT_EQ(dst.MeasureCycle(c).MeasureP1.MeasurementType, 0);
    EXPECT_EQ(dst.MeasureCycle(c).MeasureP2.CalSet, nullptr);
  }
  EXPECT_TRUE(dst.GenCycleList().empty());  // the list is not copied
  // A source path with no set leaves the target with none.
  src.MeasureCycle(0).MeasureP2.CalSet = nullptr;
  // GetCopy copies in the same way: a source path with no set stays without one instead of getting
  // a fresh set.
  const auto copy = src.GetCopy();
  EXPECT_EQ(copy->MeasureCycle(0).MeasureP2.CalSet, nullptr);
  EXPECT_NE(copy->MeasureCycle(0).MeasureP1.CalSet, nullptr);
}

TEST(MeasureSet, TreeShowsCyclesAndPorts) {
  clsVNAMeasureSet s = TwoCycles();
  s.MeasureCycle(1).MeasureP1.CalSet = nullptr;
  s.MeasureCycle(1).MeasureP1.MeasurementType = 0;
  FakeTreeSink t;
  // The root lists Cycles and then one node per cycle in use; each cycle node lists its generator
  // port and its two measure ports.
  const auto root = s.AddToTree(t, ITreeSink::NoNode);
  EXPECT_EQ(t.At(root).text, "MeasureSet");
  EXPECT_EQ(t.At(root).colour, 0xFF0000u);
  EXPECT_TRUE(t.At(root).expanded);
  EXPECT_EQ(t.ChildTexts(root), (std::vector<std::string>{"Cycles = 2", "MeasureCycle #0", "MeasureCycle #1"}));
  const auto c1 = t.Children(root)[2];
  EXPECT_EQ(t.ChildTexts(c1), (std::vector<std::string>{"GeneratorPort = 2", "MeasurePort P1", "MeasurePort P2"}));
  const auto p1 = t.Children(c1)[1], p2 = t.Children(c1)[2];
  // A kind of 0 shows no letters, while Reflection shows as "R".
  EXPECT_EQ(t.ChildTexts(p1), (std::vector<std::string>{"ConnectPort = 2", "MeasurementType = "}));
  // P1 has neither a set nor a kind and stays collapsed. P2 has a set, so it is expanded and
  // carries the set's subtree as its third child.
  EXPECT_FALSE(t.At(p1).expanded);  // no data on this path
  EXPECT_TRUE(t.At(p2).expanded);
  EXPECT_EQ(t.ChildTexts(p2).at(1), "MeasurementType = R");
  EXPECT_EQ(t.ChildTexts(p2).size(), 3u);  // and the calibration set's subtree
}

TEST(MeasureSetFile, RoundTripWritesOnlyCyclesInUse) {
  TaggedText io;
  clsVNAMeasureSet s = TwoCycles();
  // Options 4 writes only the cycles in use, one block per cycle with its two port blocks, and
  // writes no calibration sets.
  const std::string text = io.Write([&](clsFile& f) { s.SaveToFile(f, "MS", 4); });
  EXPECT_EQ(text.rfind("<VNAMeasureSet MS\r\nCycles 2\r\n<VNAMeasureCycle C0\r\nGeneratorPort 1\r\n"
                       "<VNAMeasurePort P1\r\nMeasurementType 1\r\nConnectPort 1\r\n!VNAMeasurePort\r\n",
                       0),
            0u)
      << text;
  // With Cycles at 2 only C0 and C1 are written, so no C2 block appears.
  EXPECT_EQ(text.find("C2"), std::string::npos);
  EXPECT_EQ(text.find("VNACalSet"), std::string::npos);  // options 4: no calibration sets

  clsVNAMeasureSet back;
  // Pre-filled values show that reading first resets every cycle and port.
  back.MeasureCycle(2).GeneratorPort = 3;
  back.MeasureCycle(0).MeasureP1.CalSet = NewSet();
  // With true the helper consumes the opening line, so the name comes back empty.
  EXPECT_EQ(io.Read(text, [&](clsFile& f) { return back.ReadFromFile(f); }, true), "");
  EXPECT_EQ(back.Cycles, 2);
  EXPECT_EQ(back.MeasureCycle(1).GeneratorPort, 2);
  EXPECT_EQ(back.MeasureCycle(1).MeasureP1.MeasurementType, MT::Transmission);
  EXPECT_EQ(back.MeasureCycle(1).MeasureP1.ConnectPort, 2);
  EXPECT_EQ(back.MeasureCycle(1).MeasureP2.MeasurementType, MT::Reflection);
  EXPECT_EQ(back.MeasureCycle(2).GeneratorPort, 0);              // reset before reading
  EXPECT_EQ(back.MeasureCycle(0).MeasureP1.CalSet, nullptr);     // so is every port
  // The opening line read by the set itself gives its name.
  clsVNAMeasureSet named;
  EXPECT_EQ(io.Read(text, [&](clsFile& f) { return named.ReadFromFile(f); }), "MS");
}

TEST(MeasureSetFile, CalibrationSetsTravelWithOption2) {
  TaggedText io;
  clsVNAMeasurePort p;
  Path(p, MT::Transmission, 3, NewSet());
  p.CalSet->Key = "P1-P3";
  p.CalSet->MeasurementType = 0x82;
  // Options 2 writes the port's calibration set as a nested block with an empty name.
  const std::string text = io.Write([&](clsFile& f) { p.SaveToFile(f, "P1", 2); });
  EXPECT_NE(text.find("<VNACalSet \r\n"), std::string::npos) << text;
  clsVNAMeasurePort back;
  // Reading creates a new set for the port from the nested block.
  io.Read(text, [&](clsFile& f) { return back.ReadFromFile(f); }, true);
  ASSERT_NE(back.CalSet, nullptr);
  EXPECT_NE(back.CalSet, p.CalSet);
  EXPECT_EQ(back.CalSet->Key, "P1-P3");
  EXPECT_EQ(back.CalSet->MeasurementType, 0x82);
  EXPECT_EQ(back.MeasurementType, MT::Transmission);
  EXPECT_EQ(back.ConnectPort, 3);
}

// With Cycles 1 already read, the C1 block lies beyond the cycles in use and is skipped. The
// unknown block, including its own Cycles line, and the P9 port block are skipped as well. Reading
// stops at !VNAMeasureSet, so the trailing Cycles 2 is never read.
TEST(MeasureSetFile, CycleBlocksBeyondCyclesAndUnknownBlocksAreSkipped) {
  TaggedText io;
  const std::string text =
      "Cycles 1\r\n"
      "<Unknown X\r\nCycles 3\r\n!Unknown\r\n"
      "<VNAMeasureCycle C1\r\nGeneratorPort 2\r\n!VNAMeasureCycle\r\n"
      "<VNAMeasureCycle C0\r\nGeneratorPort 3\r\n"
      "<VNAMeasurePort P9\r\nMeasurementType 2\r\n!VNAMeasurePort\r\n"
      "<VNAMeasurePort P2\r\nMeasurementType 2.5\r\nConnectPort 3\r\n!VNAMeasurePort\r\n"
      "!VNAMeasureCycle\r\n"
      "!VNAMeasureSet\r\nCycles 2\r\n";
  clsVNAMeasureSet s;
  io.Read(text, [&](clsFile& f) { return s.ReadFromFile(f); });
  EXPECT_EQ(s.Cycles, 1);
  EXPECT_EQ(s.MeasureCycle(0).GeneratorPort, 3);
  EXPECT_EQ(s.MeasureCycle(0).MeasureP1.MeasurementType, 0);  // "P9" skipped
  EXPECT_EQ(s.MeasureCycle(0).MeasureP2.MeasurementType, 2);  // 2.5 rounds half to even
  EXPECT_EQ(s.MeasureCycle(1).GeneratorPort, 0);
}

// Each bad value raises an error that quotes the line after "(reading", and the set keeps its
// whole earlier state. Cases: a cycle name that is not a number, a word for Cycles, a non-numeric
// ConnectPort, and a generator port too large for its field, which gives Overflow. The last two
// texts are cut short, but they raise before reaching the end.
TEST(MeasureSetFile, BadValuesRaiseNamingTheLineAndKeepTheSet) {
  TaggedText io;
  const struct {
    const char* text;
    int32_t number;
  } cases[] = {
      {"Cycles 1\r\n<VNAMeasureCycle Cx\r\nGeneratorPort 1\r\n!VNAMeasureCycle\r\n!VNAMeasureSet\r\n",
       RtErr::TypeMismatch},
      {"Cycles two\r\n!VNAMeasureSet\r\n", RtErr::TypeMismatch},
      {"Cycles 1\r\n<VNAMeasureCycle C0\r\nGeneratorPort 1\r\n<VNAMeasurePort P1\r\nConnectPort x1\r\n",
       RtErr::TypeMismatch},
      {"Cycles 1\r\n<VNAMeasureCycle C0\r\nGeneratorPort 1e12\r\n", RtErr::Overflow},
  };
  for (const auto& c : cases) {
    clsVNAMeasureSet s = TwoCycles();
    const Error e = CaughtError([&] { io.Read(c.text, [&](clsFile& f) { return s.ReadFromFile(f); }); });
    EXPECT_EQ(e.Number, c.number) << c.text;
    EXPECT_NE(e.Description.find("(reading \""), std::string::npos) << e.Description;
    EXPECT_EQ(s.Cycles, 2) << c.text;
    EXPECT_EQ(s.MeasureCycle(0).GeneratorPort, 1) << c.text;
    EXPECT_EQ(s.MeasureCycle(0).MeasureP1.ConnectPort, 1) << c.text;
    EXPECT_NE(s.MeasureCycle(1).MeasureP2.CalSet, nullptr) << c.text;
  }
}

// Running out of text without a closing line simply ends the block, and the values already read
// are kept.
TEST(MeasureSetFile, EndOfFileEndsTheBlockKeepingWhatWasRead) {
  TaggedText io;
  clsVNAMeasureSet s;
  io.Read(std::string("Cycles 1\r\n<VNAMeasureCycle C0\r\nGeneratorPort 2\r\n"),
          [&](clsFile& f) { return s.ReadFromFile(f); });
  EXPECT_EQ(s.Cycles, 1);
  EXPECT_EQ(s.MeasureCycle(0).GeneratorPort, 2);
}

// ---------------------------------------------------------------- setup ports

TEST(MeasureSetupPort, GenderTexts) {
  // Only 0, 1 and 2 have a text; any other value, negative ones included, gives an empty string.
  const std::pair<int32_t, const char*> cases[] = {{0, "Female"}, {1, "Male"}, {2, "Neutral"}, {3, ""}, {-1, ""}};
  for (const auto& [v, t] : cases) EXPECT_EQ(clsVNAMeasureSetupPort::PortGenderString(v), t) << v;
}

TEST(MeasureSetupPortFile, RoundTripKeepsConnectorsWithBlanks) {
  TaggedText io;
  clsVNAMeasureSetupPort p;
  p.SetMeasureFromP0(MT::Signal);
  p.SetMeasureFromP1(1);
  p.SetMeasureFromP2(14);
  p.SetMeasureFromP3(6);
  p.SetPortGender(1);
  p.SetPortConnector("3.5 mm");
  const std::string text = io.Write([&](clsFile& f) { p.SaveToFile(f, "P2", 0); });
  // The masks are written as decimal numbers, so MT::Signal appears as 16777216, and the connector
  // is written as the rest of its line, blanks included.
  EXPECT_EQ(text,
            "<VNAMeasureSetupPort P2\r\nMeasureFromP0 16777216\r\nMeasureFromP1 1\r\nMeasureFromP2 14\r\n"
            "MeasureFromP3 6\r\nPortGender 1\r\nPortConnector 3.5 mm\r\n!VNAMeasureSetupPort\r\n");
  clsVNAMeasureSetupPort back;
  EXPECT_EQ(io.Read(text, [&](clsFile& f) { return back.ReadFromFile(f); }), "P2");
  EXPECT_EQ(back.MeasureFromP0(), MT::Signal);
  EXPECT_EQ(back.MeasureFromP1(), 1);
  EXPECT_EQ(back.MeasureFromP2(), 14);
  // The mask written as 6 reads back as Transmission | Isolation.
  EXPECT_EQ(back.MeasureFromP3(), MT::Transmission | MT::Isolation);
  EXPECT_EQ(back.PortGender(), 1);
  EXPECT_EQ(back.PortConnector(), "3.5 mm");
  // A name without blanks reads as before; a key inside the name does not take the line.
  for (const char* name : {"SMA", "N 50 MeasureFromP1 3"}) {
    p.SetPortConnector(name);
    clsVNAMeasureSetupPort r;
    io.Read(io.Write([&](clsFile& f) { p.SaveToFile(f, "P1", 0); }), [&](clsFile& f) { return r.ReadFromFile(f); });
    EXPECT_EQ(r.PortConnector(), name);
    EXPECT_EQ(r.MeasureFromP1(), 1);
  }
}

TEST(MeasureSetupPortFile, ReadingStartsFromTheDefaults) {
  TaggedText io;
  clsVNAMeasureSetupPort p;
  p.SetMeasureFromP1(3);
  p.SetPortGender(2);
  p.SetPortConnector("N");
  // Reading starts from the defaults, so a block holding only its closing line leaves masks 0,
  // gender 0 and the connector "Generic".
  io.Read(std::string("!VNAMeasureSetupPort\r\n"), [&](clsFile& f) { return p.ReadFromFile(f); });
  EXPECT_EQ(p.MeasureFromP1(), 0);
  EXPECT_EQ(p.PortGender(), 0);
  EXPECT_EQ(p.PortConnector(), "Generic");
  // A nested unknown block does not end the port block early.
  io.Read(std::string("<Extra\r\nMeasureFromP2 9\r\n!Extra\r\nMeasureFromP2 2\r\n!VNAMeasureSetupPort\r\n"
                      "MeasureFromP3 2\r\n"),
          [&](clsFile& f) { return p.ReadFromFile(f); });
  EXPECT_EQ(p.MeasureFromP2(), 2);
  EXPECT_EQ(p.MeasureFromP3(), 0);
}

TEST(MeasureSetupPortFile, ALetterForAGenderRaisesAndKeepsThePort) {
  TaggedText io;
  clsVNAMeasureSetupPort p;
  p.SetMeasureFromP1(1);
  p.SetPortConnector("SMA");
  // The letter for the gender raises TypeMismatch, and the MeasureFromP1 2 read earlier in the
  // same block is not applied.
  const Error e = CaughtError([&] {
    io.Read(std::string("MeasureFromP1 2\r\nPortGender M\r\n!VNAMeasureSetupPort\r\n"),
            [&](clsFile& f) { return p.ReadFromFile(f); });
  });
  EXPECT_EQ(e.Number, RtErr::TypeMismatch);
  EXPECT_NE(e.Description.find("PortGender M"), std::string::npos);
  EXPECT_EQ(p.MeasureFromP1(), 1);
  EXPECT_EQ(p.PortConnector(), "SMA");
}

TEST(MeasureSetupPort, TreeListsOnlyMasksInUse) {
  clsVNAMeasureSetupPort p;
  FakeTreeSink t;
  auto n = p.AddToTree(t, ITreeSink::NoNode);
  EXPECT_EQ(t.At(n).text, "MeasureSetupPort");
  EXPECT_EQ(t.At(n).colour, 0xFF0000u);
  // Gender and connector are always listed. The masks follow only when they are non-zero, P0
  // before P3, as letters: "Si" for Signal and "GI" for 6.
  EXPECT_EQ(t.ChildTexts(n), (std::vector<std::string>{"Gender = Female", "Conn. = Generic"}));
  p.SetMeasureFromP3(6);
  p.SetMeasureFromP0(MT::Signal);
  p.SetPortGender(2);
  n = p.AddToTree(t, ITreeSink::NoNode);
  EXPECT_EQ(t.ChildTexts(n), (std::vector<std::string>{"Gender = Neutral", "Conn. = Generic", "From P0 = Si",
                                                       "From P3 = GI"}));
  // Copies carry the connector and all four masks.
  clsVNAMeasureSetupPort c;
  // CopyFrom also copies the gender.
  c.CopyFrom(p);
  EXPECT_EQ(c.MeasureFromP3(), 6);
  EXPECT_EQ(c.PortGender(), 2);
}
