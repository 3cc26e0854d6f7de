/*
 * Checks how sweep data packets are parsed and joined into traces. SweepData::Parse reads 32-bit
 * words: a sweep handle, outer groups (tag 1) whose counts multiply into the steps, a trace group
 * (tag 2) with its entries, and a sample block (tag 3) whose announced counts must fit the bytes
 * that arrived. clsVNATrace::PutTraceData wraps the parser, and
 * clsVNASweepManager::HandleSweepData joins consecutive parts of a trace, reports progress and
 * delivers finished traces, first from hand-built packets, then from a simulated instrument
 * through SimLink.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "instrument/clsVNASweepManager.h"
#include "instrument/clsVNATrace.h"
#include "platform/Error.h"
#include "tests/instrument/SimLink.h"
#include "tests/support/FakeHooks.h"
#include "tests/support/ScopedOptions.h"
#include "tools/simrecords/SimSweeps.h"

using Bytes = std::vector<uint8_t>;
using SweepData::Status;

namespace {

// Each value as one 32-bit word appended by simrecords::AppendU32.
Bytes W(std::initializer_list<int32_t> words) {
  Bytes out;
  for (int32_t w : words) simrecords::AppendU32(out, static_cast<uint32_t>(w));
  return out;
}

Bytes Cat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A sample block of n points, one word each, values 1..n.
Bytes Samples(int32_t first, int32_t n, int32_t format = 0) {
  // Header: tag 3, n points, the first point, the format word, then two factors whose product is
  // the words per point, here 1.
  Bytes out = W({3, n, first, format, 1, 1});
  for (int32_t i = 0; i < n; ++i) simrecords::AppendU32(out, static_cast<uint32_t>(first + i + 1));
  return out;
}

TEST(SweepDataParser, GroupsPositionAndSnapshots) {
  // Outer group of 5 steps at step 2 with handle 16 = 12345, trace group of handle 9 with 201
  // points and entry 17 from 100 to 200, then 201 samples.
  Bytes d = Cat(W({64, 1, 5, 2, 16, 12345, 2, 9, 201, 0, 17, 100, 200}), Samples(0, 201));
  clsVNATrace t;
  ASSERT_TRUE(t.PutTraceData(d));
  EXPECT_EQ(t.SweepHandle, 64);
  EXPECT_EQ(t.NrSteps, 5);
  EXPECT_EQ(t.CurrentStep, 2);
  EXPECT_EQ(t.TraceHandle(), 9);
  EXPECT_EQ(t.TracePoints(), 201);
  EXPECT_EQ(t.NrPoints, 201);
  EXPECT_EQ(t.NrSamples(), 201);
  ASSERT_EQ(t.OutParams().Count(), 1);
  ASSERT_EQ(t.InParams().Count(), 1);
  EXPECT_EQ(t.OutParams().KeyAt(1), "K16");
  EXPECT_EQ(t.OutParam(16)->CurrentValue(), 12345);
  EXPECT_EQ(t.OutParam(16)->Steps(), 5);
  EXPECT_EQ(t.OutParam(16)->CurrentStep, 2);
  EXPECT_EQ(t.InParam(17)->StartValue(), 100);
  EXPECT_EQ(t.InParam(17)->StopValue(), 200);
  EXPECT_EQ(t.InParam(17)->Steps(), 201);
  EXPECT_EQ(t.InParam(16), nullptr);
  EXPECT_EQ(t.Samples().front(), 1);
  EXPECT_EQ(t.Samples().back(), 201);

  struct Case {
    Bytes groups;
    int32_t steps, step;
  } cases[] = {
      {W({64, 1, 3, 1, 20, 0, 1, 4, 2, 21, 0, 2, 1, 4, 0}), 12, 6},  // (3,1) then (4,2): 1·4 + 2
      {W({64, 2, 1, 4, 0}), 1, 0},                                   // no outer level
      {W({64, 1, 2, 1, 1, 3, 2, 2, 1, 4, 0}), 6, 5},                 // entry-less groups: 1·3 + 2
  };
  // Steps multiply over the outer groups, and the current step is read like a mixed-radix number,
  // outer group first; with no outer group there is one step, step 0.
  for (const Case& c : cases) {
    auto p = SweepData::Parse(Cat(c.groups, Samples(0, 4)));
    ASSERT_TRUE(p.Ok()) << p.message;
    EXPECT_EQ(p.NrSteps, c.steps);
    EXPECT_EQ(p.CurrentStep, c.step);
  }
}

TEST(SweepDataParser, SampleTimeData) {
  struct Case {
    int32_t count, points, want;
  } cases[] = {{8, 3, 6}, {2, 5, 2}, {2, 7, 4}};  // 2.5 rounds to 2, 3.5 to 4
  for (const Case& c : cases) {
    clsVNATrace t;
    // Format 0x402 with a trace entry from 0 to 1 marks the sample-time layout; the expected
    // counts equal the trace group's count × points / 4 with a half rounded to the even neighbour,
    // e.g. 2·7/4 = 3.5 → 4.
    ASSERT_TRUE(t.PutTraceData(Cat(W({64, 2, 1, c.count, 0, 17, 0, 1}), Samples(0, c.points, 0x402))));
    EXPECT_EQ(t.TracePoints(), c.want);
    EXPECT_EQ(t.DataFormat(), 2);
    EXPECT_TRUE(t.InParam(17)->SampleTime());
  }
  // The same layout without any trace entry is refused.
  auto p = SweepData::Parse(Cat(W({64, 2, 1, 8, 0}), Samples(0, 3, 0x400)));
  EXPECT_EQ(p.status, Status::NoTraceEntry);
}

TEST(SweepDataParser, UnknownTagEndsWithFalse) {
  clsVNATrace t;
  t.NrPoints = 0;
  // Tag 0 is not accepted: PutTraceData returns false after taking the sweep handle, and the
  // points stay at 0 and the steps at 1.
  EXPECT_FALSE(t.PutTraceData(W({64, 0, 1, 2, 3})));
  EXPECT_EQ(t.SweepHandle, 64);
  EXPECT_EQ(t.NrPoints, 0);
  EXPECT_EQ(t.NrSteps, 1);
  EXPECT_EQ(SweepData::Parse(W({64, 7})).status, Status::UnknownTag);
  EXPECT_EQ(SweepData::Parse(W({64, -1})).status, Status::UnknownTag);
  // A payload shorter than the handle word also fails, and an empty one is reported as Empty.
  EXPECT_FALSE(t.PutTraceData(Bytes{1}));
  EXPECT_EQ(SweepData::Parse(Bytes{}).status, Status::Empty);
}

TEST(SweepDataParser, EveryCutIsAnErrorAndNothingIsReadPastTheEnd) {
  Bytes full = Cat(W({64, 1, 5, 2, 16, 12345, 2, 9, 8, 0, 17, 100, 200}), Samples(0, 8));
  ASSERT_TRUE(SweepData::Parse(full).Ok());
  // 13 group words plus the 6 header words of the sample block: 76 bytes.
  const size_t headerEnd = (13 + 6) * 4;  // a sample block that ends at its header reads, without samples
  for (size_t n = 0; n < full.size(); ++n) {
    // A copy of exactly n bytes, so the sanitizer sees any read past it.
    std::vector<uint8_t> cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n));
    auto p = SweepData::Parse(cut.data(), cut.size());
    // Only the cut exactly at the end of the sample header parses, as header-only; every other
    // length fails, consumes no more than it was given and yields no samples.
    EXPECT_EQ(p.Ok(), n == headerEnd) << n;
    EXPECT_EQ(p.HeaderOnly(), n == headerEnd) << n;
    EXPECT_LE(p.consumed, n);
    EXPECT_TRUE(p.Samples.empty()) << n;
  }
  // Bytes beyond the announced samples are not read.
  auto longer = SweepData::Parse(Cat(full, W({99, 98})));
  ASSERT_TRUE(longer.Ok());
  EXPECT_EQ(longer.Samples.size(), 8u);

  clsVNATrace t;
  t.PutTraceData(full);
  // The trace takes a header-only block as the Part reads it: the counts, no samples.
  clsVNATrace headerOnly;
  // Header-only keeps the announced counts, 8 points and 8 samples, with an empty sample list.
  EXPECT_TRUE(headerOnly.PutTraceData(Bytes(full.begin(), full.begin() + headerEnd)));
  EXPECT_EQ(headerOnly.NrPoints, 8);
  EXPECT_EQ(headerOnly.NrSamples(), 8);
  EXPECT_TRUE(headerOnly.Samples().empty());
  Bytes cut(full.begin(), full.end() - 4);
  try {
    // Losing the last sample word makes PutTraceData raise, and the trace keeps the data of the
    // full packet read before.
    t.PutTraceData(cut);
    ADD_FAILURE() << "a cut payload was taken";
  } catch (const Error& e) {
    EXPECT_EQ(e.Number, ObjectErrorBase);
    EXPECT_EQ(e.Source, "clsVNATrace.PutTraceData");
  }
  EXPECT_EQ(t.NrSamples(), 8);  // the trace is as it was
  EXPECT_EQ(t.OutParam(16)->CurrentValue(), 12345);
}

TEST(SweepDataParser, CountsAreCheckedAgainstTheBytesThatArrived) {
  struct Case {
    Bytes block;
    Status want;
  } cases[] = {
      {W({3, 0x7FFFFFFF, 0, 0, 1, 1, 5}), Status::BadCount},  // 2^31 samples announced, one word there
      {W({3, 100000, 0, 0, 1000, 1000}), Status::BadCount},   // the product overflows
      {W({3, 4, 0, 0, 1, 1}), Status::Ok},                    // header only: no samples carried
      {W({3, 4, 0, 0, 1, 1, 5}), Status::BadCount},           // 4 samples announced, one there
      {W({3, -4, 0, 0, -1, 1, 5, 6, 7, 8}), Status::BadCount},
      {W({3, 0, 0, 0, 2, 2}), Status::Ok},                    // no samples announced, none there
      {W({3, 1, 0, 0, 2, 2, 1, 2, 3, 4}), Status::Ok},
  };
  // Samples are all there or none: points × the two factors must be non-negative, must not
  // overflow and must equal the words that follow; -4 × -1 × 1 = 4 words is still refused.
  for (const Case& c : cases) {
    auto p = SweepData::Parse(Cat(W({64, 2, 1, 4, 0}), c.block));
    EXPECT_EQ(p.status, c.want) << p.message;
    if (!p.Ok()) {
      EXPECT_TRUE(p.Samples.empty());
    }
  }
  // Two outer groups of 70000 make 4.9·10^9 steps, beyond int32, so the step count alone is
  // refused.
  EXPECT_EQ(SweepData::Parse(W({64, 1, 70000, 0, 1, 70000, 0, 2, 1, 4, 0, 3, 0, 0, 0, 1, 1})).status,
            Status::BadCount);
}

TEST(SweepDataParser, DuplicateHandles) {
  // The same handle twice in one outer group, or twice among the trace entries, is refused.
  EXPECT_EQ(SweepData::Parse(Cat(W({64, 1, 2, 0, 16, 5, 16, 6, 2, 1, 4, 0}), Samples(0, 4))).status,
            Status::DuplicateHandle);
  EXPECT_EQ(SweepData::Parse(Cat(W({64, 2, 1, 4, 0, 17, 0, 1, 17, 0, 1}), Samples(0, 4))).status,
            Status::DuplicateHandle);
  // Once among the outer and once among the trace entries is allowed; a second trace group
  // overwrites the first one's handle and count.
  auto p = SweepData::Parse(Cat(W({64, 1, 2, 0, 16, 5, 2, 1, 4, 0, 16, 0, 1, 2, 7, 9, 0}), Samples(0, 4)));
  ASSERT_TRUE(p.Ok()) << p.message;
  EXPECT_EQ(p.TraceHandle, 7);
  EXPECT_EQ(p.TracePoints, 9);
}

// ---- Assembly in the manager ----

struct Assembly : ::testing::Test {
  clsVNASweepManager mgr;
  FakeHooks hooks;
  ScopedOptions options{true};
  std::vector<std::pair<int32_t, int32_t>> progress;
  std::vector<TracePtr> delivered;
  std::vector<SweepPtr> deliveredSweeps;
  SweepPtr sweep = std::make_shared<clsVNASweep>();

  // A sweep of handle 64 with outerCount traces of innerPoints points.
  void SetUp() override {
    mgr.SweepProgress.Connect([this](int32_t a, int32_t b) { progress.emplace_back(a, b); });
    mgr.SweepTrace.Connect([this](const SweepPtr& s, const TracePtr& t) {
      deliveredSweeps.push_back(s);
      delivered.push_back(t);
    });
    Make(1, 201);
  }
  // Replaces the sweep list with one sweep of handle 64; parameter 16 is added only when
  // outerCount > 1, and SetSteps takes the count minus one, so Make(4, 101) gives 4 steps of 101
  // points.
  void Make(int32_t outerCount, int32_t innerPoints) {
    sweep = std::make_shared<clsVNASweep>();
    sweep->Handle = 64;
    sweep->Name = "S";
    if (outerCount > 1) {
      auto o = std::make_shared<clsVNASweepParameter>();
      o->Handle = 16;
      o->SetSteps(outerCount - 1);
      sweep->AddChildParameter(o);
    }
    auto in = std::make_shared<clsVNASweepParameter>();
    in->Handle = 17;
    in->SetSteps(innerPoints - 1);
    sweep->AddChildParameter(in);
    mgr.SweepList().Clear();
    mgr.AddSweep(sweep);
  }

  // The payloads of trace k of a pass as the instrument splits them at pointsPerPart.
  std::vector<Bytes> Parts(int32_t k, int32_t outerCount, int32_t points, int32_t pointsPerPart) {
    simrecords::SimTrace t;
    t.sweepHandle = 64;
    t.traceHandle = k + 1;
    t.points = points;
    if (outerCount > 1) t.outer.push_back({outerCount, k, {{16, 1000 * k}}});
    t.inner.push_back({17, 100, 200});
    t.samples.resize(static_cast<size_t>(points) * 4);
    for (int32_t p = 0; p < points; ++p)
      for (int32_t w = 0; w < 4; ++w) t.samples[static_cast<size_t>(p) * 4 + w] = simrecords::SimInstrument::SampleValue(k, p, w);
    // Bytes before the samples: sweep handle 4, outer group 12 plus one 8-byte entry, trace group
    // 16, its entry 12, sample header 24; each point adds 4 words = 16 bytes, so 120 points a part
    // and no outer group give a limit of 56 + 1920 = 1976.
    size_t header = 4 + (outerCount > 1 ? 12 + 8 : 0) + 16 + 12 + 24;
    return simrecords::EncodeTraceParts(t, header + static_cast<size_t>(pointsPerPart) * 16);
  }

  void Feed(const Bytes& payload, int32_t action = 0x400) {
    // The channel 3 and p2 9 come back in the trace as SweepChannel and SweepCalMode; p1 carries
    // the sweep handle.
    mgr.HandleSweepData(0x120, action, 3, 64, 9, static_cast<int32_t>(payload.size()), payload);
  }

  void ExpectSamples(const clsVNATrace& t, int32_t k) {
    ASSERT_EQ(t.Samples().size(), static_cast<size_t>(t.TracePoints()) * 4);
    for (int32_t p = 0; p < t.TracePoints(); ++p)
      for (int32_t w = 0; w < 4; ++w)
        ASSERT_EQ(t.Samples()[static_cast<size_t>(p) * 4 + w], simrecords::SimInstrument::SampleValue(k, p, w))
            << p << "/" << w;
  }

  int DroppedLines() const {
    int n = 0;
    for (const auto& l : hooks.debugLines) n += l.rfind(">>> Sweep data", 0) == 0;
    return n;
  }
};

TEST_F(Assembly, TraceInTwoPartsIsStoredOnceComplete) {
  auto parts = Parts(0, 1, 201, 120);
  ASSERT_EQ(parts.size(), 2u);
  Feed(parts[0]);
  // After 120 of 201 points progress is (120, 201), and the partial trace is kept under
  // "Trace:64-1", sweep handle then trace handle.
  EXPECT_EQ(progress, (std::vector<std::pair<int32_t, int32_t>>{{120, 201}}));
  EXPECT_TRUE(delivered.empty());
  EXPECT_EQ(mgr.PartialTraces().Count(), 1);
  EXPECT_EQ(mgr.PartialTraces().KeyAt(1), "Trace:64-1");
  Feed(parts[1]);
  EXPECT_EQ(progress.back(), std::make_pair(201, 201));
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_EQ(deliveredSweeps[0], sweep);
  const clsVNATrace& t = *delivered[0];
  EXPECT_EQ(t.NrPoints, 201);
  EXPECT_EQ(t.CurrentPoint, 0);
  EXPECT_EQ(t.SweepChannel, 3);
  EXPECT_EQ(t.SweepCalMode, 9);
  EXPECT_EQ(t.Action, 0x400);
  ExpectSamples(t, 0);
  EXPECT_EQ(sweep->Traces().Count(), 1);
  // Completing the trace moves it into the sweep and removes it from the partial list.
  EXPECT_EQ(mgr.PartialTraces().Count(), 0);
  EXPECT_EQ(DroppedLines(), 0);
}

TEST_F(Assembly, AHeaderOnlyBlockNeitherCompletesNorJoinsATrace) {
  // The whole trace's points announced, none of its samples sent.
  Bytes headerOnly = Cat(W({64, 2, 1, 201, 0, 17, 100, 200}), W({3, 201, 0, 0, 1, 4}));
  Feed(headerOnly);
  // No progress and one logged drop: a header-only block brings no points.
  EXPECT_TRUE(progress.empty());
  EXPECT_TRUE(delivered.empty());
  EXPECT_EQ(sweep->Traces().Count(), 0);
  EXPECT_EQ(DroppedLines(), 1);
  EXPECT_TRUE(hooks.debugLines.back().find("without its samples") != std::string::npos) << hooks.debugLines.back();
  // A first part, then a header-only rest: the trace stays incomplete until its real rest arrives.
  auto parts = Parts(0, 1, 201, 120);
  Feed(parts[0]);
  // A header-only rest starting at point 120 is not taken as the rest of the trace.
  Feed(Cat(W({64, 2, 1, 201, 0, 17, 100, 200}), W({3, 81, 120, 0, 1, 4})));
  EXPECT_TRUE(delivered.empty());
  Feed(parts[1]);
  ASSERT_EQ(delivered.size(), 1u);
  ExpectSamples(*delivered[0], 0);
}

TEST_F(Assembly, RepeatedAndOutOfOrderPartsAreDropped) {
  auto parts = Parts(0, 1, 201, 70);  // 70, 70, 61
  ASSERT_EQ(parts.size(), 3u);
  Feed(parts[0]);
  Feed(parts[0]);  // the trace starts over: the same first part again
  Feed(parts[1]);
  Feed(parts[1]);  // a repeat
  Feed(parts[0]);  // starts over once more
  Feed(parts[2]);  // does not continue the first part: dropped
  Feed(parts[1]);
  Feed(parts[2]);
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_EQ(delivered[0]->NrPoints, 201);
  ExpectSamples(*delivered[0], 0);
  // Four drops: both restarts discard the partial trace, plus the repeated second part and the
  // third part that follows a fresh first part.
  EXPECT_EQ(DroppedLines(), 4);
}

TEST_F(Assembly, ProgressAndPassesOverFourTraces) {
  Make(4, 101);
  for (int32_t pass = 0; pass < 2; ++pass) {
    for (int32_t k = 0; k < 4; ++k) {
      for (const Bytes& part : Parts(k, 4, 101, 101)) Feed(part);
      if (pass == 0 && k == 2) {
        EXPECT_EQ(progress.back(), std::make_pair(303, 404));
      }
      EXPECT_EQ(sweep->Traces().Count(), k + 1);  // the first trace of a pass clears the last pass
    }
  }
  ASSERT_EQ(delivered.size(), 8u);
  for (int32_t k = 0; k < 4; ++k) {
    // Each trace keeps its own step and outer value, 1000·k for trace k.
    EXPECT_EQ(sweep->Traces().Item(k + 1)->CurrentStep, k);
    EXPECT_EQ(sweep->Traces().Item(k + 1)->OutParam(16)->CurrentValue(), 1000 * k);
    ExpectSamples(*sweep->Traces().Item(k + 1), k);
  }
  EXPECT_EQ(progress.back(), std::make_pair(404, 404));
}

TEST_F(Assembly, PacketThatFailsToParseIsDroppedAndLogged) {
  Make(4, 101);
  for (int32_t k = 0; k < 2; ++k)
    for (const Bytes& part : Parts(k, 4, 101, 101)) Feed(part);
  size_t before = progress.size();
  Bytes good = Parts(2, 4, 101, 101)[0];
  Feed(W({64, 0}));                                       // tag 0: once a complete empty first trace
  Feed(Bytes(good.begin(), good.end() - 4));              // cut short
  // The duplicate trace entry 17 fails before the good packet's bytes are reached.
  Feed(Cat(W({64, 2, 3, 101, 0, 17, 0, 1, 17, 0, 1}), good));  // a handle twice
  Feed(Bytes{});
  // Four bad packets, four log lines, neither progress nor a new trace; the next good packet is
  // still taken.
  EXPECT_EQ(progress.size(), before);
  EXPECT_EQ(delivered.size(), 2u);
  EXPECT_EQ(sweep->Traces().Count(), 2);
  EXPECT_EQ(DroppedLines(), 4);
  Feed(good);
  EXPECT_EQ(sweep->Traces().Count(), 3);
}

TEST_F(Assembly, PartsInAnotherLayoutAreDropped) {
  auto parts = Parts(0, 1, 201, 120);
  Feed(parts[0]);
  // A part without points that announces 1000 × 1000 words a point would size the joined trace
  // by its layout; a part of real samples in another layout would not line up with the first.
  Feed(Cat(W({64, 2, 1, 201, 0, 17, 100, 200}), W({3, 0, 120, 0, 1000, 1000})));
  // 81 points at one word a point cannot join a trace whose first part used four words a point.
  Bytes other = Cat(W({64, 2, 1, 201, 0, 17, 100, 200}), W({3, 81, 120, 0, 1, 1}));
  for (int32_t i = 0; i < 81; ++i) simrecords::AppendU32(other, 7);
  Feed(other);
  EXPECT_TRUE(delivered.empty());
  EXPECT_EQ(DroppedLines(), 2);
  EXPECT_EQ(mgr.PartialTraces().Item(1)->NrPoints, 120);
  Feed(parts[1]);
  ASSERT_EQ(delivered.size(), 1u);
  ExpectSamples(*delivered[0], 0);
}

TEST_F(Assembly, StopNoticeAndOtherActions) {
  Feed(Parts(0, 1, 201, 120)[0]);
  // A whole trace with the same handle starts the trace over and completes it, so the sweep holds
  // one trace.
  Feed(Parts(0, 1, 201, 201)[0]);
  EXPECT_EQ(sweep->Traces().Count(), 1);
  progress.clear();
  mgr.HandleSweepData(0x120, 0x0200, 0, 64, 0, 0, {});
  EXPECT_TRUE(progress.empty());
  // Action 0x1000 clears the sweep's traces and the partial traces, raises SweepTrace with a trace
  // of that action, and resets progress to (0, 0).
  mgr.HandleSweepData(0x120, 0x1000, 0, 64, 0, 0, {});
  EXPECT_EQ(sweep->Traces().Count(), 0);
  EXPECT_EQ(mgr.PartialTraces().Count(), 0);
  ASSERT_EQ(delivered.size(), 2u);
  EXPECT_EQ(deliveredSweeps[1], sweep);
  EXPECT_EQ(delivered[1]->Action, 0x1000);
  EXPECT_EQ(progress, (std::vector<std::pair<int32_t, int32_t>>{{0, 0}}));

  Feed(Parts(0, 1, 201, 120)[0]);
  // For an unknown handle the notice is still raised, with a null sweep, and the partial traces
  // are dropped.
  mgr.HandleSweepData(0x120, 0x9000, 0, 999, 0, 0, {});  // an unknown sweep's notice
  EXPECT_EQ(deliveredSweeps.back(), nullptr);
  EXPECT_EQ(delivered.back()->SweepHandle, 999);
  EXPECT_EQ(mgr.PartialTraces().Count(), 0);
}

TEST_F(Assembly, DataOfAnUnknownSweepRaisesNothing) {
  mgr.SweepList().Clear();
  Feed(Parts(0, 1, 201, 120)[0]);
  Feed(Parts(0, 1, 201, 201)[0]);
  // Without a matching sweep nothing is reported, yet one partial trace is kept.
  EXPECT_TRUE(progress.empty());
  EXPECT_TRUE(delivered.empty());
  EXPECT_EQ(mgr.PartialTraces().Count(), 1);
}

// ---- Against the instrument ----

TEST(SweepRun, TracesOfTheInstrumentsRuns) {
  SimLink link;
  link.sim.maxPayload = 1000;  // two parts per trace
  link.Load();
  auto sweep = std::make_shared<clsVNASweep>();
  sweep->Name = "PowerByFrequency";
  auto power = link.mgr.Parameter("GEN_POWER")->GetCopy();
  // Copies of the instrument's parameters: power in 2 steps from -10000 to 0 gives -10000, -5000
  // and 0, and frequency in 100 steps gives 101 points.
  power->SetStartValue(-10000);
  power->SetStopValue(0);
  power->SetSteps(2);
  auto freq = link.mgr.Parameter("VNA_FREQUENCY")->GetCopy();
  freq->SetSteps(100);
  sweep->AddChildParameter(power);
  sweep->AddChildParameter(freq);
  // The upload is answered through Pump; no error reply may arrive, and the sweep comes back under
  // its name with a nonzero handle.
  link.mgr.UploadSweep(sweep);
  link.Pump();
  ASSERT_EQ(link.errorReplies, 0);
  SweepPtr mine = link.mgr.Sweep("PowerByFrequency");
  ASSERT_TRUE(mine);
  ASSERT_NE(mine->Handle, 0);

  std::vector<std::pair<int32_t, int32_t>> progress;
  int traces = 0;
  link.mgr.SweepProgress.Connect([&](int32_t a, int32_t b) { progress.emplace_back(a, b); });
  link.mgr.SweepTrace.Connect([&](const SweepPtr&, const TracePtr&) { ++traces; });
  // One pass on channel 1: progress runs from (0, 303) to (303, 303), three traces of 101 points.
  link.mgr.RunSweepOnce(mine, 1, 0);
  link.Pump();
  EXPECT_EQ(progress.front(), std::make_pair(0, 303));
  EXPECT_EQ(progress.back(), std::make_pair(303, 303));
  ASSERT_EQ(mine->Traces().Count(), 3);
  for (int32_t k = 0; k < 3; ++k) {
    const clsVNATrace& t = *mine->Traces().Item(k + 1);
    EXPECT_EQ(t.CurrentStep, k);
    EXPECT_EQ(t.NrSteps, 3);
    EXPECT_EQ(t.SweepChannel, 1);
    EXPECT_EQ(t.OutParam(static_cast<int16_t>(power->Handle))->CurrentValue(), -10000 + 5000 * k);
    EXPECT_EQ(t.InParam(static_cast<int16_t>(freq->Handle))->StopValue(), freq->StopValue());
    ASSERT_EQ(t.NrSamples(), 101 * 4);
    for (int32_t p = 0; p < 101; ++p)
      ASSERT_EQ(t.Samples()[static_cast<size_t>(p) * 4 + 3], simrecords::SimInstrument::SampleValue(k, p, 3));
  }

  // Continuous run: the first pass arrives with Pump and two more with NextPass, nine traces on
  // top of the three of the single pass, while the sweep holds only the latest pass.
  link.mgr.RunSweep(mine);
  link.Pump();
  link.NextPass();
  link.NextPass();
  EXPECT_EQ(traces, 3 + 9);
  EXPECT_EQ(mine->Traces().Count(), 3);
  // Stopping clears the traces, resets progress and leaves the simulated instrument idle.
  link.mgr.StopSweep(false);
  link.Pump();
  EXPECT_EQ(mine->Traces().Count(), 0);
  EXPECT_EQ(progress.back(), std::make_pair(0, 0));
  EXPECT_FALSE(link.sim.Running());
}

TEST(IdleSamples, WrappedAndRaised) {
  clsVNASweepManager mgr;
  std::shared_ptr<clsVNAIdleSample> got;
  mgr.IdleSample.Connect([&](const std::shared_ptr<clsVNAIdleSample>& s) { got = s; });
  simrecords::IdleSample s;
  s.mask = 0x1;
  s.parameters = {{5, 7}};
  s.ch1 = {100, -100};
  Bytes d = simrecords::EncodeIdlePayload(s);
  // HandleIdleSample wraps the payload in a clsVNAIdleSample and raises IdleSample; Channel1(1) is
  // the second word of ch1.
  mgr.HandleIdleSample(0x121, 1, 1, 0, 0, static_cast<int32_t>(d.size()), d);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->ParameterValue(5), 7);
  EXPECT_EQ(got->Channel1(1), -100);
}

}  // namespace
