// The sweep parameter editor on the offscreen platform: binding, views, edits with the host's
// veto, lists typed into Start, the keypad and the stored design settings.
#include <gtest/gtest.h>

#include "panels/VNAParamRules.h"
#include "panels/ui/uctVNAParam.h"
#include "platform/Error.h"
#include "platform/PropertyBag.h"
#include "tests/panels/PanelModel.h"
#include "tests/support/FakeHooks.h"
#include "tests/support/QtTestApp.h"
#include "widgets/ui/uctTvpControl.h"

#include <QLabel>
#include <QLineEdit>

#include "widgets/ui/uctSplitButton.h"

using namespace VNAParam;
using panelmodel::Param;

namespace {

// Each test gets a fresh editor sized 188 by 92 and a list of every DirtyChange it raises, in
// order, so tests check both the count and the values; the fake hooks collect beeps and message
// boxes.
struct Editor : ::testing::Test {
  FakeHooks hooks;
  std::unique_ptr<uctVNAParam> e;
  std::vector<bool> dirty;
  SweepParameterPtr f = panelmodel::Frequency();
  void SetUp() override {
    // The test application must exist before any widget is made.
    QtTestApp();
    e = std::make_unique<uctVNAParam>();
    e->resize(188, 92);
    e->DirtyChange.Connect([this](bool d) { dirty.push_back(d); });
  }
  // Field i of the editor, indexed by the k constants; Text reads what the field's edit box shows.
  uctTvpControl& F(int16_t i) { return *e->uctField[static_cast<size_t>(i)]; }
  std::string Text(int16_t i) { return F(i).txtValue->text().toStdString(); }
};

TEST_F(Editor, BindingNoneClearsEverything) {
  e->SetShowOption(2);
  e->SetPar(f);
  EXPECT_EQ(e->Caption(), "   Frequency");
  EXPECT_EQ(e->Name(), "VNA_FREQUENCY");
  EXPECT_EQ(Text(kStart), "1");
  EXPECT_EQ(F(kStart).UnitText(), "MHz");
  // Clearing first isolates the single report that unbinding must raise.
  dirty.clear();
  e->SetPar(nullptr);
  EXPECT_EQ(e->Caption(), "");
  EXPECT_EQ(e->Name(), "");
  for (int16_t i = 0; i < kFieldCount; ++i) EXPECT_EQ(Text(i), "0") << i;
  EXPECT_EQ(e->ShowOption(), 2);
  EXPECT_EQ(dirty, (std::vector<bool>{false}));
}

TEST_F(Editor, FixedAndSweptSwitchTheViews) {
  auto fixed = panelmodel::Frequency(2);
  fixed->SetIsFixed(true);
  e->SetShowOption(2);
  // A fixed parameter drops view 2 to view 1. The editor still returns to 2 when a swept parameter
  // is bound again, and views 0, 3 and 4 survive a fixed parameter unchanged.
  e->SetPar(fixed);
  EXPECT_EQ(e->ShowOption(), 1);
  e->SetPar(f);
  EXPECT_EQ(e->ShowOption(), 2);
  for (int32_t keep : {0, 3, 4}) {
    e->SetShowOption(keep);
    e->SetPar(fixed);
    EXPECT_EQ(e->ShowOption(), keep);
  }
}

TEST_F(Editor, KindsAndLimits) {
  // Stored values are 100000 per displayed MHz, so the minimum 1000000 and maximum 600000000 show
  // as the range 10 to 6000.
  e->SetPar(Param({"VNA_FREQUENCY", 1, 0x101, 1000000, 600000000, 1000000, 2000000, 10, 1000000}));
  EXPECT_EQ(F(kStart).txtValue->toolTip().toStdString(), "10 - 6000 MHz");
  e->SetPar(f);
  EXPECT_EQ(Text(kValue), "433.5");
  // The Steps unit is the step width: (stop 101 - start 1) / 100 steps gives 1 per step, shown as
  // "1/".
  EXPECT_EQ(F(kSteps).UnitText(), "1/");
  struct Case {
    int32_t type;
    const char* unit;
    const char* shown;
  };
  // Each type code is paired with the unit its fields should show and how -12500 prints. Only the
  // first code scales the value, by 1000; the rest print it raw.
  const Case cases[] = {{0x102, "dBm", "-12.5"}, {0x104, "mV", "-12500"}, {0x109, "ps", "-12500"},
                        {0x110, "mDeg", "-12500"}, {0x120, "", "-12500"}, {0x106, "", "-12500"}};
  for (const Case& c : cases) {
    auto p = Param({"VNA_X", 7, c.type, -100000, 100000, 0, 0, 0, -12500});
    e->SetPar(p);
    for (int16_t i = kMin; i <= kValue; ++i) EXPECT_EQ(F(i).UnitText(), c.unit) << c.type << " field " << i;
    EXPECT_EQ(Text(kValue), c.shown) << c.type;
  }
}

TEST_F(Editor, EditsReachTheParameterUnlessVetoed) {
  e->SetPar(f);
  bool veto = true;
  std::vector<int16_t> asked;
  // The handler sees each field edit before it reaches the parameter, and setting cancel vetoes
  // it.
  e->ValueChange.Connect([&](int16_t index, const TvpValue&, bool& cancel) {
    asked.push_back(index);
    cancel = veto;
  });
  dirty.clear();
  // When vetoed, the parameter keeps 10100000, the field falls back to "101" and no dirty report
  // is raised.
  F(kStop).SetValueText("200");
  EXPECT_EQ(asked, (std::vector<int16_t>{kStop}));
  EXPECT_EQ(f->StopValue(), 10100000);
  EXPECT_EQ(Text(kStop), "101");
  EXPECT_TRUE(dirty.empty());
  EXPECT_FALSE(e->Dirty());

  veto = false;
  F(kStop).SetValueText("200");
  EXPECT_EQ(f->StopValue(), 20000000);
  // With stop 200, (200 - 1) / 100 gives a step width of 1.99.
  EXPECT_EQ(F(kSteps).UnitText(), "1.99/");
  EXPECT_EQ(dirty, (std::vector<bool>{true}));
  F(kValue).SetValueText("1000");
  EXPECT_EQ(f->CurrentValue(), 100000000);
  // Zero steps leaves no step width, so the unit text goes empty.
  F(kSteps).SetValueText("0");
  EXPECT_EQ(f->Steps(), 0);
  EXPECT_EQ(F(kSteps).UnitText(), "");
  // Out of range: refused by the field, never asked.
  asked.clear();
  // 7000 lies above the 6000 MHz limit, so the field beeps and the start stays at 100000.
  F(kStart).SetValueText("7000");
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(f->StartValue(), 100000);
  EXPECT_GE(hooks.beeps, 1);
}

TEST_F(Editor, AFailureWhileApplyingIsReportedAndTakenBack) {
  e->SetPar(f);
  // The Change handler throws while the edit is applied. The editor puts the error text in one
  // message box and shows the old stop again.
  auto sub = f->Change.Subscribe([] { throw Error::Object(7, "clsVNASweepParameter", "Refused"); });
  F(kStop).SetValueText("200");
  ASSERT_EQ(hooks.boxes.size(), 1u);
  EXPECT_NE(hooks.boxes[0].prompt.find("Refused"), std::string::npos);
  EXPECT_EQ(Text(kStop), "101");
}

TEST_F(Editor, ListsTypedIntoStart) {
  e->SetPar(f);
  // Semicolons separate list values, each read in MHz and stored scaled, so 10 becomes 1000000.
  // Stop and Steps lock, and Steps shows the count less one: three values give "2".
  F(kStart).SetValueText("10; 20; 40");
  EXPECT_TRUE(f->IsList());
  EXPECT_EQ(f->SweepValueList(), (std::vector<int32_t>{1000000, 2000000, 4000000}));
  EXPECT_TRUE(e->IsList());
  EXPECT_TRUE(F(kStop).Core.Locked());
  EXPECT_TRUE(F(kSteps).Core.Locked());
  EXPECT_EQ(F(kSteps).UnitText(), "List");
  EXPECT_EQ(Text(kSteps), "2");
  // One value back: linear, and the start always reported, also when it equals the old one.
  f->SetStartValue(1000000);
  int changes = 0;
  // Counting Change events from here shows that returning to one value raises exactly one change.
  auto sub = f->Change.Subscribe([&] { ++changes; });
  F(kStart).SetValueText("10");
  EXPECT_FALSE(f->IsList());
  EXPECT_EQ(f->StartValue(), 1000000);
  EXPECT_EQ(changes, 1);
  EXPECT_FALSE(e->IsList());
  EXPECT_FALSE(F(kStop).Core.Locked());
  // Back in linear mode, Steps shows the parameter's 100 steps again.
  EXPECT_EQ(Text(kSteps), "100");
}

TEST_F(Editor, GetPropertiesWritesTheFieldsBack) {
  auto list = Param({"VNA_FREQUENCY", 3, 0x101, 1000000, 600000000, 0, 0, 0, 0, 2, {}});
  e->SetPar(list);
  EXPECT_TRUE(e->IsList());
  // A list sweep whose Start holds a single value writes a one-value list.
  auto out = std::make_shared<clsVNASweepParameter>();
  // In list mode the Start field alone decides the written list, so 2500000 becomes a one-value
  // list.
  e->SetStartValue(2500000);
  e->GetProperties(out);
  EXPECT_EQ(out->Name, "VNA_FREQUENCY");
  EXPECT_EQ(out->Handle, 3);
  EXPECT_EQ(out->ParameterType, 0x101);
  EXPECT_EQ(out->SweepValueList(), (std::vector<int32_t>{2500000}));
  EXPECT_TRUE(out->IsList());
  // A linear one takes each field.
  e->SetPar(f);
  auto lin = std::make_shared<clsVNASweepParameter>();
  dirty.clear();
  // Reading the fields out must not change the dirty state.
  e->GetProperties(lin);
  EXPECT_TRUE(dirty.empty());
  EXPECT_EQ(lin->StartValue(), 100000);
  EXPECT_EQ(lin->StopValue(), 10100000);
  EXPECT_EQ(lin->Steps(), 100);
  EXPECT_EQ(lin->CurrentValue(), 43350000);
  EXPECT_EQ(lin->MaxValue, 600000000);
  // UpdateControl reloads and marks dirty; Dirty False again still reports.
  f->SetStopValue(20000000);
  // UpdateControl makes the bound editor reload from the parameter, so 20000000 shows as "200".
  f->UpdateControl();
  EXPECT_EQ(Text(kStop), "200");
  EXPECT_TRUE(e->Dirty());
  dirty.clear();
  e->SetDirty(false);
  e->SetDirty(false);
  EXPECT_EQ(dirty, (std::vector<bool>{false, false}));
}

TEST_F(Editor, KeypadOnlyForEditableFields) {
  e->SetPar(f);
  std::vector<std::tuple<std::string, std::string, int32_t, int32_t>> calls;
  std::string answer = "25";
  // GetLong is the keypad hook. It receives the unit, the current text and the field's limits in
  // display units, and returns the typed text.
  e->GetLong = [&](const std::string& c, const std::string& v, int32_t lo, int32_t hi) {
    calls.emplace_back(c, v, lo, hi);
    return answer;
  };
  // These fields are read-only, so clicking them must not open the keypad.
  for (int16_t i : {kID, kType, kMin, kMax, kHoldoff}) F(i).FieldClick();
  EXPECT_TRUE(calls.empty());
  F(kStart).FieldClick();
  ASSERT_EQ(calls.size(), 1u);
  // The limits are in MHz, and the answer "25" is stored as 25 × 100000 = 2500000.
  EXPECT_EQ(calls[0], std::make_tuple(std::string("MHz"), std::string("1"), 1, 6000));
  EXPECT_EQ(f->StartValue(), 2500000);
  // A cancelled keypad changes nothing, without a message.
  e->GetLong = [](const std::string&, const std::string&, int32_t, int32_t) -> std::string {
    // The keypad reports a cancel as this error, which the editor swallows without a message.
    throw Error::Object(0, "frmNumericKeyboard", "Canceled");
  };
  F(kStop).FieldClick();
  EXPECT_EQ(f->StopValue(), 10100000);
  EXPECT_TRUE(hooks.boxes.empty());
  // Stop and Steps of a list are locked.
  F(kStart).SetValueText("10; 20");
  calls.clear();
  e->GetLong = [&](const std::string& c, const std::string& v, int32_t lo, int32_t hi) {
    calls.emplace_back(c, v, lo, hi);
    return answer;
  };
  F(kStop).FieldClick();
  F(kSteps).FieldClick();
  EXPECT_TRUE(calls.empty());
}

TEST_F(Editor, LayoutPerView) {
  e->SetShowButton(true);
  // View 2 shows the sweep fields but hides Dwell and Value; debug mode brings Dwell back.
  e->SetShowOption(2);
  EXPECT_FALSE(F(kStart).isHidden());
  EXPECT_TRUE(F(kDwell).isHidden());
  EXPECT_TRUE(F(kValue).isHidden());
  e->SetDebugMode(true);
  EXPECT_FALSE(F(kDwell).isHidden());
  EXPECT_FALSE(e->uctButton[0]->isHidden());
  // Everything: the fields go on in columns to the right.
  e->resize(540, 140);
  e->SetShowOption(3);
  for (int16_t i = 0; i < kFieldCount; ++i) EXPECT_FALSE(F(i).isHidden()) << i;
  EXPECT_EQ(F(kMin).x(), 0);
  EXPECT_EQ(F(kMax).y(), F(kMin).y() + F(kMin).height());
  EXPECT_GT(F(kSteps).x(), 0);
  EXPECT_EQ(F(kSwType).x(), 2 * F(kSteps).x());
  // The value alone, captioned with the editor's caption, without the button.
  e->SetShowButton(false);
  e->SetCaption("Power");
  // View 4 shows the value field alone and moves the background to the top.
  e->SetShowOption(4);
  EXPECT_TRUE(e->uctButton[0]->isHidden());
  EXPECT_EQ(F(kValue).lblCaption->text().toStdString(), "Power");
  EXPECT_EQ(e->picBackGround->y(), 0);
  for (int16_t i = 0; i < kFieldCount; ++i) EXPECT_EQ(F(i).isHidden(), i != kValue) << i;
}

TEST_F(Editor, DesignSettings) {
  PropertyBag bag;
  e->WriteProperties(bag);
  EXPECT_EQ(bag.Keys(), (std::vector<std::string>{"Caption", "ShowOption", "ParameterType", "ShowButton"}));
  bag.Clear();
  bag.Set("Name", std::string("GEN_POWER"));
  bag.Set("ShowOption", 4);
  bag.Set("ParameterType", 2);
  bag.Set("Enabled", false);
  bag.Set("AllowList", false);
  e->ReadProperties(bag);
  EXPECT_EQ(e->Caption(), "SweepParameter");  // the Caption key's default overrides the name's
  EXPECT_EQ(e->Name(), "GEN_POWER");
  EXPECT_EQ(e->ShowOption(), 4);
  // The stored ParameterType decides the value field's unit.
  EXPECT_EQ(F(kValue).UnitText(), "dBm");
  EXPECT_FALSE(F(kStart).Core.Enabled);
  EXPECT_FALSE(F(kStart).Core.AllowList);
  PropertyBag out;
  e->WriteProperties(out);
  EXPECT_EQ(out.ReadProperty<std::string>("Name", ""), "GEN_POWER");
  // Caption is not written back, as it holds the value the read took when its key was missing.
  EXPECT_FALSE(out.Contains("Caption"));
  EXPECT_FALSE(out.ReadProperty<bool>("Enabled", true));
  EXPECT_FALSE(out.ReadProperty<bool>("AllowList", true));
  EXPECT_EQ(out.ReadProperty<int32_t>("ParameterType", 0), 2);
}

}  // namespace
