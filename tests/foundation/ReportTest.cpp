/*
 * Tests the error report text, the stop box, the debug log and the indicator colour cycle through
 * FakeHooks, which records boxes, debug lines and indicator colours. ScopedOptions supplies the
 * options that gate output. Debug lines and debug LED changes happen only with DebugMode on.
 */
#include <gtest/gtest.h>

#include "foundation/AppHooks.h"
#include "foundation/modMain.h"
#include "tests/support/FakeHooks.h"
#include "tests/support/ScopedOptions.h"

namespace {

TEST(ErrorReport, TextOfTheReport) {
  // Numbers print in hex, 0x800400C8 as 800400C8 and 91 as 5B, and the break before the
  // description is CRLF.
  EXPECT_EQ(FormatErrorReport(static_cast<int32_t>(0x800400C8u), "File already open", "clsFile.FOpen"),
            "Error 800400C8 in clsFile.FOpen: \r\nFile already open");
  // For 91 the given description is replaced by a shorter text.
  EXPECT_EQ(FormatErrorReport(91, "Object variable or With block variable not set", "frmMain.Load"),
            "Error 5B in frmMain.Load: \r\nObject not found");
}

TEST(ErrorReport, ShowsAStopBoxAndReturnsFalse) {
  FakeHooks hooks;
  ScopedOptions options;
  EXPECT_FALSE(ShowErrorReport(13, "Type mismatch", "clsX.Y"));
  ASSERT_EQ(hooks.boxes.size(), 1u);
  EXPECT_EQ(hooks.boxes[0].buttons, MsgBox::Critical);
  EXPECT_EQ(hooks.boxes[0].prompt, "Error D in clsX.Y: \r\nType mismatch");
  // LogErrorReport also answers false, but it writes only to the debug log and only with DebugMode
  // on.
  EXPECT_FALSE(LogErrorReport(13, "Type mismatch", "clsX.Y"));
  EXPECT_TRUE(hooks.debugLines.empty());  // debug option off
  options->DebugMode = true;
  LogErrorReport(13, "Type mismatch", "clsX.Y");
  EXPECT_EQ(hooks.debugLines, (std::vector<std::string>{"Error D in clsX.Y: \r\nType mismatch"}));
}

TEST(DebugLog, FormFeedClearsAndDebugModeGates) {
  FakeHooks hooks;
  // Without any options object, nothing is logged.
  DebugPrint("no options");
  EXPECT_TRUE(hooks.debugLines.empty());
  ScopedOptions options;
  DebugPrint("hidden");
  EXPECT_TRUE(hooks.debugLines.empty());
  options->DebugMode = true;
  DebugPrint("a");
  DebugPrint("b");
  EXPECT_EQ(hooks.debugLines.size(), 2u);
  DebugPrint("\f");
  EXPECT_TRUE(hooks.debugLines.empty());
}

TEST(Indicators, StepThroughTheColourCycle) {
  FakeHooks hooks;
  ScopedOptions options(true);
  std::vector<uint32_t> seen;
  // Each toggle steps to the next colour; after 0 the cycle starts again at 0x0000FF.
  for (int i = 0; i < 8; ++i) {
    ToggleRxIndicator();
    seen.push_back(hooks.IndicatorColour(Indicator::Rx, 0));
  }
  EXPECT_EQ(seen, (std::vector<uint32_t>{0x0000FF, 0x00FF00, 0xFF0000, 0xFF00FF, 0x00FFFF, 0xFFFF00, 0, 0x0000FF}));
  hooks.SetIndicatorColour(Indicator::Tx, 0, 0xFFFFFF);
  ToggleTxIndicator();
  EXPECT_EQ(hooks.IndicatorColour(Indicator::Tx, 0), 0u);  // white is not in the cycle
  // The second argument picks a colour: 2 → 0x00FF00, 3 → 0xFF0000 and 9 → white.
  SetDebugLed(1, 9);
  EXPECT_EQ(hooks.IndicatorColour(Indicator::Debug, 1), 0xFFFFFFu);
  SetDebugLed(2, 2);
  EXPECT_EQ(hooks.IndicatorColour(Indicator::Debug, 2), 0x00FF00u);
  options->DebugMode = false;
  // With DebugMode off, the LED keeps its colour.
  SetDebugLed(2, 1);
  EXPECT_EQ(hooks.IndicatorColour(Indicator::Debug, 2), 0x00FF00u);
}

}  // namespace
