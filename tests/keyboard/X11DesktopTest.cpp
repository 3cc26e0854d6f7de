#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <unistd.h>

#include <QApplication>
#include <QCursor>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include "keyboard/HelperPad.h"
#include "keyboard/modKibrun.h"
#include "keyboard/ui/X11Desktop.h"
#include "keyboard/ui/frmAlphaKeyboard.h"
#include "keyboard/ui/frmHelper.h"
#include "platform/qt/QtEventLoop.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"

using namespace Kibrun;

namespace {

constexpr char kXvfb[] = "/usr/bin/Xvfb";

// A virtual X server for this process, and the one QApplication on it.
struct XServer {
  std::unique_ptr<ChildProcess> server;
  std::string display;
  std::string why;  // why there is none
};

XServer& Server() {
  // Ends with the process, and takes the server with it (which also ends by itself once its last
  // client has gone, should this process not end normally).
  static XServer x;
  static const bool started = [] {
    XServer* s = &x;
    if (access(kXvfb, X_OK) != 0) {
      s->why = "Xvfb is not installed (scripts/setup installs it)";
      return false;
    }
    // The server writes its display number once it accepts clients.
    s->server = std::make_unique<ChildProcess>(std::vector<std::string>{
        kXvfb, "-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-terminate"});
    std::string line = s->server->Read(true, 20000);
    if (auto nl = line.find('\n'); nl != std::string::npos) line.resize(nl);
    if (line.empty()) {
      s->why = "Xvfb did not start";
      return false;
    }
    s->display = ":" + line;
    ::setenv("DISPLAY", s->display.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    static int argc = 1;
    static char name[] = "torvan-x11-test";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
    return true;
  }();
  (void)started;
  return x;
}

struct X11Test : ::testing::Test {
  void SetUp() override {
    XServer& x = Server();
    if (x.display.empty()) GTEST_SKIP() << x.why;
    desktop = CreateX11Desktop(x.display);
    if (!desktop) GTEST_SKIP() << "the X server offers no XTest";
    IniFile = dir.File("Kibrun.ini");
    SetEventLoop(&loop);
  }
  void TearDown() override {
    SetEventLoop(nullptr);
    IniFile.clear();
  }
  // Clicks a button through the X server, as a finger on the screen would.
  void Touch(QPushButton* key) {
    const QPoint at = key->mapToGlobal(key->rect().center());
    const WindowHandle top = key->window()->winId();
    WindowRect r;
    ASSERT_TRUE(desktop->GetWindowRect(top, r));
    QSignalSpy clicked(key, &QPushButton::clicked);
    desktop->PostMouse(top, {{WM_LBUTTONDOWN, MK_LBUTTON, MakeLong(at.y() - r.Top, at.x() - r.Left)},
                             {WM_LBUTTONUP, MK_LBUTTON, MakeLong(at.y() - r.Top, at.x() - r.Left)}});
    ASSERT_TRUE(clicked.wait(10000)) << key->text().toStdString();
  }
  // Runs the loop until pred holds; false when a long guard ended the wait.
  static bool Until(const std::function<bool()>& pred) { return QTest::qWaitFor(pred, 10000); }

  std::unique_ptr<IDesktop> desktop;
  TempDir dir;
  QtEventLoop loop;
};

}  // namespace

TEST_F(X11Test, FreeTypingTypesIntoAnotherWindowThatKeepsTheFocus) {
  QWidget editor;
  editor.setWindowTitle("Editor");
  auto* edit = new QLineEdit(&editor);
  edit->setGeometry(10, 10, 280, 30);
  editor.setGeometry(50, 50, 300, 50);
  editor.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
  editor.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
  edit->setFocus();

  frmAlphaKeyboard kb(*desktop);
  kb.move(20, 300);
  kb.ShowNoActivate();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&kb));
  ASSERT_TRUE(desktop->CanSend());

  constexpr int kA = 26, k1 = 1, k9 = 9;
  Touch(kb.cmdChar[kA]);
  Touch(kb.chkLShift);
  Touch(kb.cmdChar[kA]);
  Touch(kb.chkLShift);
  Touch(kb.cmdAlpha[k1]);
  Touch(kb.chkRShift);
  Touch(kb.cmdAlpha[k9]);
  EXPECT_TRUE(Until([&] { return edit->text() == "aA!("; })) << edit->text().toStdString();
  EXPECT_EQ(edit->text(), "aA!(");
  // The keyboard never took the focus.
  EXPECT_EQ(QApplication::activeWindow(), &editor);
  EXPECT_TRUE(edit->hasFocus());
  EXPECT_EQ(desktop->ForegroundWindow(), editor.winId());
  EXPECT_FALSE(kb.Keys().Shift()) << "the latch went with the character";
  kb.Unload();
}

