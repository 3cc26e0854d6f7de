#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <functional>

#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>

#include <QElapsedTimer>
#include <QLineEdit>
#include <QProgressBar>

#include "app/torvan/TorvanServices.h"
#include "control/clsVNAControl.h"
#include "control/modVNACom.h"
#include "control/ui/uctVNAControl.h"
#include "drawing/cGDIpToken.h"
#include "foundation/AppFolders.h"
#include "foundation/clsOptions.h"
#include "foundation/modMain.h"
#include "foundation/modSettings.h"
#include "foundation/ui/QtAppHooks.h"
#include "keyboard/UkvClient.h"
#include "link/clsTransport.h"
#include "platform/qt/QtEventLoop.h"
#include "shell/ui/frmAbout.h"
#include "shell/ui/frmMain.h"
#include "platform/PortEnumerator.h"
#include "tests/link/FakeSysfs.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempDir.h"
#include "tools/vnasim/SimCommandServer.h"
#include "tools/vnasim/SimFileStore.h"
#include "tools/vnasim/SimInstrument.h"
#include "tools/vnasim/VnaSimulator.h"

namespace {

// The program in a folder of its own with its four templates, on Qt's event loop.
class Program : public ::testing::Test {
 protected:
  void SetUp() override {
    // No session bus here: the keyboard server cannot be reached.
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/torvan-test-bus", 1);
    QtTestApp();
    // Clears globals that an earlier test may have left before this test installs its own folder,
    // loop and hooks.
    ResetProgramState();
    SetAppLocation(dir.Path(), "Torvan");
    // Only these three templates are written here; each test that needs a default ini writes it
    // itself.
    for (const char* ext : {"vcm", "sst", "vsi"}) dir.Write(std::string("Torvan Default.") + ext, "");
    SetEventLoop(&loop);
    SetAppHooks(&hooks);
  }
  void TearDown() override {
    // Ends the application while the loop and hooks are still installed, then undoes SetUp in
    // reverse order.
    EndApplication();
    ResetProgramState();
    SetAppHooks(nullptr);
    SetEventLoop(nullptr);
    SetAppLocation("", "");
  }

  // Declared first, so the folder is built before the loop and hooks and destroyed after them.
  TempDir dir;
  QtEventLoop loop;
  QtAppHooks hooks;
};

TEST_F(Program, StartsShowsItsWindowAndSavesItsSettingsWhenClosed) {
  dir.Write("Torvan Default.ini", "[Options]\nKarnaval=True\nTouchscreen=True\n");
  TorvanServices services(&hooks);
  SetAppServices(&services);
  SetCommandLine("");

  // The keyboard server is missing: one report, then the start goes on.
  QString report;
  // Takes the start's one message box, keeps its text and clicks OK so the start goes on.
  WhenModal<QMessageBox>([&](QMessageBox* box) {
    report = box->text();
    box->button(QMessageBox::Ok)->click();
  });
  bool visible = false, aboutGone = false;
  QString debugText;
  // Once the program's own loop runs with the main window up.
  QTimer poll;
  poll.setInterval(5);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    frmMain* main = services.MainWindow();
    if (!main || !main->Loaded() || QApplication::activeModalWidget()) return;
    poll.stop();
    visible = main->isVisible();
    aboutGone = !services.AboutBox()->isVisible() && !services.AboutBox()->Loaded();
    DebugPrint("hello");
    ToggleTxIndicator();
    debugText = main->txtDebug->toPlainText();
    main->close();  // as the user closes it
  });
  poll.start();
  // Returns 0 only because the poll closed the window the normal way.
  EXPECT_EQ(RunTorvan(services), 0);
  SetAppServices(nullptr);

  EXPECT_TRUE(report.startsWith("Error 1AD in clsOptions.Update: \n")) << report.toStdString();
  EXPECT_TRUE(visible);
  EXPECT_TRUE(aboutGone);
  EXPECT_EQ(services.AboutBox()->lblProgress->text(), "Loading Data ...");
  EXPECT_TRUE(services.AboutBox()->cmdOK->isHidden());
  EXPECT_EQ(debugText, "hello\n");
  EXPECT_EQ(ShapeColour(services.MainWindow()->shpTx), 0x0000FFu);
  EXPECT_TRUE(ApplicationEnded());
  EXPECT_EQ(AppOptions, nullptr);
  // Reads back the file the shut-down wrote, not the default template, so these values show what
  // was saved.
  IniFileName = dir.File("Torvan.ini");
  EXPECT_EQ(GetIniSetting("", "Options", "Karnaval"), "True");
  EXPECT_EQ(GetIniSetting("", "Options", "Touchscreen"), "True");  // kept for the next start
  EXPECT_EQ(GetIniSetting("", "Options", "MarkerTransparency"), "35");
  EXPECT_EQ(GetIniSetting("", "frmMain", "WindowState"), "0");
  EXPECT_NE(GetIniSetting("", "frmMain", "Width"), "");
  // The shut-down also writes the three data files under the program's own name.
  for (const char* ext : {"vcm", "sst", "vsi"})
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(dir.File(std::string("Torvan.") + ext)))) << ext;
}

