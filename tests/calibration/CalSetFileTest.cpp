// The calibration set's "VNACalSet" block, copies, resampling and diagnostic tree.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calibration/clsVNACalSet.h"
#include "tests/calibration/Synthetic.h"
#include "tests/calibration/TaggedText.h"
#include "tests/support/ScopedOptions.h"

namespace {

using namespace synthetic;
namespace K = VNAMeasType;

// Builds one kit standard with the given name, type and delay. Term0 is 40 for type 1, 10 for type
// 2 and 0 for any other type, so the load (3) and through (4) used below get 0. Every standard
// gets Zr 48.
clsVNACalElement::Ptr Standard(const char* key, int32_t type, double delayPs) {
  auto e = std::make_shared<clsVNACalElement>();
  e->Name = key;
  e->ElementType = type;
  e->DelayPs = delayPs;
  e->Term0 = type == 1 ? 40 : type == 2 ? 10 : 0;
  e->Zr = 48;
  return e;
}

// A reflection and transmission path measured and calibrated against a kit with offsets, as
// the data set leaves it.
struct CalibratedPath {
  // 401 points from 1 MHz to 3 GHz. The resampling test relies on this spacing: f[10] to f[210]
  // spans 200 steps.
  std::vector<double> f = Grid(401, 1e6, 3e9);
  ErrorTerms terms{f};
  // tracking and s21 are filled point by point in the constructor. device is the reflection that
  // the corrected return data must give back.
  Vec device = Device(f), s21, tracking;
  clsVNACalSet set;

  CalibratedPath() {
    clsVNACalKit kit;
    kit.AddElement(Standard("Open", 1, 20), "Open");
    kit.AddElement(Standard("Short", 2, 25), "Short");
    kit.AddElement(Standard("Load", 3, 0), "Load");
    kit.AddElement(Standard("Through", 4, 60), "Through");
    // The last argument counts steps, not points. Passing size minus one (400) gives the kit one
    // sample on each of the 401 points of f, so its standards line up with the traces built below.
    const clsVNACalKit::Ptr onGrid = kit.GetInterpolation(f.front(), f.back(), static_cast<int32_t>(f.size()) - 1);
    // Returns the kit's own response for a standard on the grid. The measured standards are made
    // from these, so a correct solve must remove the kit offsets exactly.
    auto actual = [&](const char* key) { return FromIQ(*onGrid->Element(key)->Data); };
    // The transmission tracking is 0.6 behind a 1 ns delay. The device's S21 is 0.4 behind a 3 ns
    // delay.
    for (double fk : f) {
      tracking.push_back(0.6 * Delay(fk, 1e-9));
      s21.push_back(0.4 * Delay(fk, 3e-9));
    }
    // Models a transmission path whose only error is the tracking. Its product with the true
    // through is exactly what CalibrateSxy has to divide back out.
    auto transmitted = [&](const Vec& s) {
      Vec m;
      for (size_t k = 0; k < s.size(); ++k) m.push_back(s[k] * tracking[k]);
      return m;
    };
    // These header values are chosen away from their defaults, so the read-back test can tell a
    // value that was read from one that was never set.
    set.Key = "S11";
    set.MeasurementType = K::Reflection | K::Transmission;
    set.MeasurePort = 1;
    set.GeneratorPort = 2;
    set.DeembedType = 2;
    set.DeembedTime = 1.25e-10;
    set.DeembedAmp = 0.75;
    set.Zo = clsIQ(50, -1.5);
    set.DeembedReturn = ToIQ(Constant(f.size(), cplx(0, 1)));
    // The kit stays with the set. The copy test checks that it is deep-copied, and the read-back
    // test checks that it is not saved.
    set.SetCalKit(onGrid);
    set.SetCalOpen(Trace(f, terms.Measure(actual("Open"))));
    set.SetCalShort(Trace(f, terms.Measure(actual("Short"))));
    set.SetCalLoad(Trace(f, terms.Measure(actual("Load"))));
    set.SetCalThrough(Trace(f, transmitted(actual("Through"))));
    // The one-port terms are solved from the three standards and Zo. The through term is then
    // solved from the through standard.
    set.Calibration->CalibrateSxx(set.Zo, set.CalOpen().get(), set.CalShort().get(), set.CalLoad().get());
    set.Calibration->CalibrateSxy(set.CalThrough().get());
    // The measured traces are left uncorrected. Each test normalises them itself and compares the
    // result with device and s21.
    set.SetReturnData(Trace(f, terms.Measure(device)));
    set.SetThroughData(Trace(f, transmitted(s21)));
  }
};

// Splits on CRLF only. Text after the last CRLF is dropped, and empty input gives no lines. Every
// line the tests compare therefore has to end in CRLF.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> l;
  size_t p = 0;
  for (size_t e; (e = text.find("\r\n", p)) != std::string::npos; p = e + 2) l.push_back(text.substr(p, e - p));
  return l;
}

