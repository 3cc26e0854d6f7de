/*
 * Tests the options object kept in AppOptions: its defaults, reading and saving the Options
 * section of the settings file, and the helper objects it starts. The fixture gives each test its
 * own program folder and settings file. It installs fake hooks and services that record message
 * boxes, debug lines and the keyboard and monitor objects created, and it makes a fresh clsOptions
 * as the program's start does. GetSettings must run before SaveSettings writes anything, and
 * Update is what starts or stops the keyboard server after TouchScreen changes. Saved values are
 * checked both as raw text in the file, through Stored, and as values read back by a second
 * object.
 */
#include <gtest/gtest.h>

#include <functional>

#include "foundation/AppFolders.h"
#include "foundation/clsOptions.h"
#include "foundation/modMain.h"
#include "foundation/modSettings.h"
#include "tests/support/FakeHooks.h"
#include "tests/support/FakeServices.h"
#include "tests/support/TempDir.h"

namespace {

// A program folder and settings file of its own; the options object under test is AppOptions,
// as at the program's start.
class Options : public ::testing::Test {
 protected:
  void SetUp() override {
    // The program folder is where the default logo file is looked for.
    SetAppLocation(dir.Path(), "Torvan");
    IniFileName = dir.File("Torvan.ini");
    AppOptions = std::make_shared<clsOptions>();
  }
  void TearDown() override {
    AppOptions.reset();
    IniFileName.clear();
    SetAppLocation("", "");
  }
  // Reads the Options section into AppOptions, as the program's start does, and hands the object
  // back for the checks.
  clsOptions& Read() {
    AppOptions->GetSettings("Torvan", "Options");
    return *AppOptions;
  }
  // "<missing>" tells an absent key apart from an empty value.
  std::string Stored(const char* key) { return GetIniSetting("", "Options", key, "<missing>"); }