TEST_F(X11Test, PadClickPressesAnotherWindowsButtonOnceAndPutsThePointerBack) {
  QWidget other;
  other.setWindowTitle("Other");
  auto* button = new QPushButton("Press me", &other);
  button->setGeometry(40, 30, 120, 40);
  other.setGeometry(300, 200, 240, 120);
  other.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  int presses = 0;
  QObject::connect(button, &QPushButton::clicked, [&] { ++presses; });

  frmHelper pad(*desktop);
  pad.move(900, 100);
  pad.ShowNoActivate();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&pad));

  const QPoint over = button->mapToGlobal(QPoint(20, 15));
  QCursor::setPos(over);
  ASSERT_TRUE(Until([&] {
    int32_t x = 0, y = 0;
    return desktop->CursorPos(x, y) && x == over.x() && y == over.y();
  }));
  pad.Pad().TrackPointer();
  EXPECT_EQ(pad.Pad().LastX, over.x());
  EXPECT_EQ(pad.Pad().FindTargetWindow(over.x(), over.y()), other.winId());

  // The pointer goes onto the pad to touch it; the last point stays on the button.
  QCursor::setPos(pad.mapToGlobal(QPoint(5, 5)));
  ASSERT_TRUE(Until([&] {
    int32_t x = 0, y = 0;
    return desktop->CursorPos(x, y) && x != over.x();
  }));
  pad.Pad().TrackPointer();
  EXPECT_EQ(pad.Pad().LastX, over.x());
  pad.cmdClick->click();
  EXPECT_TRUE(Until([&] { return presses >= 1; }));
  QCoreApplication::processEvents();
  EXPECT_EQ(presses, 1);
  int32_t x = 0, y = 0;
  ASSERT_TRUE(desktop->CursorPos(x, y));
  EXPECT_EQ(QPoint(x, y), pad.mapToGlobal(QPoint(5, 5))) << "the pointer is back where it was";
  EXPECT_EQ(QApplication::activeWindow(), &other);
  pad.Unload();
}

TEST_F(X11Test, WindowTreeAndCharactersWithoutAKey) {
  QWidget top;
  top.setGeometry(100, 600, 200, 100);
  auto* native = new QWidget(&top);
  native->setGeometry(10, 20, 50, 40);
  native->winId();  // a window of its own on the server
  top.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&top));
  WindowRect r;
  ASSERT_TRUE(desktop->GetWindowRect(native->winId(), r));
  EXPECT_EQ(r.Left, 110);
  EXPECT_EQ(r.Top, 620);
  EXPECT_EQ(r.Right, 160);
  EXPECT_EQ(r.Bottom, 660);
  const auto children = desktop->ChildWindows(top.winId());
  EXPECT_NE(std::find(children.begin(), children.end(), native->winId()), children.end());
  EXPECT_TRUE(desktop->IsVisible(native->winId()));
  EXPECT_TRUE(desktop->IsEnabled(native->winId())) << "X11 has no disabled windows";
  EXPECT_FALSE(desktop->GetWindowRect(0x7FFFFFF, r)) << "no such window";

  testing::internal::CaptureStderr();
  desktop->SendKeys("\xE2\x82\xAC", true);  // the euro sign has no key in the server's map
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("skipped"), std::string::npos) << log;
}