// ---------------------------------------------------------------- writing

TEST(CalSetBlock, ANewSetWritesTenLines) {
  // A default set with options 0 writes only its header values: Key is empty, DeembedAmp is 1 and
  // Zo is 50 + j0. The name passed to SaveToFile heads the block in place of the Key.
  TaggedText io;
  clsVNACalSet set;
  EXPECT_EQ(Lines(io.Write([&](clsFile& f) { set.SaveToFile(f, "S21", 0); })),
            (std::vector<std::string>{"<VNACalSet S21", "Key ", "MeasurePort 0", "GeneratorPort 0", "DeembedType 0",
                                      "DeembedTime 0", "DeembedAmp 1", "MeasurementType 0", "Zo 50 0",
                                      "!VNACalSet"}));
}

// Option 0 writes the set and its DeembedReturn array. Option 4 adds the measured traces and
// option 2 adds the standards. While ScopedOptions(true) is alive, option 2 also writes the
// detector calibration right after DeembedReturn.
TEST(CalSetBlock, WhatTheSaveOptionsAdd) {
  TaggedText io;
  CalibratedPath p;
  auto blocks = [&](int32_t options) {
    std::vector<std::string> opened;
    // The blocks of the set itself, not the arrays inside its traces.
    for (const std::string& l : Lines(io.Write([&](clsFile& f) { p.set.SaveToFile(f, "S11", options); })))
      if (l.rfind("<", 0) == 0 && (l.rfind("<__IQData_", 0) != 0 || l.find("Deembed") != std::string::npos))
        opened.push_back(l);
    // A line is kept when it opens a block and is not a nested __IQData_ array, except for arrays
    // whose line names Deembed.
    return opened;
  };
  EXPECT_EQ(blocks(0), (std::vector<std::string>{"<VNACalSet S11", "<__IQData_ DeembedReturn"}));
  EXPECT_EQ(blocks(4), (std::vector<std::string>{"<VNACalSet S11", "<__IQData_ DeembedReturn",
                                                 "<VNAData ReturnData", "<VNAData ThroughData"}));
  const std::vector<std::string> standards{"<VNACalSet S11",   "<__IQData_ DeembedReturn", "<VNAData CalOpen",
                                           "<VNAData CalShort", "<VNAData CalLoad",       "<VNAData CalThrough"};
  EXPECT_EQ(blocks(2), standards);
  ScopedOptions debug(true);
  std::vector<std::string> withDetector = standards;
  withDetector.insert(withDetector.begin() + 2, "<DetectorCalibration DetCal");
  EXPECT_EQ(blocks(2), withDetector);
}

// ---------------------------------------------------------------- reading

