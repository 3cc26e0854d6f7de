// The "VNADataSet" block: round trips, older blocks, the sink-standard move and bad input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "measurement/clsVNADataSet.h"
#include "tests/calibration/TaggedText.h"
#include "tests/measurement/Model.h"
#include "tests/support/ErrorOf.h"

using namespace model;

namespace {

// Writes the data set as a block named "Trace1" through the TaggedText helper and returns the
// written text. The options default to 6, the value every round trip in this file uses.
std::string Save(TaggedText& io, const clsVNADataSet& ds, int32_t options = 6) {
  return io.Write([&](clsFile& f) { ds.SaveToFile(f, "Trace1", options); });
}

// Replaces only the first occurrence of what. If what is absent the text comes back unchanged, so
// a pattern that does not match would quietly leave the good block in place.
std::string Replace(std::string text, const std::string& what, const std::string& by) {
  const size_t p = text.find(what);
  if (p != std::string::npos) text.replace(p, what.size(), by);
  return text;
}

// Lists the keys of the data set's calibration sets in collection order. Positions in the
// collection are 1-based, so the loop runs from 1 through Count().
std::vector<std::string> Keys(const clsVNADataSet& ds) {
  std::vector<std::string> k;
  for (int32_t i = 1; i <= ds.CalSets().Count(); ++i) k.push_back(ds.CalSets().KeyAt(i));
  return k;
}

// One announcement captured from DataChannelAction. The payload's type depends on the action, so
// kind holds the int32_t payload only for action 6 and is 0 otherwise.
struct Heard {
  std::string name;
  int32_t action;
  int32_t kind;
};

// Reading a saved block restores the sets and their finished terms but keeps the reader's own
// DisableTwoPort, UseCalibration, delay and power, while IsPortCal comes back false.
TEST(DataSetFile, WrittenAndReadBackWithTheReadersFlags) {
  TaggedText io;
  TwoPortBench b(301, 0);
  b.Calibrate();
  b.Measure();
  b.ds.NormalizeMeasurement();
  const std::string text = Save(io, b.ds);
  // rfind with position 0 tests for a prefix: the opening line with the block's name, version 1,
  // and then the first set, P1-P1.
  EXPECT_EQ(text.rfind("<VNADataSet Trace1\r\nDataSetVersion 1\r\n<VNACalSet P1-P1\r\n", 0), 0u);
  // 13 is the length of "!VNADataSet\r\n", so this checks that the closing line ends the text.
  EXPECT_EQ(text.substr(text.size() - 13), "!VNADataSet\r\n");

  clsVNADataSet back;
  back.SetDisableTwoPort(true);
  back.SetUseCalibration(false);
  back.IsPortCal = true;
  back.PortDelayTimeps = 33;
  back.PortCalibrationPower = -7;
  // Read hands back what ReadFromFile returns, here the name taken from the opening line.
  EXPECT_EQ(io.Read(text, [&](clsFile& f) { return back.ReadFromFile(f); }), "Trace1");
  // All four sets come back, in the order in which they were written.
  EXPECT_EQ(Keys(back), (std::vector<std::string>{"P1-P1", "P2-P2", "P2-P1", "P1-P2"}));
  EXPECT_TRUE(back.DisableTwoPort());
  EXPECT_FALSE(back.UseCalibration());
  EXPECT_FALSE(back.IsPortCal);
  EXPECT_EQ(back.PortDelayTimeps, 33);
  EXPECT_EQ(back.PortCalibrationPower, -7);
  // The two-port state follows from the sets that were read, not from anything the reader set
  // beforehand.
  EXPECT_TRUE(back.TwoPortMeasurement());
  // The finished sink terms come back from the standards.
  EXPECT_LT(MaxError(back.CalS12()->Calibration->SS, b.e.elf), 1e-9);
  EXPECT_LT(MaxError(back.CalS21()->Calibration->SS, b.e.elr), 1e-9);
  // The opening line read by an enclosing reader: no name.
  clsVNADataSet inner;
  // The third argument makes the helper consume the opening line itself, as an enclosing reader
  // would. ReadFromFile then sees no name line and returns an empty name, yet it still reads all
  // four sets.
  EXPECT_EQ(io.Read(text, [&](clsFile& f) { return inner.ReadFromFile(f); }, true), "");
  EXPECT_EQ(inner.CalSets().Count(), 4);
}

// After normalising, saving and reading, a renormalisation of the read copy recovers the device's
// reflection and both throughs to within 1e-9.
TEST(DataSetFile, ReadBackCorrectsTheDeviceAgain) {
  TaggedText io;
  TwoPortBench b(301, 0);
  b.Calibrate();
  b.Measure();
  b.ds.NormalizeMeasurement();
  clsVNADataSet back;
  io.Read(Save(io, b.ds), [&](clsFile& f) { return back.ReadFromFile(f); });
  // The saved data are already normalised, so they are renormalised here before being compared
  // with the device.
  back.RenormalizeMeasurement();
  EXPECT_LT(MaxError(back.CalS11()->ReturnData()->Sxx(), b.dev.s11), 1e-9);
  EXPECT_LT(MaxError(back.CalS21()->ThroughData()->Sxy(), b.dev.s21), 1e-9);
  EXPECT_LT(MaxError(back.CalS12()->ThroughData()->Sxy(), b.dev.s12), 1e-9);
}

// A block without its DataSetVersion line counts as an older block. Reading it renormalises every
// set in two passes and announces one summary per set and pass.
TEST(DataSetFile, AnOlderBlockIsRenormalisedCompletely) {
  TaggedText io;
  TwoPortBench b(301, 0);
  b.Calibrate();
  b.Measure();
  // Dropping the version line turns the saved text into an older block. The measurement here was
  // never normalised before saving.
  const std::string older = Replace(Save(io, b.ds), "DataSetVersion 1\r\n", "");
  clsVNADataSet back;
  std::vector<Heard> heard;
  auto sub = back.DataChannelAction.Subscribe([&](const std::string& n, int32_t a, const std::any& p) {
    heard.push_back({n, a, a == 6 ? std::any_cast<int32_t>(p) : 0});
  });
  io.Read(older, [&](clsFile& f) { return back.ReadFromFile(f); });
  // One summary per set and pass, nothing from the work in between.
  ASSERT_EQ(heard.size(), 8u);
  const char* names[] = {"S11", "S22", "S21", "S12"};
  for (size_t k = 0; k < 8; ++k) {
    // Each pass announces the sets in the order S11, S22, S21, S12; the first four announcements
    // carry one kind mask and the last four another.
    EXPECT_EQ(heard[k].name, names[k % 4]);
    EXPECT_EQ(heard[k].action, 6);
    EXPECT_EQ(heard[k].kind, k < 4 ? 0x28000FC : 0x1000003);
  }
  // The device is recovered without a call to RenormalizeMeasurement, so the read itself did the
  // work.
  EXPECT_LT(MaxError(back.CalS22()->ReturnData()->Sxx(), b.dev.s22), 1e-9);
  EXPECT_LT(MaxError(back.CalS21()->ThroughData()->Sxy(), b.dev.s21), 1e-9);
}

// A sink-impedance standard on a port's reflection set moves to the transmission set that starts
// at that port: port 1 to P1-P2 and port 2 to P2-P1. When that set is absent, the standard stays
// on the reflection set.
TEST(DataSetFile, SinkStandardMovesToTheTransmissionSetOfItsPort) {
  struct Case {
    const char* name;
    int16_t port;
    const char* transmissionKey;  // the one transmission set of the block
    bool moves;
  };
  const Case cases[] = {
      {"port 1 to P1-P2", 1, "P1-P2", true},
      {"port 1 without P1-P2", 1, "P2-P1", false},
      {"port 2 to P2-P1", 2, "P2-P1", true},
      {"port 2 without P2-P1", 2, "P1-P2", false},
  };
  const std::vector<double> f = Grid(4);
  for (const Case& c : cases) {
    TaggedText io;
    clsVNADataSet ds;
    const clsVNACalSet::Ptr r = AddReflection(ds, c.port);
    r->MeasurementType |= MT::SinkImpedance;
    r->SetCalSinkImpedance(Trace(f, Constant(4, cplx(0.1, 0.2))));
    const std::string key = c.transmissionKey;
    // Characters 1 and 4 of "Pm-Pn" are the two port digits. For example "P2-P1" gives
    // AddTransmission(ds, 2, 1).
    AddTransmission(ds, static_cast<int16_t>(key[1] - '0'), static_cast<int16_t>(key[4] - '0'));
    clsVNADataSet back;
    io.Read(Save(io, ds), [&](clsFile& file) { return back.ReadFromFile(file); });
    // The reflection set was added first, so it is at position 1; the transmission set is looked
    // up by its key.
    const clsVNACalSet::Ptr br = back.CalSet(1), bt = back.CalSet(key);
    ASSERT_TRUE(br && bt) << c.name;
    // The flag and the trace always travel together: the reflection set loses both when the
    // standard moves and keeps both when it does not.
    EXPECT_EQ(static_cast<bool>(br->MeasurementType & MT::SinkImpedance), !c.moves) << c.name;
    EXPECT_EQ(static_cast<bool>(br->CalSinkImpedance()), !c.moves) << c.name;
    EXPECT_EQ(static_cast<bool>(bt->MeasurementType & MT::SinkImpedance), c.moves) << c.name;
    EXPECT_EQ(static_cast<bool>(bt->CalSinkImpedance()), c.moves) << c.name;
  }
}

// A hand-written block with three traps: a second P1-P1 set that claims port 2, a free text line,
// and an unknown nested block that holds its own VNACalSet opening line.
const char* const kHandWritten =
    "<VNADataSet Hand\r\n"
    "DataSetVersion 1\r\n"
    "<VNACalSet P1-P1\r\nKey P1-P1\r\nMeasurePort 1\r\nGeneratorPort 1\r\nMeasurementType 113\r\n!VNACalSet\r\n"
    "some note the reader does not know\r\n"
    "<Unknown block\r\nKey P9-P9\r\n<VNACalSet P9-P9\r\n!Unknown\r\n"
    "<VNACalSet P1-P1\r\nKey P1-P1\r\nMeasurePort 2\r\nGeneratorPort 2\r\nMeasurementType 113\r\n!VNACalSet\r\n"
    "<VNACalSet P2-P1\r\nKey P2-P1\r\nMeasurePort 2\r\nGeneratorPort 1\r\nMeasurementType 130\r\n!VNACalSet\r\n"
    "!VNADataSet\r\n";

TEST(DataSetFile, FirstOfTwoEqualKeysAndUnknownLinesSkipped) {
  TaggedText io;
  clsVNADataSet back;
  EXPECT_EQ(io.Read(kHandWritten, [&](clsFile& f) { return back.ReadFromFile(f); }), "Hand");
  // Only two keys come back. The first P1-P1 is kept, and P9-P9 is never read because the whole
  // unknown block, including its nested set line, is skipped.
  EXPECT_EQ(Keys(back), (std::vector<std::string>{"P1-P1", "P2-P1"}));
  EXPECT_EQ(back.CalSet("P1-P1")->MeasurePort, 1);
  // The shortcuts point at the first P1-P1 and at P2-P1, which sits at position 2.
  EXPECT_EQ(back.CalS11(), back.CalSet(1));
  EXPECT_EQ(back.CalS21(), back.CalSet(2));
}

// Every failing read raises an error and leaves the earlier sets, shortcuts and IsPortCal as they
// were. The error names the offending line, or reports the end of file when the text is cut short.
TEST(DataSetFile, BadBlocksLeaveTheDataSetAsItWas) {
  struct Case {
    const char* name;
    std::string text;
    const char* line;  // named in the error
  };
  const std::string good = kHandWritten;
  // In the last case, the set's opening line with its line break is 18 characters and its key line
  // is 11 more, so cutting at +30 stops one character into the MeasurePort line.
  const Case cases[] = {
      {"a version without a number", Replace(good, "DataSetVersion 1", "DataSetVersion one"), "DataSetVersion one"},
      {"a version line without its value", Replace(good, "DataSetVersion 1", "DataSetVersion "), "DataSetVersion "},
      {"a set that fails to read", Replace(good, "MeasurementType 130", "MeasurementType many"), "<VNACalSet P2-P1"},
      {"cut off before the closing line", good.substr(0, good.size() - 13), nullptr},
      {"cut off inside a set", good.substr(0, good.find("<VNACalSet P2-P1") + 30), "<VNACalSet P2-P1"},
  };
  for (const Case& c : cases) {
    TaggedText io;
    clsVNADataSet ds;
    const clsVNACalSet::Ptr mine = AddReflection(ds, 2);
    ds.IsPortCal = true;
    // SetupCalSets fills the shortcuts and starts following the sets, so CalS22 is mine before the
    // read is attempted.
    ds.SetupCalSets();
    const Error e = CaughtError([&] { io.Read(c.text, [&](clsFile& f) { return ds.ReadFromFile(f); }); });
    EXPECT_NE(e.Number, 0) << c.name;
    if (c.line)
      EXPECT_NE(e.Description.find(c.line), std::string::npos) << c.name << ": " << e.Description;
    else
      EXPECT_EQ(e.Description, "Unexpected End of File") << c.name;
    EXPECT_EQ(Keys(ds), (std::vector<std::string>{"P2-P2"})) << c.name;
    EXPECT_EQ(ds.CalS22(), mine) << c.name;
    EXPECT_TRUE(ds.IsPortCal) << c.name;
    // Still following its sets, and not left updating: arrivals are announced.
    ds.IsPortCal = false;
    int said = 0;
    auto sub = ds.DataChannelAction.Subscribe([&](const std::string&, int32_t, const std::any&) { ++said; });
    // Setting nothing as the return data still counts as an arrival, so exactly one announcement
    // shows the data set is following its sets again.
    mine->SetReturnData(nullptr);
    EXPECT_EQ(said, 1) << c.name;
  }
}

}  // namespace
