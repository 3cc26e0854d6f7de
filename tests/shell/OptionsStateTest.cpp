/*
 * Tests the options dialog's logic without its widgets: range checks on number fields, each
 * field's bounds, and OptionsDialogState moving values between clsOptions and the control values.
 * ReadOptions fills Controls and working copies of the colour schemes; edits go to those, and
 * WriteOptionsOk or WriteOptionsApply stores them back. OK refuses to store anything when a number
 * field does not convert, while Apply skips only the bad fields. FakeHooks counts beeps and
 * records message boxes. The last test checks the version line of the About information.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/clsOptions.h"
#include "foundation/clsVNAColorScheme.h"
#include "platform/Error.h"
#include "shell/AboutInfo.h"
#include "shell/OptionsDialogState.h"
#include "tests/support/FakeHooks.h"

namespace {

// Options as a user would have them: every field different from the next, so a mixed-up store
// shows.
void Fill(clsOptions& o) {
  o.TouchScreen = false;
  o.ShowCenterSpan = true;
  o.GraphLineWidthPercent = 120;
  o.MarkerFontSizePercent = 90;
  o.MarkerTransparency = 35;
  o.ReportGraphLineWidthPercent = 150;
  o.ReportMarkerFontSizePercent = 80;
  o.ReportMarkerTransparency = 20;
  // ReportShowOptions 1 is read as ReportHideAdmittanceLines set; clearing that box writes 0.
  o.ReportShowOptions = 1;
  o.PortAutoConnect = true;
  o.CustomScreenWidth = 1024;
  o.CustomScreenHeight = 768;
  o.GraphLogoFile = "/opt/torvan/logo.bmp";
  // The four scheme indices all differ, so swapping two of them would show in the read-back.
  o.SetColorScheme(2);
  o.SetTraceColorScheme(0);
  o.SetReportColorScheme(1);
  o.SetReportTraceColorScheme(4);
}

TEST(CheckValueRange, ClampsConvertsOrMarksRed) {
  struct Case {
    const char* text;
    int32_t min, max;
    bool ok;
    const char* after;
  } cases[] = {
      {"20", 50, 500, true, "50"},           // below: the bound
      {"20", 0, 500, true, "20"},            // within: as typed
      {"600", 0, 100, true, "100"},          // above
      {" 75 ", 0, 100, true, " 75 "},        // blanks around a number stay as typed
      {"99.5", 0, 100, true, "99.5"},        // rounds to 100 (half to even), within
      {"100.5", 0, 100, true, "100.5"},      // rounds to 100, within: left as typed
      {"101.5", 0, 100, true, "100"},        // rounds to 102: above
      {"abc", 0, 100, false, "abc"},         // no number
      {"", 0, 100, false, ""},
      {"12abc", 0, 100, false, "12abc"},
      {"3000000000", 0, 500, false, "3000000000"},  // beyond 32 bits
      {"-3000000000", 0, 500, false, "-3000000000"},
      {"2147483647", 0, 500, true, "500"},
  };
  // Each case gets fresh hooks so beeps are counted per case. The box starts with the error
  // background: a pass must reset it to 0x80000005, while a failure sets 255 and beeps once.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    FakeHooks hooks;
    ValueBox box{c.text, kFieldErrorBackground};
    EXPECT_EQ(CheckValueRange(box, c.min, c.max), c.ok);
    EXPECT_EQ(box.Text, c.after);
    EXPECT_EQ(box.BackColor, c.ok ? static_cast<int32_t>(0x80000005u) : 255);
    EXPECT_EQ(hooks.beeps, c.ok ? 0 : 1);
  }
  // Half-way values round to even: 2.5 gives 2 and 3.5 gives 4.
  EXPECT_EQ(WholeNumber("2.5"), 2);
  EXPECT_EQ(WholeNumber("3.5"), 4);
}

TEST(CheckValueRange, BoundsOfTheSixFields) {
  // Marker font size has a minimum of 50 when the value is entered but 0 when the field is left.
  EXPECT_EQ(RulesOf(NumberField::MarkerFontSize).EnterMin, 50);
  EXPECT_EQ(RulesOf(NumberField::MarkerFontSize).LeaveMin, 0);
  EXPECT_EQ(RulesOf(NumberField::ReportMarkerFontSize).LeaveMin, 0);
  EXPECT_EQ(RulesOf(NumberField::GraphLineWidth).LeaveMin, 50);
  EXPECT_EQ(RulesOf(NumberField::ReportGraphLineWidth).EnterMax, 500);
  EXPECT_EQ(RulesOf(NumberField::MarkerTransparency).EnterMax, 100);
  EXPECT_EQ(RulesOf(NumberField::ReportMarkerTransparency).LeaveMax, 100);
  // Only the first three fields belong to the screen tab.
  for (int i = 0; i < kNumberFieldCount; ++i) EXPECT_EQ(RulesOf(static_cast<NumberField>(i)).ScreenTab, i < 3);
}

class DialogState : public ::testing::Test {
 protected:
  void SetUp() override { Fill(opt); }
  clsOptions opt;
  FakeHooks hooks;
  OptionsDialogState state;
};

TEST_F(DialogState, ReadsEveryControlAndStoresItBack) {
  // Debug allowed but off: the debug boxes show while the debug buttons stay hidden.
  opt.AllowDebugMode = true;
  opt.DebugMode = false;
  state.ReadOptions(opt);
  const OptionsControls& c = state.Controls;
  EXPECT_FALSE(c.Touchscreen);
  EXPECT_TRUE(c.ShowCenterSpan);
  EXPECT_EQ(c.Number(NumberField::GraphLineWidth).Text, "120");
  EXPECT_EQ(c.Number(NumberField::MarkerFontSize).Text, "90");
  EXPECT_EQ(c.Number(NumberField::MarkerTransparency).Text, "35");
  EXPECT_EQ(c.Number(NumberField::ReportGraphLineWidth).Text, "150");
  EXPECT_EQ(c.Number(NumberField::ReportMarkerFontSize).Text, "80");
  EXPECT_EQ(c.Number(NumberField::ReportMarkerTransparency).Text, "20");
  EXPECT_TRUE(c.ReportHideAdmittanceLines);
  EXPECT_TRUE(c.AutoConnect);
  EXPECT_EQ(c.CustomScreenWidth, "1024");
  EXPECT_EQ(c.CustomScreenHeight, "768");
  EXPECT_EQ(c.GraphLogoFile, "/opt/torvan/logo.bmp");
  EXPECT_EQ(c.ColorScheme, 2);
  EXPECT_EQ(c.TraceColorScheme, 0);
  EXPECT_EQ(c.ReportColorScheme, 1);
  EXPECT_EQ(c.ReportTraceColorScheme, 4);
  EXPECT_TRUE(c.DebugBoxesVisible);
  EXPECT_FALSE(c.DebugButtonsVisible);
  // The working schemes are copies, not the options' own objects.
  EXPECT_NE(state.ScreenScheme, opt.ColorClass);
  EXPECT_NE(state.ReportScheme, opt.ReportColorClass);

  OptionsControls& e = state.Controls;
  e.ShowCenterSpan = false;
  e.Number(NumberField::MarkerFontSize).Text = "20";  // left with Tab: the leaving bound is 0
  e.Number(NumberField::ReportMarkerTransparency).Text = "7.5";
  e.ReportHideAdmittanceLines = false;
  e.AutoConnect = false;
  e.CustomScreenWidth = "800";
  e.CustomScreenHeight = "600";
  e.GraphLogoFile = "";
  e.ColorScheme = 1;
  e.ReportTraceColorScheme = 2;
  e.DebugMode = true;
  e.BootLoaderFastMode = true;
  // A custom trace colour edited in the working scheme reaches opt.ColorClass through
  // WriteOptionsOk.
  state.ScreenScheme->SetCustomTraceColor(3, 0x123456);
  state.WriteOptionsOk(opt);
  EXPECT_FALSE(opt.ShowCenterSpan);
  EXPECT_EQ(opt.MarkerFontSizePercent, 20);
  EXPECT_EQ(opt.ReportMarkerTransparency, 8);  // 7.5 rounds to even
  // Fields that were not edited keep their read values, such as the line width of 120.
  EXPECT_EQ(opt.GraphLineWidthPercent, 120);
  EXPECT_EQ(opt.ReportShowOptions, 0);
  EXPECT_FALSE(opt.PortAutoConnect);
  EXPECT_EQ(opt.CustomScreenWidth, 800);
  EXPECT_EQ(opt.CustomScreenHeight, 600);
  EXPECT_EQ(opt.GraphLogoFile, "");
  EXPECT_EQ(opt.ColorScheme(), 1);
  EXPECT_EQ(opt.ReportTraceColorScheme(), 2);
  EXPECT_EQ(opt.ColorClass->CustomTraceColor(3), 0x123456);
  EXPECT_TRUE(opt.DebugMode);
  EXPECT_TRUE(opt.BootLoaderFastMode);
}

TEST_F(DialogState, OkWithAFieldThatIsNoNumberStoresNothing) {
  state.ReadOptions(opt);
  state.Controls.ShowCenterSpan = false;
  state.Controls.Number(NumberField::MarkerFontSize).Text = "95";
  // A single non-number makes OK throw before anything is stored, so the earlier edits to
  // ShowCenterSpan and the font size are lost too.
  state.Controls.Number(NumberField::ReportGraphLineWidth).Text = "wide";
  try {
    state.WriteOptionsOk(opt);
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.Number, RtErr::TypeMismatch);
    EXPECT_EQ(e.Source, "frmOptions.cmdOk");
    EXPECT_NE(e.Description.find("Report Plot Line Width"), std::string::npos);
    EXPECT_NE(e.Description.find("\"wide\""), std::string::npos);
  }
  EXPECT_TRUE(opt.ShowCenterSpan);
  EXPECT_EQ(opt.MarkerFontSizePercent, 90);
  EXPECT_EQ(opt.ReportGraphLineWidthPercent, 150);
  // Beyond 32 bits counts as no number too.
  state.Controls.Number(NumberField::ReportGraphLineWidth).Text = "99999999999";
  // A value beyond 32 bits throws the same way, and the options still hold 90.
  EXPECT_THROW(state.WriteOptionsOk(opt), Error);
  EXPECT_EQ(opt.MarkerFontSizePercent, 90);
}

TEST_F(DialogState, ApplySkipsWhatDoesNotConvertAndStoresTheRest) {
  state.ReadOptions(opt);
  state.Controls.Number(NumberField::MarkerFontSize).Text = "abc";
  state.Controls.Number(NumberField::MarkerTransparency).Text = "60";
  state.Controls.CustomScreenWidth = "wide";
  state.Controls.CustomScreenHeight = "700";
  // Apply stores field by field: "abc" and "wide" are skipped, while 60 and 700 are stored.
  state.WriteOptionsApply(opt);
  EXPECT_EQ(opt.MarkerFontSizePercent, 90);
  EXPECT_EQ(opt.MarkerTransparency, 60);
  EXPECT_EQ(opt.CustomScreenWidth, 1024);
  EXPECT_EQ(opt.CustomScreenHeight, 700);
  // The custom size that is no number also leaves OK's store alone, without an error.
  state.Controls.Number(NumberField::MarkerFontSize).Text = "100";
  state.Controls.CustomScreenHeight = "tall";
  // A custom height that is no number is skipped quietly even by OK, while the valid font size of
  // 100 is stored.
  EXPECT_NO_THROW(state.WriteOptionsOk(opt));
  EXPECT_EQ(opt.CustomScreenHeight, 700);
  EXPECT_EQ(opt.MarkerFontSizePercent, 100);
}

TEST_F(DialogState, AStoredSchemeOutsideTheListsIsRefused) {
  // Report scheme 5 is outside the list, so ReadOptions throws error 380; a trace scheme of -1 is
  // refused as well.
  opt.SetReportColorScheme(5);
  try {
    state.ReadOptions(opt);
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.Number, 380);
    EXPECT_EQ(e.Source, "frmOptions.ReadOptions");
  }
  opt.SetReportColorScheme(1);
  opt.SetTraceColorScheme(-1);
  EXPECT_THROW(state.ReadOptions(opt), Error);
}

TEST_F(DialogState, ToCustomCopiesTheSchemeThatAutoPicksForTheChosenGraph) {
  state.ReadOptions(opt);
  // Graph list on "White", trace list on "Auto": White's automatic traces are the Dark set.
  state.Controls.ColorScheme = 1;
  state.Controls.TraceColorScheme = 0;
  state.CopyTraceColors(false);
  clsVNAColorScheme dark;
  dark.SetTraceColorScheme(1);
  // All ten trace colours are compared, and the trace list itself stays on Auto.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(state.ScreenScheme->CustomTraceColor(i), dark.GetTraceColor(i)) << i;
  EXPECT_EQ(state.Controls.TraceColorScheme, 0);
  // Black's automatic traces are the Light set.
  state.Controls.ColorScheme = 2;
  state.CopyTraceColors(false);
  clsVNAColorScheme light;
  light.SetTraceColorScheme(2);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(state.ScreenScheme->CustomTraceColor(i), light.GetTraceColor(i)) << i;
  // With "Custom" chosen nothing is copied; the report tab works on its own scheme.
  state.ReportScheme->SetCustomTraceColor(0, 0x010203);
  // Fill set the report trace list to 4, Custom, so nothing is copied and the hand-set colour
  // survives.
  state.CopyTraceColors(true);  // the report list is on Custom
  EXPECT_EQ(state.ReportScheme->CustomTraceColor(0), 0x010203);
  state.Controls.ReportTraceColorScheme = 3;
  state.CopyTraceColors(true);
  clsVNAColorScheme mono;
  mono.SetTraceColorScheme(3);
  EXPECT_EQ(state.ReportScheme->CustomTraceColor(0), mono.GetTraceColor(0));
  // Of the two indices checked, only 4 shows the custom colour grid.
  EXPECT_FALSE(CustomGridShown(3));
  EXPECT_TRUE(CustomGridShown(4));
}

TEST_F(DialogState, CustomSizeAsTheCustomButtonSendsIt) {
  state.ReadOptions(opt);
  state.Controls.CustomScreenWidth = "1100.5";
  state.Controls.CustomScreenHeight = "700";
  float w = 0, h = 0;
  state.CustomScreenSize(w, h);
  // Width and height are parsed as floats, so 1100.5 is kept as it is; a height of "x" throws.
  EXPECT_FLOAT_EQ(w, 1100.5f);
  EXPECT_FLOAT_EQ(h, 700.0f);
  state.Controls.CustomScreenHeight = "x";
  EXPECT_THROW(state.CustomScreenSize(w, h), Error);
}

TEST(About, VersionLineWritesTheRevisionWithThreeDigits) {
  AboutInfo info;
  info.Major = 2, info.Minor = 5, info.Revision = 7;
  // The revision is padded to three digits but never cut (1234 stays), and the minor number is not
  // padded.
  EXPECT_EQ(VersionLine(info), "Version 2.5.007");
  info.Major = 1, info.Minor = 9, info.Revision = 5;
  EXPECT_EQ(VersionLine(info), "Version 1.9.005");
  info.Minor = 10, info.Revision = 1234;
  EXPECT_EQ(VersionLine(info), "Version 1.10.1234");
  // The build's own version is the project's.
  const AboutInfo built = BuildAboutInfo();
  EXPECT_EQ(VersionLine(built).rfind("Version ", 0), 0u);
  EXPECT_FALSE(built.Copyright.empty());
}

}  // namespace