TEST(CalSetBlock, ACalibratedSetReadsBackAndSolvesItsTermsAgain) {
  // Options 6 combine the standards (2) and the measured data (4). Together they hold everything
  // the checks below read back.
  TaggedText io;
  CalibratedPath p;
  const std::string text = io.Write([&](clsFile& f) { p.set.SaveToFile(f, "Set1", 6); });

  clsVNACalSet back;
  std::vector<int32_t> changes;
  bool updatingSeen = false;
  // Records each announced kind and whether the set still called itself Updating when the event
  // fired.
  auto sub = back.DataChange.Subscribe([&](int32_t k) {
    changes.push_back(k);
    updatingSeen = updatingSeen || back.Updating();
  });
  const std::string name = io.Read(text, [&](clsFile& f) { return back.ReadFromFile(f); });
  EXPECT_EQ(name, "Set1");
  // A whole read announces a single change, carrying the reflection and transmission bits of the
  // type just read. The set is no longer Updating when that happens.
  EXPECT_EQ(changes, std::vector<int32_t>{K::Reflection | K::Transmission});
  EXPECT_FALSE(updatingSeen);
  EXPECT_FALSE(back.Updating());
  EXPECT_EQ(back.Key, "S11");
  EXPECT_EQ(back.MeasurementType, 3);
  EXPECT_EQ(back.MeasurePort, 1);
  EXPECT_EQ(back.GeneratorPort, 2);
  EXPECT_EQ(back.DeembedType, 2);
  EXPECT_EQ(back.DeembedTime, 1.25e-10);
  EXPECT_EQ(back.DeembedAmp, 0.75);
  EXPECT_EQ(back.Zo.QVal, -1.5);
  ASSERT_TRUE(back.DeembedReturn);
  EXPECT_EQ(FromIQ(*back.DeembedReturn), FromIQ(*p.set.DeembedReturn));
  ASSERT_TRUE(back.CalOpen());
  EXPECT_EQ(back.CalOpen()->Name, "CalOpen");
  // The standard reads back as it was saved, with NormState 0x81 and no RRIQData copy of its
  // untouched reading.
  EXPECT_EQ(back.CalOpen()->NormState, 0x81);
  EXPECT_FALSE(back.CalOpen()->RRIQData());

  // Solved again without a kit, from the standards as the kit left them: the same correction.
  EXPECT_FALSE(back.CalKit());
  // The kit is not part of the block, yet the calibration type read back is 0xF0. Normalising the
  // return data with 1 and the through data with 2 then gives device and s21 to within 1e-9.
  EXPECT_EQ(back.Calibration->CalibrationType, 0xF0);
  back.Calibration->Normalize(back.ReturnData().get(), 1);
  back.Calibration->Normalize(back.ThroughData().get(), 2);
  EXPECT_LT(MaxError(FromIQ(*back.ReturnData()->Sxx()), p.device), 1e-9);
  EXPECT_LT(MaxError(FromIQ(*back.ThroughData()->Sxy()), p.s21), 1e-9);
}

TEST(CalSetBlock, KeysOfOlderFilesAndNamesItDoesNotKnow) {
  TaggedText io;
  // GeneratorThrough feeds GeneratorPort, and the later MeasurePort line leaves the port at 0
  // rather than the 3 set beforehand. CalImpedance lands as the sink-impedance standard. The
  // top-level Sxx trace is not kept, and the unknown block is skipped whole, so its Key line does
  // not replace S22.
  const std::string text =
      "Key S22\r\nGeneratorThrough 2\r\nConnectPort 4\r\nMeasurePort 0\r\nMeasurementType 1\r\n"
      "<VNAData CalImpedance\r\nNormState 1\r\nRawIQ 0\r\n0.25 0\r\n!VNAData\r\n"
      "<VNAData Sxx\r\nRawIQ 0\r\n1 1\r\n!VNAData\r\n"
      "<VNAData CalOpen\r\nNormState 1\r\n<__IQData_ Sxx\r\nData 1\r\n0.5 0.5\r\n!__IQData_\r\n!VNAData\r\n"
      "<Unknown x\r\nKey lost\r\n!Unknown\r\n!VNACalSet\r\nAfter\r\n";
  clsVNACalSet set;
  set.MeasurePort = 3;
  set.Key = "old";
  // The read must stop right after !VNACalSet. The line read next is then the one that follows the
  // block.
  const std::string next = io.Read(text, [&](clsFile& f) {
    EXPECT_EQ(set.ReadFromFile(f), "");
    return f.ReadLine();
  });
  EXPECT_EQ(next, "After");
  EXPECT_EQ(set.Key, "S22");
  EXPECT_EQ(set.GeneratorPort, 2);
  EXPECT_EQ(set.MeasurePort, 0);
  ASSERT_TRUE(set.CalSinkImpedance());
  // The 0.25 sample of the CalImpedance block is the sink standard's reading.
  EXPECT_EQ(FromIQ(*set.CalSinkImpedance()->RIQData()), Vec{0.25});
  // An older trace that held its reading as the result: the reading, and a copy as the result.
  const clsVNAData::Ptr open = set.CalOpen();
  ASSERT_TRUE(open);
  EXPECT_EQ(FromIQ(*open->RIQData()), (Vec{cplx(0.5, 0.5)}));
  ASSERT_TRUE(open->Sxx());
  EXPECT_NE(open->Sxx(), open->RIQData());
  EXPECT_EQ(FromIQ(*open->Sxx()), (Vec{cplx(0.5, 0.5)}));
  EXPECT_FALSE(set.ReturnData());
  EXPECT_EQ(set.MeasurementType, 1);
}

