/*
 * Exercises clsVNASweep, whose parameters form a tree of levels: each level's head is reached from
 * FirstParam through ChildParameter links, and its co-parameters are chained from that head
 * through NextParameter. The helpers build such trees from lists of handles and render them as
 * text. Each expectation then compares a string like "10,11|12" (outer level first) instead of
 * walking links by hand. The tests cover the binary records exchanged with the instrument, removal
 * and the fixed list, lookups, trace count and minimum sweep time, deep copies, and the text block
 * written and read through clsFile.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/clsFile.h"
#include "instrument/clsVNASweep.h"
#include "platform/Error.h"
#include "tests/support/TempDir.h"
#include "tools/simrecords/SimSweeps.h"
#include "tests/support/ErrorOf.h"

using Bytes = std::vector<uint8_t>;

namespace {

// Builds a detached parameter. An empty name becomes "P" plus the handle, so handle 12 gives
// "P12", the name later tests look up.
SweepParameterPtr Par(int32_t handle, int32_t type = 0x101, int32_t steps = 0, const std::string& name = {}) {
  auto p = std::make_shared<clsVNASweepParameter>();
  p->Handle = handle;
  p->ParameterType = type;
  p->SetSteps(steps);
  p->Name = name.empty() ? "P" + std::to_string(handle) : name;
  return p;
}

// The tree as text: levels from the outermost, "|" between levels.
std::string Tree(const clsVNASweep& s) {
  std::string out;
  for (const auto& level : s.Levels()) {
    if (!out.empty()) out += "|";
    // Commas separate the parameters of one level and "|" separates levels, so levels
    // {{10,11},{12}} render as "10,11|12".
    for (size_t i = 0; i < level.size(); ++i) out += (i ? "," : "") + std::to_string(level[i]->Handle);
  }
  return out;
}

std::string Handles(const Collection<SweepParameterPtr>& c) {
  std::string out;
  for (const auto& p : c) out += (out.empty() ? "" : ",") + std::to_string(p->Handle);
  return out;
}

// Levels given as lists of handles; each level's head carries the given steps.
void Build(clsVNASweep& s, const std::vector<std::vector<int32_t>>& levels, int32_t type = 0x101) {
  for (const auto& level : levels) {
    // The level's first handle is appended as a new innermost level with AddChildParameter, and
    // the rest are chained behind that head with AddNextParameter. The head therefore has to be
    // placed first.
    auto head = Par(level[0], type);
    s.AddChildParameter(head);
    for (size_t i = 1; i < level.size(); ++i) s.AddNextParameter(Par(level[i], type), head);
  }
}

TEST(Sweep, RecordForTheInstrument) {
  clsVNASweep s;
  s.Name = "FrequencySweep";
  Bytes d;
  // With no parameters the record cannot be built, and SubscriptOutOfRange is raised.
  EXPECT_EQ(ErrorOf([&] { s.GetSweepData(d); }), RtErr::SubscriptOutOfRange);
  Build(s, {{10, 11}, {12}});
  s.GetSweepData(d);
  ASSERT_EQ(d.size(), 16u);
  // The record holds one 4-byte big-endian word per parameter, outer level first, with a zero word
  // between levels: 10, 11, 0, 12 gives 16 bytes.
  EXPECT_EQ(d, (Bytes{0, 0, 0, 10, 0, 0, 0, 11, 0, 0, 0, 0, 0, 0, 0, 12}));
  // Passing true produces the upload form, which also carries the sweep name; the simulator's
  // decoder recovers the name and levels from it.
  s.GetSweepData(d, true);
  ASSERT_EQ(d.size(), 31u);
  auto up = simrecords::DecodeSweepUpload(d);
  ASSERT_TRUE(up);
  EXPECT_EQ(up->name, "FrequencySweep");
  EXPECT_EQ(up->levels, (std::vector<std::vector<int32_t>>{{10, 11}, {12}}));
}

TEST(Sweep, RecordFromTheInstrument) {
  clsVNASweep s;
  // This fixed parameter is set before reading and survives both reads, as the FixedParameters
  // check below shows.
  s.AddToFixedParameterList(Par(30));
  s.PutSweepData(simrecords::EncodeSweep({7, "FS", {{1, 2, 3}, {4}}}));
  EXPECT_EQ(s.Handle, 7);
  EXPECT_EQ(s.Name, "FS");
  EXPECT_EQ(Tree(s), "1,2,3|4");
  // The outer head 1 links through ChildParameter to 4, the head of the next level. Parameters
  // lists every handle, outer level first.
  EXPECT_EQ(s.FirstParam->ChildParameter->Handle, 4);
  EXPECT_EQ(Handles(s.Parameters), "1,2,3,4");
  EXPECT_EQ(Handles(s.FixedParameters), "30");

  // An empty name in the record leaves the old name in place. The handle is still taken, and the
  // empty level list clears both the tree and the flat list.
  s.PutSweepData(simrecords::EncodeSweep({9, "", {}}));
  EXPECT_EQ(s.Handle, 9);
  EXPECT_EQ(s.Name, "FS");
  EXPECT_EQ(s.FirstParam, nullptr);
  EXPECT_EQ(s.Parameters.Count(), 0);
  // Two bytes are too short for a record and raise SubscriptOutOfRange.
  EXPECT_EQ(ErrorOf([&] { s.PutSweepData(Bytes{0, 1}); }), RtErr::SubscriptOutOfRange);
}

TEST(Sweep, RemoveParameterAtHeadMiddleAndTail) {
  struct Case {
    std::vector<std::vector<int32_t>> levels;
    int32_t remove;
    const char* tree;
    const char* swept;
  } cases[] = {
      {{{10, 11, 13}, {12}}, 10, "11,13|12", "11,13,12"},  // outer head with co-parameters
      {{{10, 11, 13}, {12}}, 11, "10,13|12", "10,13,12"},  // middle of a chain
      {{{10, 11, 13}, {12}}, 13, "10,11|12", "10,11,12"},  // end of a chain
      {{{10}, {12}}, 10, "12", "12"},                      // outer head alone: the next level moves up
      {{{10}, {12}, {14}}, 12, "10|14", "10,14"},          // middle level disappears
      {{{10}, {12, 15}, {14}}, 12, "10|15|14", "10,15,14"},  // a co-parameter takes over the inner levels
      {{{10}, {12}}, 12, "10", "10"},                      // innermost head
      {{{10}, {12}}, 99, "10|12", "10,12"},                // not in the tree
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tree);
    clsVNASweep s;
    Build(s, c.levels);
    SweepParameterPtr found;
    for (const auto& p : s.Parameters)
      if (p->Handle == c.remove) found = p;
    // A fresh object with the same handle is passed, so removal matches by handle, not by
    // identity.
    s.RemoveParameter(Par(c.remove));  // found by handle, not by object
    EXPECT_EQ(Tree(s), c.tree);
    EXPECT_EQ(Handles(s.Parameters), c.swept);
    // The removed object keeps neither its NextParameter nor its ChildParameter link. The case
    // with handle 99 finds nothing and skips this check.
    if (found) {
      EXPECT_EQ(found->NextParameter, nullptr);
      EXPECT_EQ(found->ChildParameter, nullptr);
    }
  }
}

TEST(Sweep, RemovedSettableParameterStaysFixed) {
  clsVNASweep s;
  Build(s, {{10}, {12}}, 0x101);
  // With type 0x101 the removed parameter lands in FixedParameters, flagged fixed and keeping its
  // name. With type 0x001, below, it is simply dropped.
  s.RemoveParameter(s.Parameter(12));
  ASSERT_EQ(s.FixedParameters.Count(), 1);
  EXPECT_EQ(s.FixedParameters.Item(1)->Handle, 12);
  EXPECT_TRUE(s.FixedParameters.Item(1)->IsFixed());
  EXPECT_EQ(s.FixedParameter(12)->Name, "P12");

  clsVNASweep t;
  Build(t, {{10}, {12}}, 0x001);
  t.RemoveParameter(t.Parameter(12));
  EXPECT_EQ(t.FixedParameters.Count(), 0);

  // Placing a fixed parameter in the tree moves it to the swept list.
  auto f = Par(12);
  // f is a new object with handle 12, yet the fixed entry with that handle leaves the fixed list,
  // so this move also matches by handle.
  s.AddChildParameter(f);
  EXPECT_EQ(s.FixedParameters.Count(), 0);
  EXPECT_FALSE(f->IsFixed());
  EXPECT_EQ(Tree(s), "10|12");
}

TEST(Sweep, ListsAreKeyedByHandle) {
  clsVNASweep s;
  auto a = Par(5, 0x101, 0, "GEN_POWER");
  s.AddToFixedParameterList(a);
  auto dup = Par(5);
  // A second entry whose handle is already in the fixed list is ignored and is not flagged fixed.
  s.AddToFixedParameterList(dup);
  EXPECT_EQ(s.FixedParameters.Count(), 1);
  EXPECT_FALSE(dup->IsFixed());
  EXPECT_EQ(s.FixedParameter("GEN_POWER"), a);
  // AnyParameter finds a parameter by handle or by name. Names match case-sensitively, so
  // "gen_power" finds nothing.
  EXPECT_EQ(s.AnyParameter(5), a);
  EXPECT_EQ(s.AnyParameter("gen_power"), nullptr);
  s.RemoveFromFixedParameterList(Par(5));
  EXPECT_EQ(s.FixedParameters.Count(), 0);
}

TEST(Sweep, ParentLevelsAndWalks) {
  clsVNASweep s;
  auto inner = Par(12);
  s.AddChildParameter(inner);
  auto outer = Par(10);
  // Without an anchor, AddParentParameter makes a new outermost level. With inner as the anchor,
  // below, it inserts the level directly above inner.
  s.AddParentParameter(outer);
  EXPECT_EQ(Tree(s), "10|12");
  auto middle = Par(11);
  s.AddParentParameter(middle, inner);
  EXPECT_EQ(Tree(s), "10|11|12");
  // Both accessors return the head of the innermost level.
  EXPECT_EQ(s.SweepParam(), inner);
  EXPECT_EQ(s.SweepParameter(), inner);
  // A parameter already in the tree is not placed twice: no ring.
  s.AddNextParameter(inner, outer);
  s.AddChildParameter(outer);
  s.AddParentParameter(middle);
  EXPECT_EQ(Tree(s), "10|11|12");
}

TEST(Sweep, TraceCountAndMinimumSweepTime) {
  clsVNASweep s;
  EXPECT_EQ(s.NumberOfTraces(), 1);
  EXPECT_EQ(s.MinSweepTimeMs(), 0);
  auto a = Par(10, 0x101, 9), b = Par(11, 0x120, 4), c = Par(12, 0x101, 100);
  s.AddChildParameter(a);
  s.AddChildParameter(b);
  s.AddChildParameter(c);
  // Each level has steps + 1 points. The innermost level c is not counted either, which leaves a's
  // 9 + 1 = 10.
  EXPECT_EQ(s.NumberOfTraces(), 10);  // the trigger level does not count
  c->MinHoldoffTimeUs = 50;
  c->CustomHoldoffTimeUs = 20;
  // The time is c's points times the larger of the two hold-offs, rounded to whole ms: 101 ×
  // max(50, 20) µs = 5050 µs gives 5, and 101 × 70 µs = 7070 µs gives 7.
  EXPECT_EQ(s.MinSweepTimeMs(), 5);
  c->CustomHoldoffTimeUs = 70;
  EXPECT_EQ(s.MinSweepTimeMs(), 7);
  c->SetSteps(4);
  c->CustomHoldoffTimeUs = 500;  // 2.5 ms
  // Halves round to even: 5 × 500 µs = 2.5 ms gives 2, while 7 × 500 µs = 3.5 ms below gives 4.
  EXPECT_EQ(s.MinSweepTimeMs(), 2);
  c->SetSteps(6);  // 3.5 ms
  EXPECT_EQ(s.MinSweepTimeMs(), 4);
  // 2000000001 points × 500 µs exceeds the range and raises Overflow.
  c->SetSteps(2000000000);
  EXPECT_EQ(ErrorOf([&] { s.MinSweepTimeMs(); }), RtErr::Overflow);

  a->SetSteps(200);
  b->ParameterType = 0x101;
  b->SetSteps(200);
  EXPECT_EQ(ErrorOf([&] { s.NumberOfTraces(); }), RtErr::Overflow);
}

TEST(Sweep, CopyIsDeepAndFlatListFollowsTheTree) {
  clsVNASweep s;
  s.Name = "Two";
  s.Handle = 4;
  s.SweepTimeMs = 300;
  Build(s, {{10, 11}, {12}});
  s.AddToFixedParameterList(Par(20));
  // GetCopy duplicates the name, handle, sweep time, tree and fixed list with new parameter
  // objects. Changing the copy's start value therefore leaves the original at 0.
  auto c = s.GetCopy();
  EXPECT_EQ(Tree(*c), "10,11|12");
  EXPECT_EQ(c->Name, "Two");
  EXPECT_EQ(c->Handle, 4);
  EXPECT_EQ(c->SweepTimeMs, 300);
  EXPECT_EQ(Handles(c->FixedParameters), "20");
  EXPECT_NE(c->FirstParam, s.FirstParam);
  c->FirstParam->SetStartValue(77);
  EXPECT_EQ(s.FirstParam->StartValue(), 0);

  // CreateFlatList rebuilds the emptied swept list from the tree, outer level first and each chain
  // in order.
  s.Parameters.Clear();
  s.CreateFlatList();
  EXPECT_EQ(Handles(s.Parameters), "10,11,12");
}

std::string SaveSweep(const clsVNASweep& s, TempDir& dir) {
  clsFile f;
  f.SetFileName(dir.File("s.txt"));
  f.FOpen(GENERIC_WRITE, CREATE_ALWAYS);
  s.SaveToFile(f, s.Name, 0);
  f.FClose();
  return TempDir::Read(dir.File("s.txt"));
}

std::string ReadSweep(clsVNASweep& s, const std::string& text, TempDir& dir) {
  clsFile f;
  f.SetFileName(dir.Write("r.txt", text));
  f.FOpen(GENERIC_READ, OPEN_EXISTING);
  // The header line is consumed here, so ReadFromFile starts at the block body. Its result string
  // is returned unchanged.
  f.ReadLine();
  std::string r = s.ReadFromFile(f);
  f.FClose();
  return r;
}

TEST(SweepBlock, RoundTripKeepsTreeListsAndOwnHandle) {
  TempDir dir;
  clsVNASweep s;
  s.Name = "FrequencySweep";
  s.Handle = 77;
  s.SweepTimeMs = 1234;
  Build(s, {{10, 11}, {12}});
  s.FirstParam->SetStartValue(100000);
  s.FirstParam->MinHoldoffTimeUs = 50;
  auto f = Par(20);
  f->MaxValue = 10;
  f->SetCurrentValue(5);
  s.AddToFixedParameterList(f);
  std::string text = SaveSweep(s, dir);
  // The block opens with "<VNASweepDef" and the name, followed by Name, Handle and SweepTimeMs
  // lines ending in CRLF. Parameter blocks come next, with fixed ones tagged "Fixed", and the
  // block ends with one Params line per level before "!VNASweepDef".
  EXPECT_EQ(text.substr(0, text.find("<VNASweepParameter")),
            "<VNASweepDef FrequencySweep\r\nName FrequencySweep\r\nHandle 77\r\nSweepTimeMs 1234\r\n");
  EXPECT_NE(text.find("<VNASweepParameter Fixed\r\nName P20\r\n"), std::string::npos);
  EXPECT_NE(text.find("Params 10 11\r\nParams 12\r\n!VNASweepDef\r\n"), std::string::npos);

  clsVNASweep r;
  // The reader's own handle 5 is kept rather than the saved 77, and a successful read returns an
  // empty string.
  r.Handle = 5;
  EXPECT_EQ(ReadSweep(r, text, dir), "");
  EXPECT_EQ(Tree(r), "10,11|12");
  EXPECT_EQ(Handles(r.Parameters), "10,11,12");
  EXPECT_EQ(Handles(r.FixedParameters), "20");
  EXPECT_TRUE(r.FixedParameter(20)->IsFixed());
  EXPECT_EQ(r.FixedParameter(20)->CurrentValue(), 5);
  EXPECT_EQ(r.Name, "FrequencySweep");
  EXPECT_EQ(r.SweepTimeMs, 1234);
  EXPECT_EQ(r.Handle, 5);
  EXPECT_EQ(r.FirstParam->StartValue(), 100000);
  EXPECT_EQ(r.FirstParam->MinHoldoffTimeUs, 0);  // hold-offs are not kept by the block
  EXPECT_EQ(r.FirstParam->Name, "P10");
}

TEST(SweepBlock, ParamsLinesBuildLevelsAndNeverARing) {
  TempDir dir;
  const std::string block5 = "<VNASweepParameter Sweep\r\nName A\r\nHandle 5\r\nMaxValue 9\r\n!VNASweepParameter\r\n";
  clsVNASweep s;
  // Handle 6 has no parameter block, so it is placed with only that handle and an empty name. The
  // empty Params line adds no level.
  ReadSweep(s, "<VNASweepDef X\r\nName X\r\n" + block5 + "Params 5 6\r\nParams\r\n!VNASweepDef\r\n", dir);
  EXPECT_EQ(Tree(s), "5,6");
  EXPECT_EQ(s.FirstParam->Name, "A");
  EXPECT_EQ(s.FirstParam->NextParameter->Name, "");
  EXPECT_EQ(s.FirstParam->NextParameter->Handle, 6);

  // Lines naming parameters already placed would close rings; they leave the tree as it was.
  clsVNASweep t;
  // "Params 6 5" and "Params 5 5" name parameters already placed and change nothing, while "Params
  // 7" adds a second level. The record then holds 5, 6, 0, 7, which is 16 bytes.
  ReadSweep(t, "<VNASweepDef X\r\n" + block5 + "Params 5 6\r\nParams 6 5\r\nParams 5 5\r\nParams 7\r\n!VNASweepDef\r\n",
            dir);
  EXPECT_EQ(Tree(t), "5,6|7");
  Bytes d;
  t.GetSweepData(d);
  EXPECT_EQ(d.size(), 16u);
}

TEST(SweepBlock, Failures) {
  TempDir dir;
  // A block without its end line, a blank line, and a key without a value each raise
  // SubscriptOutOfRange.
  for (const char* text : {"<VNASweepDef X\r\nName X\r\n", "<VNASweepDef X\r\n\r\n!VNASweepDef\r\n",
                           "<VNASweepDef X\r\nSweepTimeMs\r\n!VNASweepDef\r\n"}) {
    clsVNASweep s;
    EXPECT_EQ(ErrorOf([&] { ReadSweep(s, text, dir); }), RtErr::SubscriptOutOfRange) << text;
  }
  clsVNASweep s;
  // A handle that is not a number raises TypeMismatch, after the 5 before it has already been
  // placed.
  EXPECT_EQ(ErrorOf([&] { ReadSweep(s, "<VNASweepDef X\r\nParams 5 x\r\n!VNASweepDef\r\n", dir); }),
            RtErr::TypeMismatch);
  EXPECT_EQ(Tree(s), "5");  // what was read stays
  clsVNASweep u;
  // The unknown block is skipped up to "!Unknown", its Params line included. A nested VNASweepDef
  // header makes ReadFromFile return that header's name, with nothing placed.
  EXPECT_EQ(ReadSweep(u, "<VNASweepDef X\r\n<Unknown Y\r\nParams 1\r\n!Unknown\r\n<VNASweepDef Inner\r\n!VNASweepDef\r\n",
                      dir),
            "Inner");
  EXPECT_EQ(u.FirstParam, nullptr);
}

}  // namespace
