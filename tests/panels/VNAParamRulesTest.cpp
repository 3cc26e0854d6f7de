// The sweep parameter editor's rules: the kind table, the Steps unit, the list and linear
// transitions, the views and the column break.
#include <limits>

#include <gtest/gtest.h>

#include "panels/AddParameterRules.h"
#include "panels/VNAParamRules.h"
#include "platform/Error.h"
#include "tests/panels/PanelModel.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/ScopedOptions.h"

using namespace VNAParam;
using panelmodel::Param;

namespace {

TEST(VNAParamRules, KindTable) {
  struct Case {
    int32_t type;
    int32_t dataType;
    const char* unit;
  };
  // Types outside the known kinds, such as 0, 32 and 0x1FF, fall back to data type 3 with no unit.
  const Case cases[] = {
      {0, 3, ""},       {0x101, 7, ""},     {0x102, 9, ""},  {3, 8, ""},    {0x104, 3, "mV"},
      {5, 3, "uA"},     {6, 3, ""},         {7, 3, "Hz"},    {0x108, 3, "Hz"}, {9, 3, "ps"},
      {0x110, 3, "mDeg"}, {32, 3, ""},      {0x1FF, 3, ""},
  };
  for (const Case& c : cases) {
    const KindDisplay k = KindDisplayFor(c.type);
    EXPECT_EQ(k.dataType, c.dataType) << "type " << c.type;
    EXPECT_STREQ(k.unit, c.unit) << "type " << c.type;
  }
}

TEST(VNAParamRules, StepsUnit) {
  // A null parameter gives empty text rather than failing.
  EXPECT_EQ(StepsUnit(nullptr, 0), "");
  // 1 MHz to 101 MHz in 100 steps.
  auto f = Param({"VNA_FREQUENCY", 1, 0x101, 0, 600000000, 100000, 10100000, 100, 0});
  // (10100000 − 100000) / 100 = 100000 raw units per step, which is 1 MHz and shows as "1/".
  EXPECT_EQ(StepsUnit(f.get(), 0), "1/");
  // With the list bit set, "List" replaces the step size.
  EXPECT_EQ(StepsUnit(f.get(), kListBit), "List");
  // 1 MHz to 2 MHz in 3 steps: a third of a MHz, 6 decimals.
  f->SetStopValue(200000);
  f->SetSteps(3);
  // (200000 − 100000) / 3 = 33333.33 raw units, 0.333333 MHz to six decimals.
  EXPECT_EQ(StepsUnit(f.get(), 0), "0.333333/");
  // Zero steps give empty text, and the list bit doesn't change that.
  f->SetSteps(0);
  EXPECT_EQ(StepsUnit(f.get(), 0), "");
  EXPECT_EQ(StepsUnit(f.get(), kListBit), "");
  // Bias voltage in label units (V): 0 to 12000 mV in 12 steps is 1 V a step.
  auto v = Param({"BIAS_VOLTAGE", 4, 0x104, 0, 15000, 0, 12000, 12, 0});
  EXPECT_EQ(StepsUnit(v.get(), 0), "1/");
}

TEST(VNAParamRules, ListAndLinearTransitions) {
  auto p = Param({"VNA_FREQUENCY", 1, 0x101, 0, 600000000, 100000, 200000, 0, 0, 2, {100000, 200000}});
  ASSERT_TRUE(p->IsList());
  int changes = 0;
  auto sub = p->Change.Subscribe([&] { ++changes; });
  // Leaving list mode returns true and sets the start to the int32 minimum, so any typed start,
  // even the old 100000, differs and raises Change; the switch itself is silent.
  EXPECT_TRUE(BeginLinearStart(*p));
  EXPECT_FALSE(p->IsList());
  EXPECT_EQ(p->StartValue(), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(changes, 0);
  EXPECT_FALSE(p->NoEvents);
  // The old start typed back still counts as a change.
  p->SetStartValue(100000);
  EXPECT_EQ(changes, 1);
  // The parameter is already linear, so nothing is reset and the typed start stays.
  EXPECT_FALSE(BeginLinearStart(*p));
  EXPECT_EQ(p->StartValue(), 100000);

  p->NoEvents = false;
  // The switch to list mode empties the value list and raises no Change.
  BeginListStart(*p);
  EXPECT_TRUE(p->IsList());
  EXPECT_TRUE(p->SweepValueList().empty());
  EXPECT_EQ(changes, 1);
  EXPECT_FALSE(p->NoEvents);
  // A parameter that is quiet stays quiet.
  p->NoEvents = true;
  // The switch lowers NoEvents only when it raised the flag itself; a flag that was already set
  // stays set.
  EXPECT_TRUE(BeginLinearStart(*p));
  EXPECT_TRUE(p->NoEvents);
}

TEST(VNAParamRules, LongsRoundHalfToEvenAndRefuseBeyond32Bits) {
  // Half values go to the even neighbour: 2.5 to 2, 3.5 to 4, −2.5 to −2; the int32 maximum passes
  // exactly.
  EXPECT_EQ(ToLongs({2.5, 3.5, -2.5, 2147483647.0}), (std::vector<int32_t>{2, 4, -2, 2147483647}));
  // One value out of range, here 3e9, makes the whole call raise Overflow; −2147483649 is one
  // below the int32 minimum.
  EXPECT_EQ(ErrorOf([] { ToLongs({1, 3e9}); }), RtErr::Overflow);
  EXPECT_EQ(ErrorOf([] { ToLong(-2147483649.0); }), RtErr::Overflow);
}

TEST(VNAParamRules, Views) {
  struct Case {
    int32_t option;
    bool debug;
    int32_t border;
    std::vector<int16_t> placed;
  };
  const Case cases[] = {
      {0, false, 1, {kMin, kMax, kValue, kStart, kStop, kSteps}},
      {1, false, 1, {kValue, kMin, kMax}},
      {2, false, -1, {kStart, kStop, kSteps}},
      {2, true, -1, {kStart, kStop, kSteps, kDwell}},
      {3, false, 1, {kMin, kMax, kValue, kStart, kStop, kSteps, kHoldoff, kDwell, kID, kType, kSwType}},
      {4, true, 0, {kValue}},
  };
  for (const Case& c : cases) {
    const ViewPlan p = PlanView(c.option, c.debug);
    EXPECT_TRUE(p.known) << c.option;
    EXPECT_EQ(p.border, c.border) << c.option;
    EXPECT_EQ(p.placed, c.placed) << c.option << " debug " << c.debug;
  }
  // Options outside 0 to 4 come back as unknown plans.
  EXPECT_FALSE(PlanView(5, false).known);
  EXPECT_FALSE(PlanView(-1, true).known);
}

TEST(VNAParamRules, FieldsBreakIntoColumns) {
  // A value area 1080 twips high holds three fields of 345: the fourth starts a new column.
  const auto places = PlaceFields({kStart, kStop, kSteps, kDwell}, 2550, 345, 1080);
  ASSERT_EQ(places.size(), 4u);
  // The second column starts one field width (2550) to the right, back at top 0.
  const float expected[4][2] = {{0, 0}, {0, 345}, {0, 690}, {2550, 0}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(places[i].left, expected[i][0]) << i;
    EXPECT_EQ(places[i].top, expected[i][1]) << i;
  }
  // Room for exactly two: 2 x 345 + 345 = 1035 is not above 1065 - 15.
  const auto two = PlaceFields({kMin, kMax, kValue}, 2550, 345, 1065);
  EXPECT_EQ(two[2].left, 0);
  EXPECT_EQ(two[2].top, 690);
}

TEST(AddParameterRules, TypeTexts) {
  // Only the kind bits under 0x100 choose the text; kinds 0 and 9 have none and give "?".
  const char* expected[] = {"?", "Freq", "Level", "Gain", "Voltage", "Current", "Port", "Rate", "BW", "?"};
  for (int32_t kind = 0; kind <= 9; ++kind) EXPECT_EQ(AddParameter::TypeText(0x100 | kind), expected[kind]) << kind;
  // Without the 0x100 bit, 16 and 32 also give "?".
  EXPECT_EQ(AddParameter::TypeText(16), "?");
  EXPECT_EQ(AddParameter::TypeText(32), "?");
}

TEST(AddParameterRules, FilterAndDiagnosticColumns) {
  Collection<SweepParameterPtr> params;
  params.Add(Param({"VNA_FREQUENCY", 1, 0x101}));
  params.Add(Param({"VNA_GENPORT", 0x1A, 0x106}));
  params.Add(Param({"DET_SAMPLERATE", 3, 0x107}));  // flag &H10
  params.Add(Param({"TRIGGER_1", 4, 0x120}));       // flag &H10
  params.Add(Param({"GEN_POWER", 5, 0x002}));       // not settable
  params.Add(Param({"GEN_DELAY", 6, 0x109}));
  ScopedOptions off(false);
  std::vector<std::string> names, types;
  // The plain list drops GEN_POWER, which is not settable, the two parameters with flag 0x10, and
  // the port, leaving two rows shown by friendly name.
  for (const auto& r : AddParameter::Rows(params, false)) {
    names.push_back(r.parameter);
    types.push_back(r.type);
    EXPECT_TRUE(r.primary.empty());
    EXPECT_TRUE(r.handle.empty());
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Frequency", "Delay"}));
  EXPECT_EQ(types, (std::vector<std::string>{"Freq", "?"}));

  const auto all = AddParameter::Rows(params, true);
  ASSERT_EQ(all.size(), 6u);
  EXPECT_EQ(all[1].par, params.Item(2));  // the collection's own object
  // Diagnostic rows give the handle in hex: 0x1A becomes "1A".
  EXPECT_EQ(all[1].handle, "1A");
  EXPECT_EQ(all[1].primary, "V");
  EXPECT_EQ(all[4].primary, "");
  EXPECT_EQ(all[4].type, "Level");
}

}  // namespace