// A through trace read on its own raises no DataChange event, even though the trace is stored.
TEST(CalSetBlock, OnlyMeasuredReflectionAnnouncesTheData) {
  TaggedText io;
  const std::string throughOnly = "<VNAData ThroughData\r\nNormState 1\r\nRawIQ 0\r\n1 0\r\n!VNAData\r\n!VNACalSet\r\n";
  clsVNACalSet set;
  std::vector<int32_t> changes;
  auto sub = set.DataChange.Subscribe([&](int32_t k) { changes.push_back(k); });
  io.Read(throughOnly, [&](clsFile& f) { return set.ReadFromFile(f); });
  EXPECT_TRUE(set.ThroughData());
  EXPECT_TRUE(changes.empty());
}

// Three cut-off texts and one bad number are read into a set that already holds values, a standard
// and a calibration object. Each read must throw and leave all of it, the events and the Updating
// flag as they were.
TEST(CalSetBlock, ABrokenBlockIsRefusedAndTheSetStaysAsItWas) {
  TaggedText io;
  CalibratedPath p;
  const std::string text = io.Write([&](clsFile& f) { p.set.SaveToFile(f, "S11", 6); });
  // Points inside the CalThrough trace, at the start of its end line. Cutting there leaves that
  // trace unclosed.
  const size_t inThrough = text.find("!VNAData", text.find("<VNAData CalThrough"));
  const struct {
    const char* what;
    std::string text;
    int32_t number;
  } cases[] = {
      {"end line missing", text.substr(0, text.find("!VNACalSet")), ObjectErrorBase},
      {"cut inside a trace", text.substr(0, inThrough), ObjectErrorBase},
      {"cut after the header", text.substr(0, text.find("<__IQData_")), ObjectErrorBase},
      {"no number", "<VNACalSet S11\r\nKey X\r\nMeasurePort one\r\n!VNACalSet\r\n", 13},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    clsVNACalSet set;
    set.Key = "Mine";
    set.MeasurePort = 2;
    set.DeembedAmp = 0.5;
    const clsVNAData::Ptr open = Trace(p.f, Constant(p.f.size(), 1));
    set.SetCalOpen(open);
    const clsVNACalibration::Ptr calibration = set.Calibration;
    std::vector<int32_t> changes;
    auto sub = set.DataChange.Subscribe([&](int32_t k) { changes.push_back(k); });
    // CaughtError runs the read and returns the Error it threw, so its number and description can
    // be compared.
    const Error e = CaughtError([&] { io.Read(c.text, [&](clsFile& f) { return set.ReadFromFile(f); }); });
    EXPECT_EQ(e.Number, c.number);
    if (c.number == ObjectErrorBase) {
      EXPECT_EQ(e.Description, "Unexpected End of File");
    }
    EXPECT_EQ(set.Key, "Mine");
    EXPECT_EQ(set.MeasurePort, 2);
    EXPECT_EQ(set.DeembedAmp, 0.5);
    EXPECT_EQ(set.CalOpen(), open);
    EXPECT_FALSE(set.ReturnData());
    EXPECT_FALSE(set.DeembedReturn);
    EXPECT_EQ(set.Calibration, calibration);
    EXPECT_FALSE(set.Updating());
    EXPECT_TRUE(changes.empty());
  }
}

