/*
 * Checks clsVNASweepParameter's step arithmetic, list sweeps, naming, Change events and both
 * serialised forms through its public setters and getters. Linear builds evenly stepped parameters
 * that table tests check against StepValue. The binary record tests round-trip messages through
 * the simrecords encoders and decoders and read words with WordAt. The text-block tests write and
 * read through clsFile in a TempDir, with SaveBlock and ReadBlock framing a block the way callers
 * do. Errors are caught with CaughtError and compared by Number, Source and Description.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/clsFile.h"
#include "foundation/modHelpers.h"
#include "instrument/clsVNASweepParameter.h"
#include "instrument/modVNA.h"
#include "platform/Error.h"
#include "tests/support/FakeHooks.h"
#include "tests/support/ScopedOptions.h"
#include "tests/support/TempDir.h"
#include "tools/simrecords/SimSweeps.h"
#include "tests/support/ErrorOf.h"

using Bytes = std::vector<uint8_t>;

namespace {

// Reinterprets the unsigned word that ReadU32 returns as signed, so negative fields such as a
// current value of -3 compare directly.
int32_t WordAt(const Bytes& b, size_t offset) { return static_cast<int32_t>(simrecords::ReadU32(b, offset)); }

// The type defaults to 1, which SettingsString renders in MHz with a factor of 10 Hz per raw unit.
SweepParameterPtr Linear(int32_t start, int32_t stop, int32_t steps, int32_t type = 1) {
  auto p = std::make_shared<clsVNASweepParameter>();
  p->ParameterType = type;
  p->SetStartValue(start);
  p->SetStopValue(stop);
  p->SetSteps(steps);
  return p;
}

// Every expectation matches start + (stop - start) * index / steps, rounded half to even: 1000 / 3
// = 333.33 gives 333, 2000 / 3 = 666.67 gives 667, 5 / 2 = 2.5 gives 2 and 7 / 2 = 3.5 gives 4.
// Zero steps still accepts index 0 and yields the start. The -1e9..1e9 span of 2,000,000,000 still
// fits a signed 32-bit value.
TEST(SweepParameter, StepValueTable) {
  struct Case {
    int32_t start, stop, steps, index, want;
  } cases[] = {
      {0, 1000, 3, 0, 0},      {0, 1000, 3, 1, 333},    {0, 1000, 3, 2, 667},    {0, 1000, 3, 3, 1000},
      {5, 9, 0, 0, 5},         {100, -100, 4, 1, 50},   {100, -100, 4, 3, -50},  {0, 5, 2, 1, 2},  // 2.5 to even
      {0, 3, 2, 1, 2},         {0, 7, 2, 1, 4},         {-1000000000, 1000000000, 2, 1, 0},
      {100000, 100000000, 100, 100, 100000000},
  };
  for (const Case& c : cases) {
    // Labels any failure with its case, for example "0..1000/3 @1".
    SCOPED_TRACE(std::to_string(c.start) + ".." + std::to_string(c.stop) + "/" + std::to_string(c.steps) + " @" +
                 std::to_string(c.index));
    EXPECT_EQ(Linear(c.start, c.stop, c.steps)->StepValue(c.index), c.want);
  }
}

// An index below zero or above the step count is rejected, so with zero steps index 1 is already
// out of range. A span of 4,000,000,000 does not fit 32 bits, so interpolating raises Overflow and
// SettingsString fails with the same number.
TEST(SweepParameter, StepValueOutOfRangeAndOverflow) {
  for (auto c : {std::pair{3, -1}, {3, 4}, {0, 1}}) {
    Error e = CaughtError([&] { Linear(0, 10, c.first)->StepValue(c.second); });
    EXPECT_EQ(e.Number, ObjectErrorBase);
    EXPECT_EQ(e.Source, "SweepParameter");
    EXPECT_EQ(e.Description, "Invalid Value Idex");
  }
  // The start-to-stop difference does not fit 32 bits.
  EXPECT_EQ(CaughtError([] { Linear(-2000000000, 2000000000, 2)->StepValue(1); }).Number, RtErr::Overflow);
  // Index 0 returns the start without raising, even though the span overflows.
  EXPECT_EQ(Linear(-2000000000, 2000000000, 2)->StepValue(0), -2000000000);
  EXPECT_EQ(CaughtError([] { Linear(-2000000000, 2000000000, 2)->SettingsString(); }).Number, RtErr::Overflow);
}

// With sweep type 2, StepValue indexes the list directly. ActualStartValue is the first entry and
// ActualStopValue the entry at Steps, here 5 and 9, while GetRange reports the smallest and
// largest entries, 1 and 9. ListSteps is 2 for three entries.
TEST(SweepParameter, ListSweep) {
  clsVNASweepParameter p;
  p.SetSweepType(2);
  p.SetSweepValueList({5, 1, 9});
  p.SetSteps(2);
  EXPECT_TRUE(p.IsList());
  EXPECT_EQ(p.ListSteps(), 2);
  EXPECT_EQ(p.ActualStartValue(), 5);
  EXPECT_EQ(p.ActualStopValue(), 9);
  EXPECT_EQ(p.StepValue(1), 1);
  EXPECT_EQ(p.StepValue(2), 9);
  EXPECT_EQ(CaughtError([&] { p.StepValue(3); }).Description, "Invalid Value Idex");
  int32_t lo = 0, hi = 0;
  p.GetRange(lo, hi);
  EXPECT_EQ(lo, 1);
  EXPECT_EQ(hi, 9);
  p.SetSteps(5);  // beyond the list
  // Once Steps points past the three entries, GetRange fails with SubscriptOutOfRange.
  EXPECT_EQ(CaughtError([&] { p.GetRange(lo, hi); }).Number, RtErr::SubscriptOutOfRange);

  // An empty list gives ListSteps -1, and start and stop values of 0. With Steps -1, GetRange
  // writes 0 to both outputs, overwriting the 1 and 9 from above.
  clsVNASweepParameter empty;
  empty.SetSweepType(2);
  EXPECT_EQ(empty.ListSteps(), -1);
  EXPECT_EQ(empty.ActualStartValue(), 0);
  EXPECT_EQ(empty.ActualStopValue(), 0);
  EXPECT_EQ(CaughtError([&] { empty.StepValue(0); }).Description, "Invalid Value Idex");
  empty.SetSteps(-1);
  empty.GetRange(lo, hi);
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 0);

  // A single entry needs no SetSteps call for index 0 to be valid.
  clsVNASweepParameter one;
  one.SetSweepType(2);
  one.SetSweepValueList({7});
  EXPECT_EQ(one.StepValue(0), 7);
}

// RawSweepType packs several fields. SetSweepType replaces the low byte (0x4F3 becomes 0x402) and
// keeps bit 0x400, which SampleTime reads and SetSampleTime clears. Trigger source and level go in
// higher bits: 0x2 | 0x30000 | 0x100000 = 0x130002. SetSweepType and SetSampleTime raise no
// Change.
TEST(SweepParameter, SweepWordFieldsAndEvents) {
  clsVNASweepParameter p;
  int changes = 0;
  p.Change.Connect([&] { ++changes; });
  p.RawSweepType = 0x4F3;
  p.SetSweepType(2);
  EXPECT_EQ(p.RawSweepType, 0x402);
  EXPECT_TRUE(p.SampleTime());
  p.SetSampleTime(false);
  EXPECT_EQ(p.RawSweepType, 0x2);
  EXPECT_EQ(changes, 0);

  p.SetTriggerSource(0x30000);
  EXPECT_EQ(changes, 1);
  // Setting a field to the value it already holds raises no Change.
  p.SetTriggerSource(0x30000);
  EXPECT_EQ(changes, 1);
  p.NoEvents = true;
  p.SetTriggerLevel(0x100000);  // the trigger fields notify even with events off
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(p.RawSweepType, 0x130002);
  // With NoEvents set, the start value and list setters stay silent and the count remains 2.
  p.SetStartValue(10);
  p.SetSweepValueList({});
  EXPECT_EQ(changes, 2);
  p.NoEvents = false;
  // Re-enabling events replays nothing: the start is already 10 from the silenced call, so setting
  // 10 again does not count.
  p.SetStartValue(10);
  EXPECT_EQ(changes, 2);
  p.SetStartValue(11);
  EXPECT_EQ(changes, 3);
  p.SetSweepValueList({});  // empty on empty still notifies
  EXPECT_EQ(changes, 4);
  // A non-empty list equal to the current one is not a change, so the second identical call adds
  // nothing (the count goes 4, then 5).
  p.SetSweepValueList({1, 2});
  p.SetSweepValueList({1, 2});
  EXPECT_EQ(changes, 5);
}

// CopyFrom raises Change only when a copied value differs, and IsFixed is not among the copied
// values.
TEST(SweepParameter, CopyFromNotifiesOnlyOnDifference) {
  clsVNASweepParameter a, b;
  a.Name = "GEN_POWER";
  a.Handle = 17;
  a.SetSweepValueList({1, 2, 3});
  b.CopyFrom(&a);
  int changes = 0;
  b.Change.Connect([&] { ++changes; });
  // SetIsFixed raises no Change, and copying identical values raises none, so the count stays 0.
  b.SetIsFixed(true);
  b.CopyFrom(&a);
  EXPECT_EQ(changes, 0);
  a.Name = "GEN_VCO_POWER";
  b.CopyFrom(&a);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(b.Name, "GEN_VCO_POWER");
  EXPECT_TRUE(b.IsFixed());  // the fixed flag is not copied
  EXPECT_EQ(b.SweepValueList(), (std::vector<int32_t>{1, 2, 3}));
}

// The low byte of ParameterType selects the kind, with bit 0x100 set. NormMultiplier turns raw
// units into the unit. Kind 1 gives 100000000 * 10 Hz = 1e9 Hz, labelled 1000 MHz, and kind 5
// gives 1500 * 1e-6 A, labelled 1.5 mA. An unknown kind such as 77 gives "?" for type and unit, an
// empty label unit and factors of 1.
TEST(SweepParameter, UnitsLabelsAndNames) {
  struct Case {
    int32_t kind;
    const char *type, *unit, *labelUnit;
    double norm, labelScale, raw, label;
  } cases[] = {
      {1, "F", "Hz", "MHz", 10, 1e6, 100000000, 1000},   {2, "Power", "dBm", "dBm", 0.001, 1, -12500, -12.5},
      {3, "Att", "dB", "dB", 0.001, 1, 30000, 30},        {4, "Bias", "V", "V", 0.001, 0.001, 5000, 5},
      {5, "Bias", "A", "mA", 1e-6, 0.001, 1500, 1.5},     {6, "Port", "", "", 1, 1, 2, 2},
      {7, "Rate", "Hz", "kHz", 1, 1000, 96000, 96},       {8, "BW", "Hz", "Hz", 1, 1, 1000, 1000},
      {9, "T", "ps", "ps", 1e-12, 1e-12, 250, 250},       {16, "Rot", "Deg", "Deg", 0.001, 1, 90000, 90},
      {32, "Trg", "", "", 1, 1, 3, 3},                     {77, "?", "?", "", 1, 1, 42, 42},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    clsVNASweepParameter p;
    p.ParameterType = 0x100 | c.kind;
    EXPECT_EQ(p.TypeString(), c.type);
    EXPECT_EQ(p.UnitString(), c.unit);
    EXPECT_EQ(p.LabelUnitString(), c.labelUnit);
    EXPECT_DOUBLE_EQ(p.NormMultiplier(), c.norm);
    EXPECT_DOUBLE_EQ(p.LabelScale(), c.labelScale);
    EXPECT_DOUBLE_EQ(p.LabelValue(c.raw), c.label);
  }

  // FriendlyName keeps the part after the first underscore, with only its first letter upper case
  // ("GEN_VCO_POWER" gives "Vco_power"). A name without an underscore is recased whole. ShortName
  // takes the first character of each underscore-separated part, so "TRIGGER_1" gives "T1" and
  // "A_" gives "A".
  struct Name {
    const char *name, *friendly, *shortName;
  } names[] = {{"VNA_FREQUENCY", "Frequency", "VF"}, {"DET_ATTENUATION1", "Attenuation1", "DA"},
               {"TRIGGER_1", "1", "T1"},             {"GEN_VCO_POWER", "Vco_power", "GVP"},
               {"TRIGGER", "Trigger", "T"},          {"A_", "_", "A"},
               {"", "", ""}};
  for (const Name& n : names) {
    SCOPED_TRACE(n.name);
    clsVNASweepParameter p;
    p.Name = n.name;
    EXPECT_EQ(p.FriendlyName(), n.friendly);
    EXPECT_EQ(modVNA::ShortName(n.name), n.shortName);
  }
}

// A linear sweep shows start and stop in the label unit, the step count and, in brackets, the step
// width: (100000000 - 100000) / 100 = 999000 raw, times 10 Hz, is 9.99 MHz. Zero steps drops the
// width. A fixed parameter shows only its current value. A list shows its first entry (or "?" when
// empty) and ListSteps.
TEST(SweepParameter, SettingsStringAndDecimalSeparator) {
  SweepParameterPtr fp = Linear(100000, 100000000, 100);
  clsVNASweepParameter& f = *fp;
  EXPECT_EQ(f.SettingsString(), "1 > 1000 MHz 100 steps (9.99/)");
  f.SetSteps(0);
  EXPECT_EQ(f.SettingsString(), "1 > 1000 MHz 0 steps");
  f.SetSteps(100);
  f.SetCurrentValue(100000000);
  f.SetIsFixed(true);
  EXPECT_EQ(f.SettingsString(), "1000 MHz");
  f.SetIsFixed(false);
  f.SetSweepType(2);
  EXPECT_EQ(f.SettingsString(), "? MHz ... / -1");
  f.SetSweepValueList({150000, 200000});
  EXPECT_EQ(f.SettingsString(), "1.5 MHz ... / 1");

  // DecimalSeparator is a global read while formatting, so it is saved and restored around the
  // comma case.
  std::string saved = DecimalSeparator;
  DecimalSeparator = ",";
  EXPECT_EQ(Linear(100000, 100000000, 100)->SettingsString(), "1 > 1000 MHz 100 steps (9,99/)");
  DecimalSeparator = saved;
}

// Norm setters divide by NormMultiplier (10 here) and round half to even: 1e9 gives 100000000, 25
// gives 2.5 and so 2, and 35 gives 3.5 and so 4. 1e11 would need 1e10 raw units, so it raises
// Overflow and the previous start value is kept.
TEST(SweepParameter, NormConversionsRoundHalfEvenAndKeepValueOnOverflow) {
  SweepParameterPtr fp = Linear(0, 0, 10);
  clsVNASweepParameter& f = *fp;
  f.SetNormStartValue(1e9);
  EXPECT_EQ(f.StartValue(), 100000000);
  f.SetNormStopValue(25);  // 2.5 raw units
  EXPECT_EQ(f.StopValue(), 2);
  f.SetNormStopValue(35);
  EXPECT_EQ(f.StopValue(), 4);
  EXPECT_EQ(CaughtError([&] { f.SetNormStartValue(1e11); }).Number, RtErr::Overflow);
  EXPECT_EQ(f.StartValue(), 100000000);
  EXPECT_DOUBLE_EQ(f.NormStartValue(), 1e9);

  // SetNormSweepValueList converts each entry the same way and sets Steps to the last index, 2 for
  // three entries. Here it raises no Change. One entry that overflows (1e12 / 10) rejects the
  // whole call, keeping the old list and step count.
  int changes = 0;
  f.Change.Connect([&] { ++changes; });
  f.SetSweepType(2);
  f.SetNormSweepValueList({1e6, 2e6, 3e6});
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(f.Steps(), 2);
  EXPECT_EQ(f.SweepValueList(), (std::vector<int32_t>{100000, 200000, 300000}));
  EXPECT_EQ(f.NormSweepValueList(), (std::vector<double>{1e6, 2e6, 3e6}));
  EXPECT_DOUBLE_EQ(f.NormStepValue(1), 2e6);
  double lo = 0, hi = 0;
  f.GetNormRange(lo, hi);
  EXPECT_DOUBLE_EQ(lo, 1e6);
  EXPECT_DOUBLE_EQ(hi, 3e6);
  EXPECT_EQ(CaughtError([&] { f.SetNormSweepValueList({1e6, 1e12}); }).Number, RtErr::Overflow);
  EXPECT_EQ(f.Steps(), 2);
  EXPECT_EQ(f.SweepValueList().size(), 3u);
}

// Each set bit inside the mask 0x10400FF appends its letters, lowest bit first; 0x81 | 0x1000000
// gives "R", "T", "Si". Bits outside the mask add nothing.
TEST(CalFlags, LettersInBitOrder) {
  struct Case {
    int32_t flags;
    const char* want;
  } cases[] = {{0x70, "OSL"}, {0x81 | 0x1000000, "RTSi"}, {0, ""}, {0x8 | 0x40000, "ZZs"},
               {0x7FFFFFFF & ~0x10400FF, ""}, {0x10400FF, "RGIZOSLTZsSi"}};
  for (const Case& c : cases) EXPECT_EQ(modVNA::CalFlagsString(c.flags), c.want) << std::hex << c.flags;
}

// ---- The instrument's record ----

TEST(ParameterRecord, ListSentWithAndWithoutName) {
  // The unprefixed record is 92 bytes. Its leading word, 80, is the size before the list (92 - 3 *
  // 4). The handle sits at 36, the sweep word at 44, the step word at 64 and the current value at
  // 68. One word per list entry follows from 80. For a list the step word is the last index, 2,
  // while the object's Steps stays 7.
  clsVNASweepParameter p;
  p.Handle = 21;
  p.ParameterType = 0x102;
  p.RawSweepType = 0x402;
  p.SetSweepValueList({10, 20, 30});
  p.SetSteps(7);  // the record carries the list's last index instead
  p.SetCurrentValue(-3);
  p.MinHoldoffTimeUs = 50;
  p.CustomHoldoffTimeUs = 70;
  Bytes d;
  p.GetParameterData(d);
  ASSERT_EQ(d.size(), 92u);
  EXPECT_EQ(WordAt(d, 0), 80);
  EXPECT_EQ(WordAt(d, 36), 21);
  EXPECT_EQ(WordAt(d, 44), 0x402);
  EXPECT_EQ(WordAt(d, 64), 2);
  EXPECT_EQ(WordAt(d, 68), -3);
  EXPECT_EQ(WordAt(d, 80), 10);
  EXPECT_EQ(WordAt(d, 84), 20);
  EXPECT_EQ(WordAt(d, 88), 30);
  EXPECT_EQ(p.Steps(), 7);

  // A name prefixes the record with its bytes and a zero byte, adding 10 bytes. The record's own
  // 32-byte area after the size word (14 to 45 here) stays zero. DecodeParameterWrite with true
  // reads this named form back.
  p.GetParameterData(d, "GEN_POWER");
  ASSERT_EQ(d.size(), 102u);
  EXPECT_EQ(std::string(d.begin(), d.begin() + 9), "GEN_POWER");
  EXPECT_EQ(d[9], 0);
  EXPECT_EQ(WordAt(d, 10), 80);
  for (size_t i = 14; i < 46; ++i) EXPECT_EQ(d[i], 0) << i;
  // The instrument reads the same message.
  auto w = simrecords::DecodeParameterWrite(d, true);
  ASSERT_TRUE(w);
  EXPECT_EQ(w->name, "GEN_POWER");
  EXPECT_EQ(w->record.handle, 21);
  EXPECT_EQ(w->record.steps, 2);
  EXPECT_EQ(w->record.customHoldoffUs, 70);
  EXPECT_EQ(w->record.list, (std::vector<int32_t>{10, 20, 30}));
}

// PutParameterData sets every field from the record and raises Change once. Steps comes out as 1
// for the two-entry list.
TEST(ParameterRecord, ReceivedRecordsAndTheirLists) {
  simrecords::SimParameter sp;
  sp.name = "VNA_FREQUENCY";
  sp.handle = 16;
  sp.type = 0x101;
  sp.sweepType = 2;
  sp.minValue = 1;
  sp.maxValue = 99;
  sp.startValue = 5;
  sp.stopValue = 6;
  sp.currentValue = 42;
  sp.minHoldoffUs = 50;
  sp.customHoldoffUs = 60;
  sp.list = {100, -200};
  clsVNASweepParameter p;
  int changes = 0;
  p.Change.Connect([&] { ++changes; });
  p.PutParameterData(simrecords::EncodeParameter(sp));
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(p.Name, "VNA_FREQUENCY");
  EXPECT_EQ(p.Handle, 16);
  EXPECT_EQ(p.ParameterType, 0x101);
  EXPECT_EQ(p.MinValue, 1);
  EXPECT_EQ(p.MaxValue, 99);
  EXPECT_EQ(p.StartValue(), 5);
  EXPECT_EQ(p.StopValue(), 6);
  EXPECT_EQ(p.Steps(), 1);
  EXPECT_EQ(p.CurrentValue(), 42);
  EXPECT_EQ(p.MinHoldoffTimeUs, 50);
  EXPECT_EQ(p.CustomHoldoffTimeUs, 60);
  EXPECT_EQ(p.SweepValueList(), (std::vector<int32_t>{100, -200}));

  sp.sweepType = 0x402;  // a list with a further bit keeps no values
  p.PutParameterData(simrecords::EncodeParameter(sp));
  EXPECT_TRUE(p.SweepValueList().empty());

  sp.sweepType = 2;
  // Cut to 87 bytes, the message holds one whole list word after the 80-byte fixed part. Only 100
  // is kept and the partial word is dropped.
  Bytes seven = simrecords::EncodeParameter(sp);
  seven.resize(80 + 7);
  p.PutParameterData(seven);
  EXPECT_EQ(p.SweepValueList(), (std::vector<int32_t>{100}));

  // The name is read as all 32 characters even without a terminating zero.
  sp.name = std::string(32, 'N');  // fills the field, no terminator
  sp.list.clear();
  p.PutParameterData(simrecords::EncodeParameter(sp));
  EXPECT_EQ(p.Name, std::string(32, 'N'));
}

// A size word altered through byte 3, a 40-byte message and an empty one each raise "Invalid
// Parameter Size". Handle stays 5, but the list set earlier is emptied every time.
TEST(ParameterRecord, WrongSizeOrShortMessageChangesNothingButTheList) {
  simrecords::SimParameter sp;
  sp.name = "GEN_POWER";
  sp.handle = 17;
  clsVNASweepParameter p;
  p.Handle = 5;
  p.SetSweepValueList({1});
  Bytes bad = simrecords::EncodeParameter(sp);
  bad[3] = 81;
  for (const Bytes& d : {bad, Bytes(40, 0), Bytes{}}) {
    Error e = CaughtError([&] { p.PutParameterData(d); });
    EXPECT_EQ(e.Number, ObjectErrorBase);
    EXPECT_EQ(e.Source, "clsVNASweepParameter");
    EXPECT_EQ(e.Description, "Invalid Parameter Size");
    EXPECT_EQ(p.Handle, 5);
    EXPECT_TRUE(p.SweepValueList().empty());
  }
}

// Flags come from the name. With the debug option off, DET_SAMPLERATE gets 0x37 and is fixed. With
// it on, it gets 0x36 and is not fixed, yet it can still be fixed by hand. Name matching is case
// sensitive, so "bias_current" gets 0.
TEST(ParameterRecord, FlagsFromNameFollowTheDebugOption) {
  simrecords::SimParameter sp;
  sp.name = "DET_SAMPLERATE";
  clsVNASweepParameter off;
  off.PutParameterData(simrecords::EncodeParameter(sp));
  EXPECT_EQ(off.flags(), 0x37);
  EXPECT_TRUE(off.IsFixed());

  ScopedOptions options(true);
  clsVNASweepParameter on;
  on.PutParameterData(simrecords::EncodeParameter(sp));
  EXPECT_EQ(on.flags(), 0x36);
  EXPECT_FALSE(on.IsFixed());
  on.SetIsFixed(true);
  EXPECT_TRUE(on.IsFixed());

  struct Case {
    const char* name;
    int32_t flags;
  } cases[] = {{"VNA_GENPORT", 0x4}, {"DET_ATTENUATION2", 0x8}, {"BIAS_CURRENT", 0x2},
               {"TRIGGER_1", 0x1E},  {"DET_BANDWIDTH", 0x16},   {"bias_current", 0}};
  for (const Case& c : cases) {
    sp.name = c.name;
    clsVNASweepParameter p;
    p.PutParameterData(simrecords::EncodeParameter(sp));
    EXPECT_EQ(p.flags(), c.flags) << c.name;
  }
}

// ---- The text block ----

std::string SaveBlock(const clsVNASweepParameter& p, const std::string& tag, TempDir& dir) {
  // Writes p under tag at indent 0 and returns the file's text. FClose must come first because the
  // file is only replaced on close, as SweepSetFileTest shows.
  clsFile f;
  f.SetFileName(dir.File("p.txt"));
  f.FOpen(GENERIC_WRITE, CREATE_ALWAYS);
  p.SaveToFile(f, tag, 0);
  f.FClose();
  return TempDir::Read(dir.File("p.txt"));
}

// Reads the block from text, after its header line as the callers do.
std::string ReadBlock(clsVNASweepParameter& p, const std::string& text, TempDir& dir) {
  std::string path = dir.Write("r.txt", text);
  clsFile f;
  f.SetFileName(path);
  f.FOpen(GENERIC_READ, OPEN_EXISTING);
  f.ReadLine();
  std::string r = p.ReadFromFile(f);
  f.FClose();
  return r;
}

// Each key becomes one CRLF line. The word 0x412 is written as SweepType 2. HoldOff carries
// CustomHoldoffTimeUs, and SweepValueList gives the last index, then one line per entry. On
// reading, SweepType replaces the whole word (0x7000 is gone). The current value is clamped to
// MaxValue 4000. MinHoldoffTimeUs, absent from the text, keeps 9, and HoldOff does not reach
// CustomHoldoffTimeUs, which ends at 0.
TEST(ParameterBlock, WrittenLinesAndWhatReadingLoses) {
  TempDir dir;
  clsVNASweepParameter p;
  p.Name = "GEN POWER X";
  p.Handle = 17;
  p.ParameterType = 0x102;
  p.RawSweepType = 0x412;
  p.MinValue = -40000;
  p.MaxValue = 4000;
  p.SetStartValue(-10000);
  p.SetStopValue(0);
  p.SetCurrentValue(5000);
  p.SetSteps(2);
  p.MinHoldoffTimeUs = 50;
  p.CustomHoldoffTimeUs = 70;
  p.SetSweepValueList({-1, 2, 3});
  std::string text = SaveBlock(p, "Sweep", dir);
  EXPECT_EQ(text,
            "<VNASweepParameter Sweep\r\nName GEN POWER X\r\nHandle 17\r\nType 258\r\nSweepType 2\r\n"
            "MinValue -40000\r\nMaxValue 4000\r\nStartValue -10000\r\nStopValue 0\r\nCurrentValue 5000\r\n"
            "Steps 2\r\nHoldOff 70\r\nSweepValueList 2\r\n-1\r\n2\r\n3\r\n!VNASweepParameter\r\n");

  clsVNASweepParameter q;
  q.RawSweepType = 0x7000;
  q.MinHoldoffTimeUs = 9;
  EXPECT_EQ(ReadBlock(q, text, dir), "");
  EXPECT_EQ(q.Name, "GEN POWER X");
  EXPECT_EQ(q.Handle, 17);
  EXPECT_EQ(q.ParameterType, 0x102);
  EXPECT_EQ(q.RawSweepType, 2);  // only the sweep type survives
  EXPECT_EQ(q.CurrentValue(), 4000);  // clamped into the limits
  EXPECT_EQ(q.MinHoldoffTimeUs, 9);
  EXPECT_EQ(q.CustomHoldoffTimeUs, 0);
  EXPECT_EQ(q.SweepValueList(), (std::vector<int32_t>{-1, 2, 3}));
  EXPECT_EQ(q.Steps(), 2);

  // Clamping works at the low end too: -50000 is written unchanged and read back as MinValue
  // -40000.
  p.SetCurrentValue(-50000);
  clsVNASweepParameter low;
  ReadBlock(low, SaveBlock(p, "Fixed", dir), dir);
  EXPECT_EQ(low.CurrentValue(), -40000);
}

// Unknown keys are skipped, and a foreign "<Other" block is skipped to its "!Other", so its Name
// does not apply. A nested VNASweepParameter header's tag is returned while its keys still apply
// (Steps 4), and SweepValueList -1 leaves the list empty. For DET_SAMPLERATE the current value
// ends at 96000, not the 48000 given. MinHoldOff 40 does not reach MinHoldoffTimeUs.
TEST(ParameterBlock, ReaderRules) {
  TempDir dir;
  clsVNASweepParameter p;
  std::string r = ReadBlock(p,
                            "<VNASweepParameter X\r\nName DET_SAMPLERATE\r\nMaxValue 1000\r\nCurrentValue 48000\r\n"
                            "MinHoldOff 40\r\nUnknownKey 5\r\n<Other A\r\nName Wrong\r\n!Other\r\n"
                            "<VNASweepParameter Inner\r\nSweepValueList -1\r\nSteps 4\r\n!VNASweepParameter\r\n",
                            dir);
  EXPECT_EQ(r, "Inner");
  EXPECT_EQ(p.Name, "DET_SAMPLERATE");
  EXPECT_EQ(p.CurrentValue(), 96000);
  EXPECT_EQ(p.MinHoldoffTimeUs, 0);
  EXPECT_EQ(p.Steps(), 4);
  EXPECT_TRUE(p.SweepValueList().empty());
  EXPECT_EQ(p.flags(), 0x37);
}

// A blank line or end of file where a key line is expected, or a key without a value, gives
// SubscriptOutOfRange. A non-number gives TypeMismatch, and a value beyond 32 bits gives Overflow.
// A list count of 40000 already overflows while 30000 is accepted. A blank line or end of file
// among list entries gives "Unexpected End of File".
TEST(ParameterBlock, Failures) {
  TempDir dir;
  struct Case {
    const char* text;
    int32_t number;
    const char* description;
  } cases[] = {
      {"<P\r\nHandle 5\r\n\r\n!VNASweepParameter\r\n", RtErr::SubscriptOutOfRange, nullptr},
      {"<P\r\nHandle 5\r\n", RtErr::SubscriptOutOfRange, nullptr},
      {"<P\r\nHandle\r\n!VNASweepParameter\r\n", RtErr::SubscriptOutOfRange, nullptr},
      {"<P\r\nHandle five\r\n!VNASweepParameter\r\n", RtErr::TypeMismatch, nullptr},
      {"<P\r\nHandle 3000000000\r\n!VNASweepParameter\r\n", RtErr::Overflow, nullptr},
      {"<P\r\nSweepValueList 40000\r\n!VNASweepParameter\r\n", RtErr::Overflow, nullptr},
      {"<P\r\nSweepValueList 3\r\n1\r\n2\r\n\r\n!VNASweepParameter\r\n", ObjectErrorBase, "Unexpected End of File"},
      {"<P\r\nSweepValueList 30000\r\n1\r\n", ObjectErrorBase, "Unexpected End of File"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    clsVNASweepParameter p;
    Error e = CaughtError([&] { ReadBlock(p, c.text, dir); });
    EXPECT_EQ(e.Number, c.number);
    if (c.description) {
      EXPECT_EQ(e.Description, c.description);
    }
  }
  // A cut value list keeps what was read.
  clsVNASweepParameter p;
  CaughtError([&] { ReadBlock(p, "<P\r\nSweepValueList 30000\r\n7\r\n8\r\n", dir); });
  EXPECT_EQ(p.SweepValueList(), (std::vector<int32_t>{7, 8}));
}

}  // namespace