TEST_F(Program, ATerminationSignalEndsABoxOfTheStartAndTheNormalShutDownRuns) {
  // The keyboard server is missing: the start shows its report and waits for it.
  dir.Write("Torvan Default.ini", "[Options]\nTouchscreen=True\nMarkerTransparency=77\n");
  TorvanServices services(&hooks);
  SetAppServices(&services);
  SetCommandLine("");
  // Installed before the start, so the signal raised inside the box handler reaches it.
  CloseOnTerminationSignals(services);
  int boxes = 0;
  std::function<void(QMessageBox*)> signalOnce = [&](QMessageBox*) {
    ++boxes;
    ::raise(SIGTERM);  // as the system asks the program to end; nobody presses OK
  };
  WhenModal<QMessageBox>(signalOnce);
  const int rc = RunTorvan(services);
  StopClosingOnTerminationSignals();
  SetAppServices(nullptr);
  EXPECT_EQ(boxes, 1);
  EXPECT_TRUE(TerminationRequested());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_TRUE(ApplicationEnded());
  EXPECT_EQ(AppOptions, nullptr);
  // A start ended by the signal reports a nonzero result.
  EXPECT_NE(rc, 0);  // it did not run
  EXPECT_FALSE(services.MainWindow() && services.MainWindow()->isVisible());
  // The shut-down saved the settings, the stored choice of the touch screen with them.
  IniFileName = dir.File("Torvan.ini");
  EXPECT_EQ(GetIniSetting("", "Options", "MarkerTransparency"), "77");
  EXPECT_EQ(GetIniSetting("", "Options", "Touchscreen"), "True");
  // Saved although the template did not contain it.
  EXPECT_EQ(GetIniSetting("", "Options", "PortAutoConnect"), "True");
}

TEST_F(Program, TheMainWindowAnswersTheScreenSizeEvents) {
  TorvanServices services(&hooks);
  SetAppServices(&services);
  SetCommandLine("");
  // Main starts the program without entering its loop, so the test can call the window directly.
  Main();
  frmMain* main = services.MainWindow();
  ASSERT_TRUE(main && main->Loaded());
  float w = 800, h = 600;
  // The window is resized by the set event, and the get event reads its size back into rw and rh.
  AppOptions->RaiseSetScreenSize(w, h);
  EXPECT_EQ(main->size(), QSize(800, 600));
  float rw = 0, rh = 0;
  AppOptions->RaiseGetScreenSize(rw, rh);
  EXPECT_EQ(rw, 800);
  EXPECT_EQ(rh, 600);
  // Diagnostic mode switched on later shows the debug box on the next update.
  EXPECT_TRUE(main->txtDebug->isHidden());
  AppOptions->DebugMode = true;
  AppOptions->Update();
  EXPECT_FALSE(main->txtDebug->isHidden());
  // Unloading the main window ends the application.
  main->Unload();
  EXPECT_TRUE(ApplicationEnded());
  EXPECT_FALSE(main->isVisible());
  SetAppServices(nullptr);
}