// ---------------------------------------------------------------- copies and resampling

TEST(CalSetCopies, CopyIsDeepAndKeepsWhatTheSourceLacks) {
  CalibratedPath p;
  // Gives the source a detector offset, so that the copy's CalOffset can only come from the copied
  // detector calibration.
  p.set.DetCal->OffsetData = Trace(p.f, Constant(p.f.size(), 0.01));
  clsVNACalSet copy;
  // The copy gets its own DeembedThrough and UseCalibration beforehand. The source has no
  // DeembedThrough, so both must survive the copy.
  auto ownReference = ToIQ({cplx(2, 0)});
  copy.DeembedThrough = ownReference;
  copy.UseCalibration = true;
  std::vector<int32_t> changes;
  int actions = 0;
  auto changeSub = copy.DataChange.Subscribe([&](int32_t k) { changes.push_back(k); });
  auto actionSub = copy.DataChannelAction.Subscribe([&](int32_t a, const std::any&) { actions += a == 1; });
  // CopyFrom raises one DataChannelAction with 1 and no DataChange. Each trace, array, detector
  // calibration, calibration and kit in the copy is a distinct object with equal data.
  copy.CopyFrom(&p.set);
  EXPECT_EQ(actions, 1);
  EXPECT_TRUE(changes.empty());
  EXPECT_TRUE(copy.UseCalibration);
  EXPECT_EQ(copy.Key, "S11");
  EXPECT_EQ(copy.DeembedThrough, ownReference);
  ASSERT_TRUE(copy.DeembedReturn);
  EXPECT_NE(copy.DeembedReturn, p.set.DeembedReturn);
  ASSERT_TRUE(copy.CalOpen());
  EXPECT_NE(copy.CalOpen(), p.set.CalOpen());
  EXPECT_EQ(FromIQ(*copy.CalOpen()->RIQData()), FromIQ(*p.set.CalOpen()->RIQData()));
  EXPECT_NE(copy.DetCal, p.set.DetCal);
  ASSERT_TRUE(copy.CalOffset());
  EXPECT_NE(copy.Calibration, p.set.Calibration);
  EXPECT_EQ(copy.Calibration->CalibrationType, 0xF0);
  ASSERT_TRUE(copy.CalKit());
  EXPECT_NE(copy.CalKit(), p.set.CalKit());
  // Normalising the copy's return data fills in its Sxx. The source's trace must still have none,
  // which shows the two share no trace.
  copy.Calibration->Normalize(copy.ReturnData().get(), 1);
  EXPECT_LT(MaxError(FromIQ(*copy.ReturnData()->Sxx()), p.device), 1e-9);
  EXPECT_FALSE(p.set.ReturnData()->Sxx());
}

