/*
 * Exercises clsVNASweepManager, which reaches the instrument only by raising SendPacket and takes
 * replies through its Put calls. Recorder subscribes to the manager's four events and stores what
 * they raise, so tests compare packet fields and event counts. SimLink couples a manager with a
 * simulator whose replies arrive when the test calls Pump. The tests follow the pending counters
 * and the moment each completion event fires, check the packets for requests, uploads, runs and
 * stops, and check lookups in the parameter and sweep sets and merges between managers.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "instrument/clsVNASweepManager.h"
#include "platform/Error.h"
#include "tests/instrument/SimLink.h"
#include "tools/simrecords/SimSweeps.h"

using Bytes = std::vector<uint8_t>;

namespace {

// Mirrors the seven SendPacket arguments. length is the declared length, which the request table
// checks against data.size().
struct Packet {
  int32_t command, action, channel, param1, param2, length;
  Bytes data;
};

// Records what a manager raises.
struct Recorder {
  std::vector<Packet> sent;
  std::vector<std::pair<int32_t, int32_t>> progress;
  int parametersComplete = 0, sweepsComplete = 0;
  // The handlers capture this, so the Recorder must stay alive for as long as the manager can
  // raise events.
  explicit Recorder(clsVNASweepManager& m) {
    m.SendPacket.Connect([this](int32_t c, int32_t a, int32_t ch, int32_t p1, int32_t p2, int32_t len,
                                const Bytes& d) { sent.push_back({c, a, ch, p1, p2, len, d}); });
    m.SweepProgress.Connect([this](int32_t a, int32_t b) { progress.emplace_back(a, b); });
    m.SweepParametersComplete.Connect([this] { ++parametersComplete; });
    m.SweepsCompleteEvent.Connect([this] { ++sweepsComplete; });
  }
};

// Builds a list record of 32-bit words through simrecords::AppendU32, the form PutParameterList
// and PutSweepList take.
Bytes W(std::initializer_list<int32_t> words) {
  Bytes out;
  for (int32_t w : words) simrecords::AppendU32(out, static_cast<uint32_t>(w));
  return out;
}

SweepParameterPtr Par(const std::string& name, int32_t handle, int32_t type = 0x101) {
  auto p = std::make_shared<clsVNASweepParameter>();
  p->Name = name;
  p->Handle = handle;
  p->ParameterType = type;
  return p;
}

TEST(SweepManagerLoading, ListsFromTheInstrument) {
  SimLink link;
  Recorder rec(link.mgr);
  // LoadParameters clears SupportsTrigger. ParametersComplete already reads true here, before Pump
  // has delivered the list.
  link.mgr.SetSupportsTrigger(true);
  link.mgr.LoadParameters();
  EXPECT_FALSE(link.mgr.SupportsTrigger());
  EXPECT_TRUE(link.mgr.ParametersComplete());
  link.mgr.LoadSweeps();
  // After Pump both completion events have fired once, and the loaded records have set
  // SupportsTrigger again.
  link.Pump();
  EXPECT_EQ(rec.parametersComplete, 1);
  EXPECT_EQ(rec.sweepsComplete, 1);
  EXPECT_TRUE(link.mgr.UpdateComplete());
  EXPECT_TRUE(link.mgr.SupportsTrigger());
  // ParameterList is 1-based and keeps the simulator's order. Each entry carries its name, handle,
  // type and maximum.
  ASSERT_EQ(link.mgr.ParameterList().Count(), static_cast<int32_t>(link.sim.parameters.size()));
  for (size_t i = 0; i < link.sim.parameters.size(); ++i) {
    const auto& sp = link.sim.parameters[i];
    const auto& p = link.mgr.ParameterList().Item(static_cast<int32_t>(i) + 1);
    EXPECT_EQ(p->Name, sp.name);
    EXPECT_EQ(p->Handle, sp.handle);
    EXPECT_EQ(p->ParameterType, sp.type);
    EXPECT_EQ(p->MaxValue, sp.maxValue);
  }
  // FrequencySweep is found among the loaded sweeps. Its innermost head is VNA_FREQUENCY with 200
  // steps, and GEN_POWER sits in its fixed list with the simulator's handle.
  SweepPtr fs = link.mgr.FrequencySweep();
  ASSERT_TRUE(fs);
  EXPECT_EQ(fs->Name, "FrequencySweep");
  ASSERT_TRUE(fs->SweepParam());
  EXPECT_EQ(fs->SweepParam()->Name, "VNA_FREQUENCY");
  EXPECT_EQ(fs->SweepParam()->Steps(), 200);
  EXPECT_TRUE(fs->FixedParameter("GEN_POWER")->IsFixed());
  EXPECT_EQ(fs->FixedParameter("GEN_POWER")->Handle, link.sim.FindParameter("GEN_POWER")->handle);
}

TEST(SweepManagerLoading, CompletionComesOnceAfterTheLastRecord) {
  clsVNASweepManager mgr;
  Recorder rec(mgr);
  auto sweep = std::make_shared<clsVNASweep>();
  mgr.AddSweep(sweep);
  // Each handle in the list yields one request, in order, so sent[1] asks for 17. The three
  // pending requests keep ParametersComplete false.
  mgr.PutParameterList(W({16, 17, 18}));
  ASSERT_EQ(rec.sent.size(), 3u);
  EXPECT_EQ(rec.sent[1].param1, 17);
  EXPECT_FALSE(mgr.ParametersComplete());
  int fixedAtEvent = -1;
  // This handler is connected after the Recorder and records the sweep's fixed count at the moment
  // the event fires.
  mgr.SweepParametersComplete.Connect([&] { fixedAtEvent = sweep->FixedParameters.Count(); });
  simrecords::SimParameter sp;
  sp.type = 0x102;
  for (int32_t h : {16, 99, 18}) {  // 99 is not in the list: applied nowhere, counted all the same
    EXPECT_EQ(rec.parametersComplete, 0);
    sp.handle = h;
    sp.name = "P" + std::to_string(h);
    // Each reply, even the one for unknown handle 99, lowers the pending count, so completion
    // comes only after the third.
    mgr.PutParameter(simrecords::EncodeParameter(sp));
  }
  EXPECT_EQ(rec.parametersComplete, 1);
  // The two type 0x102 replies, 16 and 18, entered the sweep's previously empty fixed list.
  EXPECT_EQ(fixedAtEvent, 2);  // the sweeps were repaired before the event
  EXPECT_EQ(mgr.Parameter(16)->Name, "P16");
  // 17 received no reply and keeps its empty name, and the name P99 never entered the set.
  EXPECT_EQ(mgr.Parameter(17)->Name, "");
  EXPECT_EQ(mgr.Parameter("P99"), nullptr);
  sp.handle = 17;
  mgr.PutParameter(simrecords::EncodeParameter(sp));  // nobody waits for it
  EXPECT_EQ(rec.parametersComplete, 1);
  // A late reply with nothing pending leaves the count at 0 and raises no second event.
  EXPECT_EQ(mgr.PendingParameters(), 0);
}

TEST(SweepManagerLoading, UnreadableRecordCountsAndEmptyListRequestsNothing) {
  clsVNASweepManager mgr;
  Recorder rec(mgr);
  // An empty list sends no request and, with nothing pending, raises no completion either.
  mgr.PutParameterList({});
  EXPECT_TRUE(rec.sent.empty());
  EXPECT_EQ(rec.parametersComplete, 0);
  mgr.PutSweepList(Bytes{0, 0});  // a trailing incomplete handle is ignored
  EXPECT_TRUE(rec.sent.empty());
  EXPECT_EQ(mgr.SweepList().Count(), 0);

  mgr.PutParameterList(W({16, 17}));
  // Forty zero bytes are not a readable parameter, yet they count as a reply, so 17's answer below
  // completes the load.
  mgr.PutParameter(Bytes(40, 0));
  EXPECT_EQ(rec.parametersComplete, 0);
  simrecords::SimParameter sp;
  sp.handle = 17;
  // A parameter of type 0x20 makes SupportsTrigger true.
  sp.type = 0x20;
  mgr.PutParameter(simrecords::EncodeParameter(sp));
  EXPECT_EQ(rec.parametersComplete, 1);
  EXPECT_TRUE(mgr.SupportsTrigger());
  EXPECT_EQ(mgr.Parameter(17)->ParameterType, 0x20);
}

TEST(SweepManagerLoading, ParametersAndSweepsWithoutHandleAreRequestedByName) {
  clsVNASweepManager mgr;
  Recorder rec(mgr);
  // A handle of 0 makes the request go by name. The packet uses command 0x105 and action 0x21, and
  // its data is the name plus a terminating zero: 9 + 1 = 10 bytes.
  mgr.ParameterList().Add(Par("GEN_POWER", 0));
  mgr.ParameterList().Add(Par("VNA_FREQUENCY", 16));
  auto s = std::make_shared<clsVNASweep>();
  s->Name = "Fast";
  mgr.AddSweep(s);
  auto t = std::make_shared<clsVNASweep>();
  t->Handle = 65;
  mgr.AddSweep(t);
  mgr.RefreshSweepParameters();
  mgr.RefreshSweeps();
  // Four packets go out: GEN_POWER by name, VNA_FREQUENCY by handle 16, sweep Fast by name under
  // 0x104 action 1 with 4 + 1 = 5 bytes, and sweep 65 by handle with no data. Each leaves one
  // request pending.
  ASSERT_EQ(rec.sent.size(), 4u);
  const Packet& byName = rec.sent[0];
  EXPECT_EQ(byName.command, 0x105);
  EXPECT_EQ(byName.action, 0x21);
  EXPECT_EQ(byName.param1, 0);
  EXPECT_EQ(byName.length, 10);
  EXPECT_EQ(byName.data, (Bytes{'G', 'E', 'N', '_', 'P', 'O', 'W', 'E', 'R', 0}));
  EXPECT_EQ(rec.sent[1].param1, 16);
  EXPECT_EQ(rec.sent[2].command, 0x104);
  EXPECT_EQ(rec.sent[2].action, 1);
  EXPECT_EQ(rec.sent[2].length, 5);
  EXPECT_EQ(rec.sent[3].param1, 65);
  EXPECT_EQ(rec.sent[3].length, 0);
  EXPECT_EQ(mgr.PendingParameters(), 2);
  EXPECT_EQ(mgr.PendingSweeps(), 2);
}

// Uploads answer with read-backs nobody waits for; a full refresh afterwards must still announce
// its completion exactly once, after its last reply, and so must a reload.
TEST(SweepManagerCounters, AcrossUploadRefreshAndReload) {
  SimLink link;
  Recorder rec(link.mgr);
  link.Load();
  ASSERT_EQ(rec.parametersComplete, 1);
  ASSERT_EQ(rec.sweepsComplete, 1);
  const int32_t n = link.mgr.ParameterList().Count();

  // Only the copy is changed and uploaded. Afterwards the manager's own FrequencySweep shows 50
  // steps, while the unsolicited read-backs leave both completion counts at 1 and nothing pending.
  SweepPtr fs = link.mgr.FrequencySweep()->GetCopy();
  fs->SweepParam()->SetSteps(50);
  link.mgr.UploadSweep(fs);
  link.mgr.UploadParameter(link.mgr.Parameter("GEN_POWER"));
  link.mgr.SetValue("DET_BANDWIDTH", 100);
  link.Pump();
  EXPECT_EQ(link.errorReplies, 0);
  EXPECT_EQ(rec.parametersComplete, 1);
  EXPECT_EQ(rec.sweepsComplete, 1);
  EXPECT_EQ(link.mgr.PendingParameters(), 0);
  EXPECT_EQ(link.mgr.PendingSweeps(), 0);
  EXPECT_EQ(link.mgr.FrequencySweep()->SweepParam()->Steps(), 50);

  int atParameters = -1, atSweeps = -1;
  // These handlers note how many replies the link had delivered when each event fired. The
  // differences must equal the parameter and sweep counts, which shows completion fires on the
  // last reply and not before it.
  link.mgr.SweepParametersComplete.Connect([&] { atParameters = link.parameterReplies; });
  link.mgr.SweepsCompleteEvent.Connect([&] { atSweeps = link.sweepReplies; });
  int parametersBefore = link.parameterReplies, sweepsBefore = link.sweepReplies;
  link.mgr.RefreshSweepParameters();
  link.mgr.RefreshSweeps();
  link.Pump();
  EXPECT_EQ(rec.parametersComplete, 2);
  EXPECT_EQ(rec.sweepsComplete, 2);
  EXPECT_EQ(atParameters - parametersBefore, n);
  EXPECT_EQ(atSweeps - sweepsBefore, link.mgr.SweepList().Count());

  link.mgr.SetValue("GEN_POWER", -5000);  // one more unsolicited read-back
  link.Pump();
  // The reload keeps n entries, so known parameters are not added twice, and GEN_POWER keeps the
  // value set just before.
  link.Load();
  EXPECT_EQ(rec.parametersComplete, 3);
  EXPECT_EQ(rec.sweepsComplete, 3);
  EXPECT_EQ(link.mgr.ParameterList().Count(), n);
  EXPECT_EQ(link.mgr.Parameter("GEN_POWER")->CurrentValue(), -5000);
}

TEST(SweepManagerPackets, RequestTable) {
  clsVNASweepManager mgr;
  Recorder rec(mgr);
  auto power = Par("GEN_POWER", 17, 0x102);
  mgr.ParameterList().Add(power);
  mgr.LoadParameters();
  mgr.SetParameterSweep("VNA_FREQUENCY", 1, 2, 3, 4);
  mgr.SetParameterSweep(7, 10, 20, 30);
  mgr.UploadParameter(power);
  int changes = 0;
  power->Change.Connect([&] { ++changes; });
  // Besides sending the write, SetValue updates the local parameter's current value and raises its
  // Change once.
  mgr.SetValue("GEN_POWER", -5000);
  mgr.SetValue(99, 1);  // not in the set
  mgr.UploadParameter(nullptr);
  mgr.LoadSweeps();
  mgr.StopSweep(true);
  mgr.StopSweep(false);
  // Expected packets, in call order. The by-name sweep write carries "VNA_FREQUENCY" plus a zero
  // (14 bytes) before its 80-byte record. SetValue(99, 1) and UploadParameter(nullptr) send
  // nothing, and StopSweep passes its flag as param1. Channel and param2 stay 0 in all eight.
  struct Row {
    int32_t command, action, param1, length;
  } want[] = {{0x102, 1, 0, 0},     {0x105, 0x23, 0, 14 + 80}, {0x105, 0x23, 7, 80}, {0x105, 0x63, 17, 80},
              {0x105, 0x43, 17, 80}, {0x10D, 1, 0, 0},         {0x120, 0x1000, 1, 0}, {0x120, 0x1000, 0, 0}};
  ASSERT_EQ(rec.sent.size(), std::size(want));
  for (size_t i = 0; i < std::size(want); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rec.sent[i].command, want[i].command);
    EXPECT_EQ(rec.sent[i].action, want[i].action);
    EXPECT_EQ(rec.sent[i].channel, 0);
    EXPECT_EQ(rec.sent[i].param1, want[i].param1);
    EXPECT_EQ(rec.sent[i].param2, 0);
    EXPECT_EQ(rec.sent[i].length, want[i].length);
    EXPECT_EQ(rec.sent[i].data.size(), static_cast<size_t>(want[i].length));
  }
  // In the by-name write, handle and type are 0, and start, stop, steps and custom hold-off carry
  // the arguments 1 to 4 in that order.
  auto byName = simrecords::DecodeParameterWrite(rec.sent[1].data, true);
  ASSERT_TRUE(byName);
  EXPECT_EQ(byName->name, "VNA_FREQUENCY");
  EXPECT_EQ(byName->record.handle, 0);
  EXPECT_EQ(byName->record.type, 0);
  EXPECT_EQ(byName->record.startValue, 1);
  EXPECT_EQ(byName->record.stopValue, 2);
  EXPECT_EQ(byName->record.steps, 3);
  EXPECT_EQ(byName->record.customHoldoffUs, 4);
  EXPECT_EQ(simrecords::DecodeParameterWrite(rec.sent[2].data, false)->record.stopValue, 20);
  EXPECT_EQ(simrecords::DecodeParameterWrite(rec.sent[4].data, false)->record.currentValue, -5000);
  EXPECT_EQ(power->CurrentValue(), -5000);
  EXPECT_EQ(changes, 1);
}

TEST(SweepManagerPackets, RunAnnouncesTheRunsPoints) {
  clsVNASweepManager mgr;
  Recorder rec(mgr);
  auto one = std::make_shared<clsVNASweep>();
  one->Name = "FrequencySweep";
  auto f = Par("VNA_FREQUENCY", 16);
  f->SetSteps(200);
  one->AddChildParameter(f);
  // One run sends 0x120 action 0x400 with the name plus a zero, 14 + 1 = 15 bytes. It announces
  // progress 0 of 201, the 200 steps + 1 points.
  mgr.RunSweepOnce(one);
  ASSERT_EQ(rec.sent.size(), 1u);
  EXPECT_EQ(rec.sent[0].command, 0x120);
  EXPECT_EQ(rec.sent[0].action, 0x400);
  EXPECT_EQ(rec.sent[0].length, 15);
  EXPECT_EQ(rec.sent[0].data.back(), 0);
  EXPECT_EQ(rec.progress.back(), std::make_pair(0, 201));

  auto two = std::make_shared<clsVNASweep>();
  two->Name = "Two";
  auto o = Par("GEN_POWER", 17);
  o->SetSteps(3);
  auto i = Par("VNA_FREQUENCY", 16);
  i->SetSteps(100);
  two->AddChildParameter(o);
  two->AddChildParameter(i);
  auto cal = std::make_shared<clsVNASweep>();
  cal->Name = "Cal";
  // The run with channel 4, param2 6 and a second sweep uses action 0x800, with both names
  // zero-terminated. Progress is (3 + 1) × (100 + 1) = 404 points.
  mgr.RunSweep(two, 4, 6, cal);
  EXPECT_EQ(rec.sent[1].action, 0x800);
  EXPECT_EQ(rec.sent[1].channel, 4);
  EXPECT_EQ(rec.sent[1].param2, 6);
  EXPECT_EQ(rec.sent[1].data, (Bytes{'T', 'w', 'o', 0, 'C', 'a', 'l', 0}));
  EXPECT_EQ(rec.progress.back(), std::make_pair(0, 404));
  mgr.RunSweepOnce(two);
  EXPECT_EQ(rec.progress.back(), std::make_pair(0, 404));

  // cal has no parameters, so its packet is just "Cal" plus a zero (4 bytes), and the progress
  // total is 0.
  mgr.RunSweepOnce(cal);  // nothing swept: no points to announce
  EXPECT_EQ(rec.sent.back().length, 4);
  EXPECT_EQ(rec.progress.back(), std::make_pair(0, 0));
}

struct Upload : ::testing::Test {
  clsVNASweepManager mgr;
  Recorder rec{mgr};
  // Handles are handed out in list order: VNA_FREQUENCY 16, GEN_POWER 17, VNA_GENPORT 18,
  // TRIGGER_1 19, TBL_ROTATION 20, DET_BANDWIDTH 21.
  void SetUp() override {
    int32_t h = 16;
    for (const char* n : {"VNA_FREQUENCY", "GEN_POWER", "VNA_GENPORT", "TRIGGER_1", "TBL_ROTATION", "DET_BANDWIDTH"})
      mgr.ParameterList().Add(Par(n, h++));
  }
  // Each sweep has one level, VNA_FREQUENCY with 10 steps, under a handle that defaults to 900,
  // which the set does not know.
  SweepPtr Sweep(const std::string& name, int32_t handle = 900) {
    auto s = std::make_shared<clsVNASweep>();
    s->Name = name;
    auto f = Par("VNA_FREQUENCY", handle);
    f->SetSteps(10);
    s->AddChildParameter(f);
    return s;
  }
};

TEST_F(Upload, FixedValuesSweptParametersThenTheSweep) {
  auto s = Sweep("Mine");  // with a stale handle: the set's is taken
  int32_t h = 1;
  for (const char* n : {"VNA_GENPORT", "TRIGGER_1", "TBL_ROTATION"}) s->AddToFixedParameterList(Par(n, h++));
  s->AddToFixedParameterList(Par("UNKNOWN", h++));
  s->AddToFixedParameterList(Par("DET_BANDWIDTH", h++, 0x008));  // not settable
  auto power = Par("GEN_POWER", h++);
  power->RawSweepType = 0x200;
  s->AddToFixedParameterList(power);
  auto bw = Par("DET_BANDWIDTH", h++);
  s->AddToFixedParameterList(bw);
  // Of the fixed entries, only two produce packets: GEN_POWER, with raw sweep type 0x200, under
  // action 0x41, and the settable DET_BANDWIDTH under action 0x43. Each takes the set's handle.
  // The swept parameter follows with handle 16, and the sweep record goes last as 0x104 action 3.
  mgr.UploadSweep(s);
  ASSERT_EQ(rec.sent.size(), 4u);
  EXPECT_EQ(rec.sent[0].action, 0x41);
  EXPECT_EQ(rec.sent[0].param1, 17);
  EXPECT_EQ(power->Handle, 17);
  EXPECT_EQ(rec.sent[1].action, 0x43);
  EXPECT_EQ(rec.sent[1].param1, 21);
  EXPECT_EQ(bw->Handle, 21);
  EXPECT_EQ(rec.sent[2].action, 0x23);
  EXPECT_EQ(rec.sent[2].param1, 16);
  EXPECT_EQ(rec.sent[3].command, 0x104);
  EXPECT_EQ(rec.sent[3].action, 3);
  auto up = simrecords::DecodeSweepUpload(rec.sent[3].data);
  ASSERT_TRUE(up);
  EXPECT_EQ(up->name, "Mine");
  EXPECT_EQ(up->levels, (std::vector<std::vector<int32_t>>{{16}}));
}

TEST_F(Upload, SweptParameterTheSetLacks) {
  auto s = Sweep("Mine");
  s->AddToFixedParameterList(Par("GEN_POWER", 17));
  s->AddChildParameter(Par("BIAS_VOLTAGE", 30));
  try {
    // The swept parameter missing from the set raises an Error naming it. The earlier packets have
    // already gone out by then, and no sweep record is sent.
    mgr.UploadSweep(s);
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.Number, ObjectErrorBase);
    EXPECT_EQ(e.Source, "clsVNASweepManager");
    EXPECT_EQ(e.Description, "Parameter 'BIAS_VOLTAGE' not found.");
  }
  ASSERT_EQ(rec.sent.size(), 2u);  // the fixed value and the parameter before
  EXPECT_EQ(rec.sent[0].action, 0x43);
  for (const auto& p : rec.sent) EXPECT_NE(p.command, 0x104);
}

TEST_F(Upload, NewNameIsMirroredOnceThenUpdated) {
  auto s = Sweep("Mine", 16);
  // A name not yet in the set is stored as a separate mirror copy, and the second upload updates
  // that mirror in place instead of adding another.
  mgr.UploadSweep(s);
  ASSERT_EQ(mgr.SweepList().Count(), 1);
  SweepPtr mirror = mgr.Sweep("Mine");
  EXPECT_NE(mirror, s);
  s->SweepParam()->SetSteps(20);
  mgr.UploadSweep(s);
  EXPECT_EQ(mgr.SweepList().Count(), 1);
  EXPECT_EQ(mirror->SweepParam()->Steps(), 20);
  // The instrument's answer gives the mirror its handle rather than a second entry.
  simrecords::SimSweep answer{0x41, "Mine", {{16}}};
  // The answer matches by name, so the mirror takes handle 0x41. Handle 16 resolves to
  // VNA_FREQUENCY through the parameter set.
  mgr.PutSweep(simrecords::EncodeSweep(answer));
  EXPECT_EQ(mgr.SweepList().Count(), 1);
  EXPECT_EQ(mirror->Handle, 0x41);
  EXPECT_EQ(mirror->SweepParam()->Name, "VNA_FREQUENCY");
}

TEST(SweepManagerSets, LookupsAndRemoval) {
  clsVNASweepManager mgr;
  mgr.ParameterList().Add(Par("VNA_FREQUENCY", 7));
  mgr.ParameterList().Add(Par("8", 8));
  EXPECT_EQ(mgr.Parameter("VNA_FREQUENCY")->Handle, 7);
  EXPECT_EQ(mgr.Parameter(7)->Name, "VNA_FREQUENCY");
  EXPECT_EQ(mgr.Parameter("7"), nullptr);  // a text key never matches a handle
  EXPECT_EQ(mgr.Parameter("8")->Handle, 8);
  // Names match case-sensitively.
  EXPECT_EQ(mgr.Parameter("vna_frequency"), nullptr);

  auto named = [](const std::string& n) {
    auto s = std::make_shared<clsVNASweep>();
    s->Name = n;
    return s;
  };
  mgr.AddSweep(named("Frequency"));
  // With only "Frequency" present, FrequencySweep returns it; once an exact "FrequencySweep"
  // exists, that one is returned.
  EXPECT_EQ(mgr.FrequencySweep()->Name, "Frequency");
  mgr.AddSweep(named("A"));
  mgr.AddSweep(named("FrequencySweep"));
  mgr.AddSweep(named("A"));
  EXPECT_EQ(mgr.FrequencySweep()->Name, "FrequencySweep");
  // Of the four entries, two of them named A, no A is left after RemoveSweep, and the others keep
  // their order.
  mgr.RemoveSweep("A");
  ASSERT_EQ(mgr.SweepList().Count(), 2);
  EXPECT_EQ(mgr.SweepList().Item(1)->Name, "Frequency");
  EXPECT_EQ(mgr.SweepList().Item(2)->Name, "FrequencySweep");
}

TEST(SweepManagerSets, MergesAndFixedListRepair) {
  clsVNASweepManager instrument, file;
  auto f = Par("VNA_FREQUENCY", 16, 0x101);
  f->MinValue = 100;
  f->MaxValue = 200;
  f->MinHoldoffTimeUs = 50;
  f->SetStartValue(150);
  instrument.ParameterList().Add(f);
  instrument.ParameterList().Add(Par("GEN_POWER", 17, 0x102));
  instrument.ParameterList().Add(Par("DET_ATTENUATION1", 18, 0x003));

  auto mine = Par("VNA_FREQUENCY", 3, 0x001);
  mine->SetStartValue(120);
  mine->SetStopValue(180);
  mine->SetSteps(60);
  file.ParameterList().Add(mine);
  auto sweep = std::make_shared<clsVNASweep>();
  sweep->Name = "S";
  sweep->AddChildParameter(Par("VNA_FREQUENCY", 3, 0x001));
  sweep->AddToFixedParameterList(Par("OLD", 9, 0x005));  // not settable
  file.AddSweep(sweep);

  // The file's VNA_FREQUENCY takes type, limits and minimum hold-off from the instrument but keeps
  // its own start, steps and handle. GEN_POWER, added with handle 17, and DET_ATTENUATION1 bring
  // the count to 3.
  file.UpdateParameters(&instrument);
  ASSERT_EQ(file.ParameterList().Count(), 3);
  EXPECT_EQ(mine->ParameterType, 0x101);
  EXPECT_EQ(mine->MinValue, 100);
  EXPECT_EQ(mine->MaxValue, 200);
  EXPECT_EQ(mine->MinHoldoffTimeUs, 50);
  EXPECT_EQ(mine->StartValue(), 120);
  EXPECT_EQ(mine->Steps(), 60);
  EXPECT_EQ(mine->Handle, 3);
  EXPECT_EQ(file.Parameter("GEN_POWER")->Handle, 17);
  // The unsettable fixed parameter left, the settable one the sweep lacked came in, the swept
  // one got the instrument's limits.
  EXPECT_EQ(sweep->FixedParameter("OLD"), nullptr);
  ASSERT_EQ(sweep->FixedParameters.Count(), 1);
  // Of the two parameters added from the instrument, only GEN_POWER (type 0x102) joins the fixed
  // list; DET_ATTENUATION1 (type 0x003) does not.
  EXPECT_EQ(sweep->FixedParameters.Item(1)->Name, "GEN_POWER");
  EXPECT_TRUE(sweep->FixedParameters.Item(1)->IsFixed());
  EXPECT_EQ(sweep->Parameter("VNA_FREQUENCY")->MaxValue, 200);
  EXPECT_EQ(sweep->Parameter("VNA_FREQUENCY")->ParameterType, 0x101);

  auto loose = Par("VNA_FREQUENCY", 1, 0x007);
  // UpdateParameterLimits copies the limits but leaves the caller's type 0x007 as it was.
  instrument.UpdateParameterLimits(loose);
  EXPECT_EQ(loose->MaxValue, 200);
  EXPECT_EQ(loose->ParameterType, 0x007);

  clsVNASweepManager other;
  auto copy = std::make_shared<clsVNASweep>();
  copy->Name = "S";
  copy->SweepTimeMs = 99;
  other.AddSweep(copy);
  auto fresh = std::make_shared<clsVNASweep>();
  fresh->Name = "New";
  other.AddSweep(fresh);
  // The existing "S" object is kept and takes the other manager's values, such as SweepTimeMs 99.
  // "New" is added as a copy, not the same object.
  file.UpdateSweeps(&other);
  ASSERT_EQ(file.SweepList().Count(), 2);
  EXPECT_EQ(file.SweepList().Item(1), sweep);
  EXPECT_EQ(sweep->SweepTimeMs, 99);
  EXPECT_EQ(file.SweepList().Item(2)->Name, "New");
  EXPECT_NE(file.SweepList().Item(2), fresh);
}

}  // namespace