  TempDir dir;
  FakeHooks hooks;
  FakeServices services;
};

TEST_F(Options, CreationAndTheDefaultOfEveryOption) {
  // Before GetSettings the object holds its constructor values, which differ from the defaults
  // that reading applies below: ReportColorScheme 1 vs 4 and MarkerTransparency 0 vs 35.
  EXPECT_EQ(AppOptions->ColorScheme(), 2);
  EXPECT_EQ(AppOptions->ReportColorScheme(), 1);
  EXPECT_EQ(AppOptions->MarkerTransparency, 0);

  clsOptions& o = Read();  // no settings file at all
  // Without a settings file, the logo defaults to the standard file in the program folder.
  const std::string logo = dir.File("Logo-Dovex-graph.bmp");
  EXPECT_FALSE(o.TouchScreen);
  EXPECT_EQ(o.GraphLogoFile, logo);
  EXPECT_EQ(o.DefaultGraphLogoFile(), logo);
  EXPECT_TRUE(o.ShowCenterSpan);
  EXPECT_EQ(o.MarkerFontSizePercent, 100);
  EXPECT_EQ(o.GraphLineWidthPercent, 100);
  EXPECT_EQ(o.MarkerTransparency, 35);
  EXPECT_FALSE(o.AllowDebugMode);
  EXPECT_FALSE(o.DebugMode);
  EXPECT_TRUE(o.AllowFastMode);
  EXPECT_FALSE(o.BootLoaderFastMode);
  EXPECT_EQ(o.ReportShowOptions, 1);
  EXPECT_EQ(o.ReportGraphLineWidthPercent, 100);
  EXPECT_EQ(o.ReportMarkerFontSizePercent, 100);
  EXPECT_EQ(o.ReportMarkerTransparency, 35);
  EXPECT_EQ(o.CustomScreenWidth, 1024);
  EXPECT_EQ(o.CustomScreenHeight, 768);
  EXPECT_TRUE(o.PortAutoConnect);
  EXPECT_EQ(o.ColorScheme(), 2);
  EXPECT_EQ(o.TraceColorScheme(), 0);
  EXPECT_EQ(o.ReportColorScheme(), 4);
  EXPECT_EQ(o.ReportTraceColorScheme(), 0);
  // The custom trace colours keep those of the schemes' creation (the Light set).
  EXPECT_EQ(o.ColorClass->CustomTraceColor(0), 0xFFA0A0);
  EXPECT_EQ(o.ReportColorClass->CustomTraceColor(9), 0x9F009F);
  // Missing settings are not reported to the user.
  EXPECT_TRUE(hooks.boxes.empty());
}

TEST_F(Options, SavedValuesReadBackAndTheSwitchesAreNeverWritten) {
  // The Karnaval keys feed DebugMode and AllowDebugMode. These, like AllowFastMode, are read but
  // never written back, so the user's text survives any save.
  dir.Write("Torvan.ini",
            "[Options]\n"
            "Karnaval=True\n"
            "AllowKarnaval=True\n"
            "AllowFastMode=False\n"
            "BootLoaderFastMode=True\n"
            "MarkerTransparency=80\n");
  clsOptions& o = Read();
  EXPECT_TRUE(o.DebugMode);
  EXPECT_TRUE(o.AllowDebugMode);
  EXPECT_FALSE(o.AllowFastMode);
  EXPECT_TRUE(o.BootLoaderFastMode);
  EXPECT_EQ(o.ReportMarkerTransparency, 80);  // follows the screen value read just before

  // The logo file must exist to be kept; a missing path falls back to the default, as TheLogoFile
  // shows.
  dir.Write("logo.bmp", "BM");
  o.GraphLogoFile = dir.File("logo.bmp");
  o.ShowCenterSpan = false;
  o.MarkerFontSizePercent = 120;
  o.ReportGraphLineWidthPercent = 150;
  o.CustomScreenWidth = 800;
  o.PortAutoConnect = false;
  o.ReportShowOptions = 0;
  o.SetColorScheme(3);
  o.SetTraceColorScheme(4);
  o.ColorClass->SetCustomTraceColor(7, 0x123456);
  o.SetReportColorScheme(0);
  o.ReportColorClass->SetCustomTraceColor(2, 0x654321);
  o.DebugMode = false;
  o.AllowFastMode = true;
  o.SaveSettings("Torvan", "Options");
  EXPECT_EQ(Stored("Karnaval"), "True");  // as the user wrote it
  EXPECT_EQ(Stored("AllowFastMode"), "False");
  // Trace colours are stored in decimal: 0x123456 = 1193046.
  EXPECT_EQ(Stored("TraceColor(7)"), "1193046");
  EXPECT_EQ(Stored("ShowCenterSpan"), "False");

  // A fresh object reads what SaveSettings wrote.
  AppOptions = std::make_shared<clsOptions>();
  clsOptions& b = Read();
  EXPECT_EQ(b.GraphLogoFile, dir.File("logo.bmp"));
  EXPECT_FALSE(b.ShowCenterSpan);
  EXPECT_EQ(b.MarkerFontSizePercent, 120);
  EXPECT_EQ(b.ReportMarkerFontSizePercent, 100);  // written as it was, not following the screen
  EXPECT_EQ(b.ReportGraphLineWidthPercent, 150);
  // The screen transparency was never changed, so the 80 read from the file is saved and read
  // again.
  EXPECT_EQ(b.MarkerTransparency, 80);
  EXPECT_EQ(b.CustomScreenWidth, 800);
  EXPECT_FALSE(b.PortAutoConnect);
  EXPECT_EQ(b.ReportShowOptions, 0);
  EXPECT_EQ(b.ColorScheme(), 3);
  EXPECT_EQ(b.TraceColorScheme(), 4);
  EXPECT_EQ(b.ColorClass->CustomTraceColor(7), 0x123456);
  EXPECT_EQ(b.ReportColorScheme(), 0);
  EXPECT_EQ(b.ReportColorClass->CustomTraceColor(2), 0x654321);
  // DebugMode comes from the untouched Karnaval=True, not from the false set before saving.
  EXPECT_TRUE(b.DebugMode);
}

TEST_F(Options, TheLogoFile) {
  dir.Write("Torvan.ini", "[Options]\nGraphLogoFile=/no/such/logo.bmp\n");
  // A logo path that does not exist falls back to the default file, but an empty value is kept as
  // empty.
  EXPECT_EQ(Read().GraphLogoFile, dir.File("Logo-Dovex-graph.bmp"));
  dir.Write("Torvan.ini", "[Options]\nGraphLogoFile=\n");
  EXPECT_EQ(Read().GraphLogoFile, "");
}

TEST_F(Options, OneBadValueCostsOnlyThatOption) {
  // Karnaval=True turns debug mode on, which is what lets each bad value's report reach
  // hooks.debugLines.
  dir.Write("Torvan.ini",
            "[Options]\n"
            "Karnaval=True\n"
            "MarkerTransparency=80\n"
            "ReportColorScheme=blue\n"
            "CustomScreenWidth=1e12\n"
            "CustomScreenHeight=600\n");
  clsOptions& o = Read();
  // A bad value leaves only that option at its default, and reading goes on. The report names the
  // section, key and text, with 13 → D for the type mismatch and 6 for the overflow.
  EXPECT_EQ(o.ReportColorScheme(), 4);
  EXPECT_EQ(o.CustomScreenWidth, 1024);
  EXPECT_EQ(o.CustomScreenHeight, 600);
  EXPECT_EQ(o.MarkerTransparency, 80);
  ASSERT_EQ(hooks.debugLines.size(), 2u);
  EXPECT_EQ(hooks.debugLines[0],
            "Error D in clsOptions.GetSettings: \r\nType mismatch (Options, ReportColorScheme=blue)");
  EXPECT_EQ(hooks.debugLines[1], "Error 6 in clsOptions.GetSettings: \r\nOverflow (Options, CustomScreenWidth=1e12)");
  o.SaveSettings("Torvan", "Options");
  // Values that were read correctly are saved as usual after the failures.
  EXPECT_EQ(Stored("CustomScreenHeight"), "600");
}

TEST_F(Options, NothingIsSavedBeforeTheSettingsWereRead) {
  dir.Write("Torvan.ini", "[Options]\nMarkerTransparency=80\n");
  AppOptions->SaveSettings("Torvan", "Options");
  // SaveSettings before GetSettings leaves the file byte for byte as it was written.
  EXPECT_EQ(TempDir::Read(IniFileName), "[Options]\nMarkerTransparency=80\n");
}

TEST_F(Options, TheKeyboardServerFollowsTheTouchScreen) {
  clsOptions& o = Read();
  EXPECT_EQ(services.keyboardsCreated, 0);
  // Before a keyboard server exists the state cannot be set, and it reads as 0.
  o.SetUkvScreenState(SS_Alpha);  // no server: nothing
  EXPECT_EQ(o.UkvScreenState(), 0);
  int updates = 0;
  o.UpdateEvent.Connect([&] { ++updates; });
  o.TouchScreen = true;
  // The first Update after TouchScreen turns on creates the server and the second keeps it;
  // UpdateEvent fires on each call.
  o.Update();
  o.Update();
  EXPECT_EQ(services.keyboardsCreated, 1);
  EXPECT_EQ(updates, 2);
  EXPECT_EQ(o.UkvScreenState(), SS_None);
  o.SetUkvScreenState(SS_Alpha);
  // lastKeyboard is a weak reference, so it expires once no owner is left; turning TouchScreen off
  // and calling Update releases the server.
  EXPECT_EQ(services.lastKeyboard.lock()->state, SS_Alpha);
  o.TouchScreen = false;
  o.Update();
  EXPECT_TRUE(services.lastKeyboard.expired());
}

TEST_F(Options, AMissingKeyboardServerTurnsTheTouchScreenOffForThisRun) {
  // With the server unreachable, reading Touchscreen=True gives one error box from
  // clsOptions.Update, numbered 1AD, and TouchScreen is off for this run.
  services.keyboardAvailable = false;
  dir.Write("Torvan.ini", "[Options]\nTouchscreen=True\n");
  clsOptions& o = Read();
  EXPECT_FALSE(o.TouchScreen);
  ASSERT_EQ(hooks.boxes.size(), 1u);
  EXPECT_EQ(hooks.boxes[0].prompt.rfind("Error 1AD in clsOptions.Update: \r\n", 0), 0u) << hooks.boxes[0].prompt;
  o.Update();  // off now: no second report
  EXPECT_EQ(hooks.boxes.size(), 1u);
  o.SaveSettings("Torvan", "Options");
  EXPECT_EQ(Stored("Touchscreen"), "True");  // the user's choice is kept for the next start
  // Once it can be reached, turning it on again works.
  services.keyboardAvailable = true;
  // Once the server is reachable, setting the option again creates the server on Update.
  o.TouchScreen = true;
  o.Update();
  EXPECT_EQ(services.keyboardsCreated, 1);
}

TEST_F(Options, TheTouchScreenChoiceOfARunWithoutKeyboardServerIsSaved) {
  services.keyboardAvailable = false;
  // Each case starts from a saved True with the server unreachable and applies one sequence of
  // user choices through ChooseTouchScreen. TouchScreen stays off in every case. The saved value
  // follows the last choice, or keeps the value read from the file when no choice was made.
  struct Case {
    const char* name;
    std::function<void(clsOptions&)> user;
    const char* saved;
  } cases[] = {
      {"no choice made", [](clsOptions&) {}, "True"},
      {"switched off", [](clsOptions& o) { o.ChooseTouchScreen(false); }, "False"},
      {"switched on again", [](clsOptions& o) { o.ChooseTouchScreen(true); }, "True"},
      {"on, then off",
       [](clsOptions& o) {
         o.ChooseTouchScreen(true);  // fails again: off for the run, as the report says
         o.ChooseTouchScreen(false);
       },
       "False"},
  };
  for (const Case& c : cases) {
    dir.Write("Torvan.ini", "[Options]\nTouchscreen=True\n");
    clsOptions o;
    o.GetSettings("Torvan", "Options");
    // The extra Update must not lose the choice read from the file, which TouchScreenChoice
    // checks.
    o.Update();  // as the start does once more
    EXPECT_TRUE(o.TouchScreenChoice()) << c.name;
    c.user(o);
    EXPECT_FALSE(o.TouchScreen) << c.name;
    o.SaveSettings("Torvan", "Options");
    EXPECT_EQ(Stored("Touchscreen"), c.saved) << c.name;
  }
}

TEST_F(Options, OneMonitorWindowAtATime) {
  clsOptions& o = Read();
  o.SetComMonitorOn(true);
  // A second call while a monitor is open creates no new one.
  o.SetComMonitorOn(true);
  EXPECT_EQ(services.monitorsCreated, 1);
  EXPECT_TRUE(o.ComMonitorOn());
  // Unloading the window from outside clears the options' reference, so ComMonitorOn reads false
  // and the monitor object is freed.
  services.lastMonitor.lock()->Unload();  // closed by the user
  EXPECT_FALSE(o.ComMonitorOn());
  EXPECT_EQ(o.ComMonitor(), nullptr);
  EXPECT_TRUE(services.lastMonitor.expired());
  o.SetComMonitorOn(true);
  o.SetComMonitorOn(false);
  EXPECT_FALSE(o.ComMonitorOn());
  EXPECT_EQ(services.monitorsCreated, 2);
  // When no monitor can be made, turning it on leaves it off.
  services.monitorAvailable = false;
  o.SetComMonitorOn(true);
  EXPECT_FALSE(o.ComMonitorOn());
}

TEST_F(Options, ScreenSizeEvents) {
  clsOptions& o = Read();
  // Handlers get the sizes by reference: a GetScreenSize handler fills them in, and a
  // SetScreenSize handler reads the new values.
  o.GetScreenSize.Connect([](float& w, float& h) {
    w = 640;
    h = 480;
  });
  float seenW = 0, seenH = 0;
  o.SetScreenSize.Connect([&](float& w, float& h) {
    seenW = w;
    seenH = h;
  });
  float w = 0, h = 0;
  o.RaiseGetScreenSize(w, h);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
  float nw = 1024, nh = 768;
  o.RaiseSetScreenSize(nw, nh);
  EXPECT_EQ(seenW, 1024);
  EXPECT_EQ(seenH, 768);
}

}  // namespace