TEST(CalSetCopies, ResamplingLeavesTheSourceAsItIs) {
  CalibratedPath p;
  const std::vector<double> deembedFrequencies = p.set.DeembedReturn->FValues();
  // 100 steps from f[10] to f[210] give 101 points, one on every second source point, since those
  // 200 source steps are split into 100.
  const clsVNACalSet::Ptr r = p.set.GetInterpolation(p.f[10], p.f[210], 100);
  ASSERT_TRUE(r);
  // Resampling must not touch the source's DeembedReturn frequencies.
  EXPECT_EQ(p.set.DeembedReturn->FValues(), deembedFrequencies);
  EXPECT_EQ(r->Key, "S11");
  EXPECT_EQ(r->DeembedAmp, 0.75);
  // UseCalibration is not carried into the resampled set, even though the other header values are.
  EXPECT_FALSE(r->UseCalibration);
  ASSERT_TRUE(r->CalOpen());
  EXPECT_EQ(r->CalOpen()->NrSamples(), 101);
  ASSERT_TRUE(r->DeembedReturn);
  EXPECT_EQ(r->DeembedReturn->Size(), 101);
  // The constant j of DeembedReturn stays j on the new grid.
  EXPECT_LT(MaxError(FromIQ(*r->DeembedReturn), Constant(101, cplx(0, 1))), 1e-12);
  ASSERT_TRUE(r->Calibration);
  EXPECT_EQ(r->Calibration->FData.size(), 101u);
  // On every second point of the source the resampled terms correct as the source's did.
  r->Calibration->Normalize(r->ReturnData().get(), 1);
  Vec want;
  for (size_t k = 10; k <= 210; k += 2) want.push_back(p.device[k]);
  EXPECT_LT(MaxError(FromIQ(*r->ReturnData()->Sxx()), want), 1e-9);

  // A set that holds only an open standard and no solved terms gives no resampled set.
  clsVNACalSet plain;
  plain.SetCalOpen(Trace(p.f, Constant(p.f.size(), 1)));
  EXPECT_FALSE(plain.GetInterpolation(p.f[10], p.f[210], 100));
}

// ---------------------------------------------------------------- tree

TEST(CalSetTree, SettingsAndItems) {
  // Node handles are 1-based positions in nodes. AddChild returns the count after the push, so
  // each lookup subtracts one.
  struct Sink : ITreeSink {
    std::vector<std::pair<Node, std::string>> nodes;
    std::vector<uint32_t> colours;
    Node AddChild(Node parent, const std::string& text) override {
      nodes.emplace_back(parent, text);
      colours.push_back(0);
      return static_cast<Node>(nodes.size());
    }
    void SetForeColor(Node node, uint32_t colour) override { colours[static_cast<size_t>(node - 1)] = colour; }
    std::string Text(Node node) const override { return nodes[static_cast<size_t>(node - 1)].second; }
    void SetText(Node node, const std::string& text) override { nodes[static_cast<size_t>(node - 1)].second = text; }
    void SetExpanded(Node, bool) override {}
  } sink;
  clsVNACalSet set;
  set.Key = "S11";
  set.MeasurementType = 3;
  set.MeasurePort = 1;
  set.GeneratorPort = 1;
  set.DeembedTime = 2.5e-11;
  set.Zo = clsIQ(50, -5.5);
  set.Calibration->CalibrationType = 0xF0;
  set.SetCalOpen(Trace(Grid(3), Constant(3, 1)));
  set.SetCalThroughPath(Trace(Grid(3), Constant(3, 1)));
  // The set hangs its first node under the given parent 9 and returns that node's handle, 1. Its
  // header items are then children of node 1.
  EXPECT_EQ(set.AddToTree(sink, 9), 1);
  std::vector<std::string> texts;
  for (const auto& n : sink.nodes) texts.push_back(n.second);
  // Type 3 shows as RG and calibration type 0xF0 as OSL.T. Each header item is shown as "name =
  // value".
  EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + 10),
            (std::vector<std::string>{"CalSet S11", "SName = S11", "MeasurementType = RG", "Zo = 50 - j5.5",
                                      "MeasurePort(TR)  = 1", "GeneratorPort(TR)  = 1", "DeembedTime(TR)  = 2.5E-11",
                                      "DeembedAmp(TR)  = 1", "CalibrationType = OSL.T", "VNAData "}));
  EXPECT_EQ(sink.nodes[0].first, 9);
  EXPECT_EQ(sink.nodes[1].first, 1);
  // The set's own node is coloured 0xFF0000.
  EXPECT_EQ(sink.colours[0], 0xFF0000u);
  EXPECT_EQ(sink.nodes[9].first, 1);
  // The open only: the through path is not shown.
  size_t traces = 0;
  for (const std::string& t : texts) traces += t.rfind("VNAData", 0) == 0;
  EXPECT_EQ(traces, 1u);
}

}  // namespace
