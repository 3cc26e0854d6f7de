/*
 * Checks that clsVNAColorScheme maps plot element ids and trace indexes to RGB values for every
 * plot and trace scheme, including the custom sets and the automatic trace choice. FakeHooks
 * supplies the system colours that scheme 0 and TranslateColor read, so each test creates its
 * hooks before the scheme object. The tables below are the expected results, indexed by element or
 * trace index.
 */
#include <gtest/gtest.h>

#include "foundation/clsVNAColorScheme.h"
#include "platform/Error.h"
#include "tests/support/FakeHooks.h"

namespace {

// The built-in plot colours by element (rows) for schemes 1 White, 2 Black, 3 Blue, 4 Monochrome.
constexpr int32_t kPlotTable[12][4] = {
    {0xFFFFFF, 0x000000, 0xFFFAEC, 0xFFFFFF}, {0x000000, 0xFFFFFF, 0x000000, 0x000000},
    {0x202020, 0xFF8080, 0x202020, 0x202020}, {0x202020, 0xFFFFFF, 0x202020, 0x202020},
    {0x000000, 0xFFFFFF, 0x000000, 0x000000}, {0xF0F0F0, 0x202020, 0xFFE8E8, 0xF0F0F0},
    {0xD0D0D0, 0x404040, 0xD0D0D0, 0xD0D0D0}, {0x808080, 0x808080, 0x808080, 0x808080},
    {0x606060, 0xFFFFFF, 0x606060, 0x606060}, {0x606060, 0xFFFFFF, 0x606060, 0x606060},
    {0x808080, 0x808080, 0x808080, 0x808080}, {0xD0D0D0, 0x505050, 0xD0D0D0, 0xD0D0D0},
};
// The system colour index of each element in scheme 0 (-1: the plain colour 0xD0D8D8).
constexpr int kSysIndex[12] = {15, 8, 8, 8, 8, -1, 12, 6, 6, 6, 6, 6};

constexpr int32_t kDark[10] = {0xD05050, 0x00B0B0, 0xB0B000, 0x0000B0, 0xB000B0,
                               0x00B000, 0xB0B0B0, 0x005050, 0x505000, 0x000000};
constexpr int32_t kLight[10] = {0xFFA0A0, 0x00FFFF, 0xFFFF00, 0x0000FF, 0xFF00FF,
                                0x00FF00, 0xFFFFFF, 0x009F9F, 0x9F9F00, 0x9F009F};
constexpr int32_t kMono[10] = {0x000000, 0x404040, 0x808080, 0xA0A0A0, 0xC0C0C0,
                               0xE0E0E0, 0x404040, 0x808080, 0xA0A0A0, 0xC0C0C0};

// Scheme 0 reads system colours through the hooks; schemes 1 to 4 come from fixed tables.
TEST(ColorScheme, PlotColoursOfEveryBuiltInScheme) {
  FakeHooks hooks;
  // Distinct system colours, so that each element shows which one it took.
  for (int i : {6, 8, 12, 15}) hooks.sysColors[i] = 0x010101 * i;
  clsVNAColorScheme s;
  for (int e = 0; e < 12; ++e) {
    const int32_t id = clsVNAColorScheme::PC_Background + e;
    for (int scheme = 1; scheme <= 4; ++scheme) {
      s.SetPlotColorScheme(scheme);
      EXPECT_EQ(s.PlotColor(id), kPlotTable[e][scheme - 1]) << "element " << e << " scheme " << scheme;
    }
    s.SetPlotColorScheme(0);
    EXPECT_EQ(s.PlotColor(id), kSysIndex[e] < 0 ? 0xD0D8D8 : 0x010101 * kSysIndex[e]) << "element " << e;
  }
  // The system colour is taken at the time of the call.
  hooks.sysColors[15] = 0x123456;
  // Scheme 0 is still selected from the loop, so the changed system colour 15 must appear at once.
  EXPECT_EQ(s.PlotBackColor(), 0x123456);
  EXPECT_EQ(s.PlotForeColor(), 0x080808);
  // A plain colour passes through every scheme; an unknown scheme is black.
  for (int scheme = 0; scheme <= 5; ++scheme) {
    s.SetPlotColorScheme(scheme);
    EXPECT_EQ(s.PlotColor(0x00FF00), 0x00FF00) << scheme;
  }
  // Scheme 6 is outside 0 to 5, so even a plain colour and the back colour give 0.
  s.SetPlotColorScheme(6);
  EXPECT_EQ(s.PlotColor(0x00FF00), 0);
  EXPECT_EQ(s.PlotBackColor(), 0);
}

TEST(ColorScheme, CustomPlotColours) {
  FakeHooks hooks;
  hooks.sysColors[15] = 0x111111;
  // The custom plot colours are filled when the object is built, so hooks.sysColors[15] must be
  // set before this line.
  clsVNAColorScheme s;  // custom colours from the system colours of its creation
  EXPECT_EQ(s.CustomPlotColor(clsVNAColorScheme::PC_Background), 0x111111);
  // Scheme 5 uses the custom colours, here copied from scheme 2, whose element at PC_AxisValue is
  // 0xFF8080.
  s.SetCustomPlotColors(2);
  s.SetPlotColorScheme(5);
  EXPECT_EQ(s.PlotColor(clsVNAColorScheme::PC_AxisValue), 0xFF8080);
  s.SetCustomPlotColor(clsVNAColorScheme::PC_Legend, 0x0000FF);
  EXPECT_EQ(s.PlotColor(clsVNAColorScheme::PC_Legend), 0x0000FF);
  s.SetCustomPlotColors(5);  // keeps them
  EXPECT_EQ(s.CustomPlotColor(clsVNAColorScheme::PC_Legend), 0x0000FF);
  // Ids outside the element range are ignored when set and read back as 0.
  s.SetCustomPlotColor(0x1000000C, 0x123456);
  EXPECT_EQ(s.CustomPlotColor(0x1000000C), 0);
  EXPECT_EQ(s.CustomPlotColor(0x0FFFFFFF), 0);
}

TEST(ColorScheme, TraceColoursAndTheAutomaticChoice) {
  clsVNAColorScheme s;
  for (int i = 0; i < 10; ++i) {
    s.SetTraceColorScheme(1);
    EXPECT_EQ(s.GetTraceColor(i), kDark[i]) << i;
    s.SetTraceColorScheme(2);
    EXPECT_EQ(s.GetTraceColor(i), kLight[i]) << i;
    s.SetTraceColorScheme(3);
    EXPECT_EQ(s.GetTraceColor(i), kMono[i]) << i;
  }
  // Index 12 gives index 2's colour: trace indexes wrap over the ten colours.
  EXPECT_EQ(s.GetTraceColor(12), kMono[2]);
  // In a built-in set a negative index gives 0, while the custom set below throws for one.
  EXPECT_EQ(s.GetTraceColor(-1), 0);
  s.SetTraceColorScheme(7);
  EXPECT_EQ(s.GetTraceColor(1), 0);

  // Trace scheme 0 picks its set from the plot scheme: Dark for plot scheme 1, Mono for 4, Light
  // for 0, 2, 3 and 5, and 0 for an unknown one such as 9.
  s.SetTraceColorScheme(0);
  const struct {
    int32_t plot;
    const int32_t* colours;
  } autos[] = {{0, kLight}, {1, kDark}, {2, kLight}, {3, kLight}, {4, kMono}, {5, kLight}};
  for (const auto& a : autos) {
    s.SetPlotColorScheme(a.plot);
    EXPECT_EQ(s.GetTraceColor(4), a.colours[4]) << "plot scheme " << a.plot;
  }
  s.SetPlotColorScheme(9);
  EXPECT_EQ(s.GetTraceColor(4), 0);

  // Custom set: from the creation's Light set, edited, filled from a scheme.
  s.SetTraceColorScheme(4);
  EXPECT_EQ(s.GetTraceColor(3), kLight[3]);
  // Index 13 wraps to 3 here as well, so the edit shows at index 3.
  s.SetCustomTraceColor(13, 0x42);
  EXPECT_EQ(s.CustomTraceColor(3), 0x42);
  EXPECT_EQ(s.GetTraceColor(3), 0x42);
  EXPECT_THROW(s.GetTraceColor(-3), Error);
  EXPECT_THROW(s.SetCustomTraceColor(-1, 0), Error);
  s.SetPlotColorScheme(1);
  s.SetCustomTraceColors(0);  // the automatic choice for White: Dark
  EXPECT_EQ(s.CustomTraceColor(0), kDark[0]);
  s.SetCustomTraceColors(3);
  EXPECT_EQ(s.CustomTraceColor(9), kMono[9]);
}

// GetCopy must give a copy that later changes to the source leave untouched, custom colours
// included.
TEST(ColorScheme, CopiesAreIndependent) {
  clsVNAColorScheme s;
  s.SetPlotColorScheme(3);
  s.SetTraceColorScheme(4);
  s.SetCustomTraceColor(0, 0x77);
  s.SetCustomPlotColor(clsVNAColorScheme::PC_MinorTick, 0x88);
  auto copy = s.GetCopy();
  s.SetCustomTraceColor(0, 0x99);
  s.SetPlotColorScheme(1);
  EXPECT_EQ(copy->PlotColorScheme(), 3);
  EXPECT_EQ(copy->TraceColorScheme(), 4);
  EXPECT_EQ(copy->CustomTraceColor(0), 0x77);
  EXPECT_EQ(copy->CustomPlotColor(clsVNAColorScheme::PC_MinorTick), 0x88);
  EXPECT_EQ(s.NrTraceColors(), 10);
}

TEST(ColorScheme, TranslateColor) {
  FakeHooks hooks;
  hooks.sysColors[5] = 0x00ABCDEF;
  int32_t rgb = -1;
  EXPECT_TRUE(TranslateColor(static_cast<int32_t>(0x80000005u), rgb));
  EXPECT_EQ(rgb, 0xABCDEF);
  EXPECT_TRUE(TranslateColor(0x0200FF00, rgb));
  EXPECT_EQ(rgb, 0x00FF00);
  EXPECT_FALSE(TranslateColor(static_cast<int32_t>(0x80000040u), rgb));
  EXPECT_FALSE(TranslateColor(-1, rgb));
}

}  // namespace