TEST_F(Program, FindsTheSimulatedInstrumentConnectsAndShowsItsProductText) {
  // The simulator on a pseudo-terminal, its port in a device tree that the scan is pointed at.
  VnaSimulator sim(loop);
  SimInstrument instrument(sim, loop);
  SimFileStore store(instrument, 300);
  SimCommandServer commands(instrument, loop);
  commands.UseFileStore(store);
  commands.Vna.firmware = {1, 8, 0, 1, 0};  // new enough: no advice box
  store.AddCalibrationFiles(commands.Vna.measurement);
  ASSERT_TRUE(sim.Open(2)) << sim.LastError();
  FakeSysfs tree;
  // A USB port with its descriptor strings; the product text checked below joins the last two with
  // a hyphen.
  tree.AddUsbPort("ttyACM0", {"ffff", "0021", "0102", "SIM-0001", "Dovex", "Zarit"});
  // Points the fake node at the simulator's pseudo-terminal, and the scoped roots aim the port
  // scan at this tree until the test ends.
  tree.LinkNode("ttyACM0", sim.PortPath());
  ScopedDeviceRoots roots(tree.Roots());

  TorvanServices services(&hooks);
  SetAppServices(&services);
  SetCommandLine("");
  Main();
  frmMain* main = services.MainWindow();
  ASSERT_TRUE(main && main->Loaded());
  ASSERT_TRUE(MainVNAControl);
  EXPECT_EQ(main->uctVNAControl1->VNAControl(), MainVNAControl) << "bound when the window loads";
  std::vector<int32_t> statuses;
  bool progressShown = false;
  // Records each status change and whether the progress bar was visible at that moment.
  auto sub = MainVNAControl->SystemStatusEvent.Subscribe([&](int32_t s) {
    statuses.push_back(s);
    progressShown = progressShown || main->uctVNAControl1->pgbProgress->isVisibleTo(main->uctVNAControl1);
  });
  QElapsedTimer clock;
  clock.start();
  // Pumps events for up to 30 s, at most 20 ms per call, until the instrument reaches status 4.
  while (MainVNAControl->SystemStatus() != 4 && clock.elapsed() < 30000)
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  ASSERT_EQ(MainVNAControl->SystemStatus(), 4);
  // Each status is reported exactly once and in this order.
  EXPECT_EQ(statuses, (std::vector<int32_t>{1, 2, 3, 4}));
  EXPECT_TRUE(progressShown) << "the load's progress shows while it runs";
  EXPECT_FALSE(main->uctVNAControl1->pgbProgress->isVisibleTo(main->uctVNAControl1));
  EXPECT_EQ(main->uctVNAControl1->txtProductInfo->text(), "Dovex-Zarit");
  EXPECT_EQ(main->lblSystemStatus->text(), "Idle");
  // Stops the callback, which uses main, before the window unloads.
  sub.Reset();
  main->Unload();
  EXPECT_EQ(main->uctVNAControl1->VNAControl(), nullptr) << "released when it unloads";
  SetAppServices(nullptr);
  sim.Close();
}

TEST(StandIns, KeyboardServerWithoutABus) {
  ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/torvan-test-bus", 1);
  QtTestApp();
  // With the bus unreachable, no keyboard client is created.
  EXPECT_EQ(CreateUkv(), nullptr);
}

TEST(StandIns, DrawingTokenAndPlatform) {
  QtTestApp();
  EXPECT_NE(cGDIpToken().Token(), 0);
  const char* offscreen[] = {"Torvan", "-platform", "offscreen"};
  // PlatformAvailable takes argc/argv as the program receives them; the offscreen platform exists,
  // an unknown name does not.
  EXPECT_TRUE(cGDIpToken::PlatformAvailable(3, offscreen));
  const char* missing[] = {"Torvan", "-platform", "nosuchplatform"};
  EXPECT_FALSE(cGDIpToken::PlatformAvailable(3, missing));
}

TEST(LinkStack, StartsWithoutConnectingAndShutsDownThroughTheTransport) {
  QtTestApp();
  QtEventLoop loop;
  SetEventLoop(&loop);
  // Releases any link an earlier test left; disconnecting with no link does nothing.
  ReleaseVnaLink();
  DisconnectVnaLink();  // none: nothing to do
  InitVnaLink();
  ASSERT_NE(MainTransport, nullptr);
  EXPECT_FALSE(MainTransport->Connected());
  int down = 0;
  auto sub = MainTransport->TransportDisconnect.Subscribe([&] { ++down; });
  // Disconnecting a transport that never connected still raises its event exactly once.
  DisconnectVnaLink();
  EXPECT_EQ(down, 1);
  sub.Reset();
  ReleaseVnaLink();
  // Releasing the link clears the global transport.
  EXPECT_EQ(MainTransport, nullptr);
  SetEventLoop(nullptr);
}

}  // namespace
