/*
 * Drives program start-up and shutdown from end to end, with fake windows, services and hooks in a
 * temporary program folder that holds the four default templates. Each test resets global state,
 * points the program at the folder and runs Main from a command line. services.log records the
 * order of service and window calls, and hooks.boxes records any messages shown. Tests cover the
 * normal order of start and end, the clean-start switch, argument parsing, data files made from
 * templates and where they are placed, failures that report an error and end the program, starting
 * as an automation server, removal of leftover temporary saves, and reports raised during timer
 * ticks.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sys/stat.h>

#include "foundation/AppFolders.h"
#include "foundation/clsOptions.h"
#include "foundation/modMain.h"
#include "foundation/modSettings.h"
#include "platform/EventLoop.h"
#include "tests/support/FakeHooks.h"
#include "tests/support/FakeServices.h"
#include "tests/support/TempDir.h"

namespace {

// Extensions of the data files whose templates are named Torvan Default followed by the extension.
const char* const kExtensions[] = {"ini", "vcm", "sst", "vsi"};

// A program folder with the four templates, fake windows and services, and a fresh start.
class Startup : public ::testing::Test {
 protected:
  void SetUp() override {
    // Global state is reset before the location is set, so nothing from an earlier test leaks in.
    ResetProgramState();
    SetAppLocation(dir.Path(), "Torvan");
    for (const char* ext : kExtensions) dir.Write(std::string("Torvan Default.") + ext, std::string("template ") + ext);
    // The ini template is then overwritten with a real option, so tests can see that it was
    // loaded.
    dir.Write("Torvan Default.ini", "[Options]\nMarkerTransparency=90\n");
  }
  void TearDown() override {
    // Ending first saves the options and releases the services; the reset and the cleared location
    // then leave nothing for the next test.
    EndApplication();
    ResetProgramState();
    SetAppLocation("", "");
  }
  void Start(const char* commandLine) {
    // Sets the raw command line the way the program receives it, then runs the whole start.
    SetCommandLine(commandLine);
    Main();
  }
  bool Exists(const std::string& name) const {
    struct stat st{};
    return ::stat(dir.File(name).c_str(), &st) == 0;
  }

  TempDir dir;
  FakeHooks hooks;
  PlainEventLoop loop;
  // Holds loop as the program's event loop while the fixture lives; being declared after loop, it
  // is destroyed before loop.
  ScopedEventLoop installed{loop};
  FakeServices services;
};

TEST_F(Startup, ANormalStartInItsOrder) {
  Start("");
  // Graphics start first and the link second, then the splash shows progress while the main window
  // loads; the splash is hidden and unloaded only after the main window shows.
  EXPECT_EQ(services.log, (std::vector<std::string>{"gdip.Start", "link.Init", "about.Load",
                                                    "about.Progress Loading Data ...", "about.Show", "main.Load",
                                                    "main.Show", "about.Hide", "about.Unload"}));
  EXPECT_TRUE(hooks.boxes.empty());
  EXPECT_EQ(IniFileName, dir.File("Torvan.ini"));
  // No user settings file existed, so Torvan.ini is copied from its template and
  // MarkerTransparency reads 90.
  EXPECT_EQ(TempDir::Read(IniFileName), "[Options]\nMarkerTransparency=90\n");
  ASSERT_NE(AppOptions, nullptr);
  EXPECT_EQ(AppOptions->MarkerTransparency, 90);
  EXPECT_FALSE(services.main.showMinimized);
  ASSERT_NE(GdipToken, nullptr);

  // The main window shows once.
  services.log.clear();
  ShowMainWindow();
  EXPECT_TRUE(services.log.empty());

  // Ending: link, windows, options saved, then everything released; a second end does nothing.
  AppOptions->MarkerTransparency = 55;
  EndApplication();
  // Only the link disconnect and the main window unload appear, because the splash is already
  // gone.
  EXPECT_EQ(services.log, (std::vector<std::string>{"link.Disconnect", "main.Unload"}));
  EXPECT_EQ(GetIniSetting("", "Options", "MarkerTransparency"), "55");
  EXPECT_EQ(AppOptions, nullptr);
  EXPECT_EQ(GdipToken, nullptr);
  EXPECT_TRUE(ApplicationEnded());
  // After the end, deleting the ini file, loading the splash again and ending once more writes no
  // file, leaves the splash loaded and adds no second link entry.
  std::remove(IniFileName.c_str());
  services.about.Load();
  EndApplication();
  EXPECT_FALSE(Exists("Torvan.ini"));
  EXPECT_TRUE(services.about.loaded);
  EXPECT_EQ(services.Entries("link.").size(), 1u);
}

TEST_F(Startup, CleanStartOnlyForTheWholeLineMinusC) {
  // Only a command line that is exactly -c, in either case and with or without quotes, clears the
  // user's data files. Each round resets the state and writes fresh user files first.
  struct Case {
    const char* line;
    bool clean;
  } cases[] = {{"-c", true}, {"-C", true}, {"\"-C\"", true}, {"-C file.vns", false}, {"-cc", false},
               {"C", false}, {"", false}};
  for (const Case& c : cases) {
    ResetProgramState();
    for (const char* ext : kExtensions) dir.Write(std::string("Torvan.") + ext, "user data");
    Start(c.line);
    EndApplication();
    // On a clean start the three data files read back empty; otherwise they keep their content.
    for (const char* ext : {"vcm", "sst", "vsi"})
      EXPECT_EQ(TempDir::Read(dir.File(std::string("Torvan.") + ext)), c.clean ? "" : "user data")
          << c.line << " " << ext;
    // The settings file is made again from its template at once.
    EXPECT_EQ(TempDir::Read(dir.File("Torvan.ini")).rfind(c.clean ? "[Options]\nMarkerTransparency=90\n" : "user data", 0),
              0u)
        << c.line;
    // The templates are kept in every case.
    for (const char* ext : kExtensions) EXPECT_TRUE(Exists(std::string("Torvan Default.") + ext)) << ext;
  }
}

TEST_F(Startup, TheArgumentLosesItsQuotes) {
  // Split argv parts are joined again with a blank and lose the surrounding quotes, giving a
  // single argument.
  const char* argv[] = {"Torvan", "\"/data/my", "session.vns\""};
  SetCommandLine(3, argv);
  ParseCommandLine();
  EXPECT_EQ(CommandArgs, (std::vector<std::string>{"/data/my session.vns"}));
  EXPECT_EQ(ArgCount, 1);
}

TEST_F(Startup, DataFilesFromTemplates) {
  ::chmod(dir.File("Torvan Default.vcm").c_str(), 0444);
  std::string kits = GetAppDataFile("vcm");
  EXPECT_EQ(kits, dir.File("Torvan.vcm"));
  EXPECT_EQ(TempDir::Read(kits), "template vcm");
  struct stat st{};
  ASSERT_EQ(::stat(kits.c_str(), &st), 0);
  EXPECT_NE(st.st_mode & S_IWUSR, 0u);  // the copy is not read-only
  // An existing data file is kept; without a template nothing is made, the name comes back.
  dir.Write("Torvan.vcm", "edited");
  EXPECT_EQ(TempDir::Read(GetAppDataFile("vcm")), "edited");
  EXPECT_EQ(GetAppDataFile("xyz"), dir.File("Torvan.xyz"));
  EXPECT_FALSE(Exists("Torvan.xyz"));
  DeleteAppDataFile("xyz");  // missing: silent
  // Deleting a data file leaves its template in place.
  DeleteAppDataFile("vcm");
  EXPECT_FALSE(Exists("Torvan.vcm"));
  EXPECT_TRUE(Exists("Torvan Default.vcm"));
}

TEST_F(Startup, DataFilesInTheConfigurationFolderOfAnInstalledProgram) {
  // A third argument puts data files in a separate configuration folder, and the template copy is
  // made there.
  SetAppLocation(dir.Path(), "Torvan", dir.File("config/Torvan"));
  std::filesystem::create_directories(dir.File("config/Torvan"));
  EXPECT_EQ(GetAppDataFile("sst"), dir.File("config/Torvan/Torvan.sst"));
  EXPECT_EQ(TempDir::Read(dir.File("config/Torvan/Torvan.sst")), "template sst");
  // ChooseDataFolder keeps the program folder when its second argument is true. Otherwise it joins
  // the given configuration root and the program name, and falls back to .config under the home
  // folder when that root is empty or relative; a slash is added after the home folder only where
  // it is missing.
  EXPECT_EQ(ChooseDataFolder("/opt/torvan/", true, "Torvan", "/x", "/home/u"), "/opt/torvan/");
  EXPECT_EQ(ChooseDataFolder("/opt/torvan/", false, "Torvan", "/x/cfg", "/home/u"), "/x/cfg/Torvan/");
  EXPECT_EQ(ChooseDataFolder("/opt/torvan/", false, "Torvan", "", "/home/u"), "/home/u/.config/Torvan/");
  EXPECT_EQ(ChooseDataFolder("/opt/torvan/", false, "Torvan", "relative", "/home/u/"), "/home/u/.config/Torvan/");
}

TEST_F(Startup, NeitherSettingsNorTemplate) {
  // With neither settings nor template, the built-in 35 is used, no message appears, and no file
  // exists until the end saves the options.
  std::remove(dir.File("Torvan Default.ini").c_str());
  Start("");
  EXPECT_TRUE(hooks.boxes.empty());
  EXPECT_EQ(AppOptions->MarkerTransparency, 35);
  EXPECT_FALSE(Exists("Torvan.ini"));
  EndApplication();
  EXPECT_EQ(GetIniSetting("", "Options", "MarkerTransparency"), "35");
}

TEST_F(Startup, NoGraphicsOnlyTellsSo) {
  // A zero token from the graphics start stops everything after gdip.Start with one OK box;
  // options are never loaded, so the end leaves the user's 12 unchanged.
  services.token = 0;
  dir.Write("Torvan.ini", "[Options]\nMarkerTransparency=12\n");
  Start("");
  ASSERT_EQ(hooks.boxes.size(), 1u);
  EXPECT_EQ(hooks.boxes[0].prompt, "Your computer does not support GDI Plus.");
  EXPECT_EQ(hooks.boxes[0].buttons, MsgBox::OKOnly);
  EXPECT_EQ(services.log, (std::vector<std::string>{"gdip.Start"}));
  EXPECT_EQ(AppOptions, nullptr);
  EndApplication();
  EXPECT_EQ(TempDir::Read(dir.File("Torvan.ini")), "[Options]\nMarkerTransparency=12\n");
}

TEST_F(Startup, AnErrorIsReportedAndEndsTheProgram) {
  // A failing link is shown as a critical box with the number in hexadecimal, the source and the
  // message after a CR LF, and the program ends before any main window call.
  services.linkFails = true;
  Start("");
  ASSERT_EQ(hooks.boxes.size(), 1u);
  EXPECT_EQ(hooks.boxes[0].prompt, "Error 80040007 in modLink.InitVnaLink: \r\nno link");
  EXPECT_EQ(hooks.boxes[0].buttons, MsgBox::Critical);
  EXPECT_TRUE(ApplicationEnded());
  EXPECT_TRUE(services.Entries("main.").empty());
  EXPECT_EQ(GetIniSetting("", "Options", "PortAutoConnect"), "True");  // the options read were saved
}

TEST_F(Startup, AMainWindowThatDoesNotLoad) {
  // A main window whose load reports failure is unloaded together with the splash, but the program
  // is not ended.
  services.main.failLoad = true;
  Start("");
  EXPECT_EQ(services.Entries("main."), (std::vector<std::string>{"main.Load", "main.Unload"}));
  EXPECT_EQ(services.Entries("about.").back(), "about.Unload");
  EXPECT_FALSE(ApplicationEnded());

  // A load that raises reaches the start's error report; the end unloads the splash.
  ResetProgramState();
  services.log.clear();
  services.main.failLoad = false;
  services.main.throwOnLoad = true;
  Start("");
  ASSERT_EQ(hooks.boxes.size(), 1u);
  // The raising load's own number, source and text reach the box.
  EXPECT_EQ(hooks.boxes[0].prompt, "Error 80040001 in main.Load: \r\nload failed");
  EXPECT_EQ(services.Entries("about.").back(), "about.Unload");
  EXPECT_FALSE(services.about.loaded);
}

TEST_F(Startup, AnAutomationServerStartsWithoutAWindow) {
  // Started as an automation server, the program loads no main window until a client asks for one,
  // and that window then opens minimised.
  StartedAsAutomationServer = true;
  Start("");
  EXPECT_TRUE(services.Entries("main.").empty());
  ShowMainWindow();  // a client asks for the window
  EXPECT_TRUE(services.main.showMinimized);
  EXPECT_TRUE(services.main.loaded);
}

TEST_F(Startup, LeftoversOfKilledSavesGoAtTheStart) {
  // Leftovers named after the program's own files with a tmp suffix are deleted at start without
  // any message; a tmp file of another name stays.
  dir.Write(".Torvan.ini.tmp0000BEEF", "[Options]\nMarkerTransparency=1\n");
  dir.Write(".Torvan.vcm.tmpC0FFEE00", std::string(30000, 'k'));
  dir.Write(".notes.txt.tmp", "the user's");
  Start("");
  EXPECT_FALSE(Exists(".Torvan.ini.tmp0000BEEF"));
  EXPECT_FALSE(Exists(".Torvan.vcm.tmpC0FFEE00"));
  EXPECT_TRUE(Exists(".notes.txt.tmp"));
  EXPECT_TRUE(hooks.boxes.empty());
}

TEST_F(Startup, ADataFolderThatCannotBeMadeIsReportedAsThat) {
  // A file stands where a folder above the data folder would go.
  dir.Write("config", "a file");
  SetAppLocation(dir.Path(), "Torvan", dir.File("config/Torvan"));
  Start("");
  ASSERT_EQ(hooks.boxes.size(), 1u);
  EXPECT_EQ(hooks.boxes[0].prompt, "Error 14 in modMain.Main: \r\nThe data folder " + dir.File("config/Torvan/") +
                                       " cannot be made: Not a directory");
  EXPECT_TRUE(ApplicationEnded());
  EXPECT_TRUE(services.Entries("main.").empty());
}

TEST_F(Startup, TheEmbeddingSwitchStartsAnAutomationServer) {
  // The switch is matched in any case and with or without quotes; it starts the program without a
  // window and leaves the data files alone. A longer word such as -EmbeddingX is not taken as the
  // switch.
  for (const char* line : {"-Embedding", "-embedding", "\"-Embedding\""}) {
    ResetProgramState();
    dir.Write("Torvan.vsi", "user data");
    services.log.clear();
    Start(line);
    EXPECT_TRUE(StartedAsAutomationServer) << line;
    EXPECT_TRUE(services.Entries("main.").empty()) << line;
    EXPECT_EQ(TempDir::Read(dir.File("Torvan.vsi")), "user data") << line;
    EndApplication();
  }
  ResetProgramState();
  Start("-EmbeddingX");
  EXPECT_FALSE(StartedAsAutomationServer);
}

TEST_F(Startup, ReportsFromTimerTicksWaitForTheTickToEnd) {
  // A report queued during a tick shows no box until the event loop runs. The number 91 is then
  // shown in hexadecimal as 5B, and the text shown is not the x passed in.
  QueueErrorReport(91, "x", "clsTransport.ITimer_Timer");
  EXPECT_TRUE(hooks.boxes.empty());
  loop.DoEvents();
  ASSERT_EQ(hooks.boxes.size(), 1u);
  EXPECT_EQ(hooks.boxes[0].prompt, "Error 5B in clsTransport.ITimer_Timer: \r\nObject not found");
}

}  // namespace
