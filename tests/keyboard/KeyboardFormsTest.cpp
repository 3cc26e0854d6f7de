/*
 * Exercises the Qt forms of the keyboard package against a FakeDesktop: frmAlphaKeyboard in free
 * typing and in entry, frmHelper, and clsUkv through UkvWindows. Each test gets a fake-clock loop
 * installed by ScopedEventLoop and an ini file in a temporary directory, so saved window places
 * stay within the test. Closed windows are deleted through Qt's deferred deletion, which the tests
 * flush before checking that a window is gone.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "FakeDesktop.h"
#include "foundation/modSettings.h"
#include "foundation/ui/QtFormKit.h"
#include "keyboard/clsUkv.h"
#include "keyboard/modKibrun.h"
#include "keyboard/ui/UkvWindows.h"
#include "keyboard/ui/frmAlphaKeyboard.h"
#include "keyboard/ui/frmHelper.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempDir.h"
#include "widgets/ui/uctLed.h"

using namespace Kibrun;

namespace {

constexpr int kA = 26, k1 = 1, k9 = 9, k7 = 7;

// Members are built in declaration order, so loop exists before scope takes it; IniFile points the
// settings module at the temporary file.
struct FormsTest : ::testing::Test {
  FormsTest() : scope(loop) {
    QtTestApp();
    IniFile = dir.File("Kibrun.ini");
  }
  // Runs before the members are destroyed, so windows awaiting deferred deletion go while the loop
  // and directory still exist; clearing IniFile keeps later tests off the removed file.
  ~FormsTest() override {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    IniFile.clear();
  }
  TempDir dir;
  PlainEventLoop loop{PlainEventLoop::Clock::Fake};
  ScopedEventLoop scope;
  FakeDesktop desktop;
};

// Converts twips, the unit the forms are sized and placed in, to pixels for the widget's screen.
int Px(double twips, const QWidget* w) { return TwipsToPx(twips, w); }

}  // namespace

TEST_F(FormsTest, FreeTypingFloatsWithoutFocusAndSendsTheKeys) {
  frmAlphaKeyboard kb(desktop);
  kb.ShowNoActivate();
  EXPECT_TRUE(kb.Loaded());
  EXPECT_FALSE(kb.EntryMode());
  EXPECT_TRUE(kb.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
  EXPECT_TRUE(kb.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_EQ(kb.windowFlags() & Qt::WindowType_Mask, Qt::Tool);
  EXPECT_TRUE(kb.testAttribute(Qt::WA_ShowWithoutActivating));
  EXPECT_EQ(kb.windowTitle(), "Keyboard");
  // Free typing: keys of the window itself, no prompt line.
  EXPECT_FALSE(kb.fraPrompt->isVisibleTo(&kb));
  EXPECT_TRUE(kb.cmdClose->isVisibleTo(&kb));
  EXPECT_FALSE(kb.cmdOk->isVisibleTo(&kb));
  // Min takes OK's place and Close takes Cancel's.
  EXPECT_EQ(kb.cmdMin->pos(), kb.cmdOk->pos());
  EXPECT_EQ(kb.cmdClose->pos(), kb.cmdCancel->pos());
  EXPECT_EQ(kb.height(), Px(2715 + 120, &kb));
  EXPECT_EQ(kb.width(), Px(11880, &kb));
  EXPECT_EQ(kb.fraKeys->y(), Px(60, &kb));

  kb.chkLShift->click();
  EXPECT_EQ(kb.cmdChar[kA]->text(), "A");
  // A single & on a Qt button face is written as &&.
  EXPECT_EQ(kb.cmdAlpha[k7]->text(), "&&") << "one ampersand on the face";
  EXPECT_TRUE(kb.chkRShift->isChecked()) << "both Shift keys go together";
  EXPECT_TRUE(kb.uctShiftState->LedOn());
  kb.cmdChar[kA]->click();
  EXPECT_EQ(kb.cmdChar[kA]->text(), "a");
  EXPECT_FALSE(kb.chkLShift->isChecked());
  EXPECT_FALSE(kb.uctShiftState->LedOn());
  kb.chkRShift->click();
  kb.cmdAlpha[k9]->click();
  kb.chkControl->click();
  kb.chkAlt->click();
  kb.cmdLeft->click();
  EXPECT_TRUE(kb.chkControl->isChecked());
  EXPECT_TRUE(kb.uctAltState->LedOn());
  kb.chkControl->click();
  kb.chkAlt->click();
  kb.cmdSelectAll->click();
  kb.chkCapsLock->click();
  EXPECT_TRUE(kb.uctCapsLock->LedOn());
  EXPECT_EQ(kb.cmdAlpha[k1]->text().simplified(), "! 1") << "Caps Lock leaves the symbols";
  kb.cmdChar[kA]->click();
  kb.cmdSpace->click();
  // Control and Alt presses send without wait, and the Caps Lock capital has no + prefix.
  EXPECT_EQ(desktop.sent,
            (std::vector<std::string>{"+A wait", "+{(} wait", "^%{LEFT}", "{HOME}+{END}", "A wait", "  wait"}));
  EXPECT_TRUE(kb.chkCapsLock->isChecked());
}

TEST_F(FormsTest, EntryEditsItsTextBoxAndAnswersOnce) {
  frmAlphaKeyboard kb(desktop);
  std::vector<std::string> answers;
  kb.GetString("Name", "abc", [&](const std::string& t) { answers.push_back("done " + t); },
               [&](const Error& e) { answers.push_back("failed " + e.Description); });
  EXPECT_TRUE(kb.EntryMode());
  EXPECT_EQ(kb.windowTitle(), "Name");
  EXPECT_FALSE(kb.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus)) << "a normal, activating window";
  EXPECT_TRUE(kb.isModal());
  EXPECT_TRUE(kb.fraPrompt->isVisibleTo(&kb));
  EXPECT_TRUE(kb.cmdOk->isVisibleTo(&kb));
  EXPECT_FALSE(kb.cmdClose->isVisibleTo(&kb));
  EXPECT_EQ(kb.height(), Px(735 + 2715 + 180, &kb));
  EXPECT_EQ(kb.fraKeys->y(), Px(60 + 735 + 60, &kb));
  EXPECT_EQ(kb.txtValue->selectedText(), "abc");

  // 'a' replaces the selected abc, Shift 9 adds '(', two Backs empty the box, and the third Back
  // and Left have nothing to act on.
  kb.cmdChar[kA]->click();  // replaces the whole selection
  kb.chkLShift->click();
  kb.cmdAlpha[k9]->click();
  kb.cmdBack->click();
  kb.cmdBack->click();
  kb.cmdBack->click();  // caret at 0: nothing
  kb.cmdLeft->click();
  EXPECT_EQ(kb.txtValue->text(), "");
  kb.chkLShift->click();
  kb.cmdAlpha[k1]->click();
  kb.cmdChar[kA]->click();
  // Shift was released after the '!', so the letter stays lower case.
  EXPECT_EQ(kb.txtValue->text(), "!a");
  EXPECT_TRUE(desktop.sent.empty());
  kb.cmdEnter->click();
  EXPECT_EQ(answers, (std::vector<std::string>{"done !a"}));
  EXPECT_FALSE(kb.Loaded()) << "an accepted entry closes its window";
}

TEST_F(FormsTest, EscapeAndClosingCancelTheEntry) {
  // Three ways to end the entry: the Escape button, the Escape key in the text box, and closing
  // the window.
  for (int how = 0; how < 3; ++how) {
    frmAlphaKeyboard kb(desktop);
    std::vector<Error> errors;
    kb.GetString("Cap", "x", [&](const std::string&) { ADD_FAILURE() << how; },
                 [&](const Error& e) { errors.push_back(e); });
    if (how == 0) kb.cmdEscape->click();
    if (how == 1) QTest::keyClick(kb.txtValue, Qt::Key_Escape);
    if (how == 2) kb.close();
    ASSERT_EQ(errors.size(), 1u) << how;
    EXPECT_EQ(static_cast<uint32_t>(errors[0].Number), 0x80040457u);
    EXPECT_EQ(errors[0].Source, "frmAlpaKeyboard");
    EXPECT_EQ(errors[0].Description, "Canceled");
    EXPECT_FALSE(kb.EntryMode());
    // Unloading after the cancel must not call the failure callback again.
    kb.Unload();
    EXPECT_EQ(errors.size(), 1u) << "answered once";
  }
}

TEST_F(FormsTest, UnloadSavesThePlaceAndTheNextWindowComesBackThere) {
  bool loadedAtUnload = true;
  {
    frmAlphaKeyboard kb(desktop);
    kb.ShowNoActivate();
    kb.move(Px(1500, &kb), Px(3000, &kb));
    auto sub = kb.UnloadEvent.Subscribe([&] { loadedAtUnload = kb.Loaded(); });
    kb.cmdClose->click();
    EXPECT_FALSE(kb.isVisible());
  }
  EXPECT_FALSE(loadedAtUnload) << "Loaded is cleared before the event";
  // The place is saved in twips under the form's name and restored by the next window.
  EXPECT_EQ(GetIniSetting(kTitle, "frmAlphaKeyboard", "Left", "", IniFile), "1500");
  EXPECT_EQ(GetIniSetting(kTitle, "frmAlphaKeyboard", "Top", "", IniFile), "3000");
  frmAlphaKeyboard next(desktop);
  next.ShowNoActivate();
  EXPECT_EQ(next.pos(), QPoint(Px(1500, &next), Px(3000, &next)));
}

TEST_F(FormsTest, HelperPadSizesAndKeys) {
  frmHelper pad(desktop);
  pad.ShowNoActivate();
  EXPECT_TRUE(pad.Loaded());
  EXPECT_EQ(pad.windowTitle(), "Input");
  EXPECT_TRUE(pad.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
  EXPECT_EQ(pad.size(), QSize(Px(855, &pad), Px(1335, &pad)));
  pad.chkMore->click();
  EXPECT_TRUE(pad.Pad().ShowMore());
  EXPECT_EQ(pad.size(), QSize(Px(3735, &pad), Px(3135, &pad)));
  pad.chkMore->click();
  EXPECT_EQ(pad.size(), QSize(Px(855, &pad), Px(1335, &pad)));
  EXPECT_EQ(pad.cmdUp->text(), "/\\");

  // The pointer over a window of the fake desktop, then Test: a right click there 3 s later.
  desktop.Add(5, 0, 2000, 2000, 100, 100);
  desktop.foreground = 5;
  desktop.pointerX = 2010;
  desktop.pointerY = 2020;
  // One 100 ms step is enough to retitle the pad with the handle and the offset (2010, 2020) less
  // (2000, 2000).
  loop.Advance(100);
  EXPECT_EQ(pad.windowTitle(), "5: 10-20");
  pad.chkTest->click();
  EXPECT_TRUE(pad.chkTest->isChecked());
  loop.Advance(3000);
  // After 3000 ms the Test run right-clicks once and clears its own check box.
  EXPECT_FALSE(pad.chkTest->isChecked());
  ASSERT_EQ(desktop.posted.size(), 1u);
  EXPECT_EQ(desktop.posted[0].messages.front().Message, WM_RBUTTONDOWN);
  pad.cmdClick->click();
  pad.cmdDblClick->click();
  ASSERT_EQ(desktop.posted.size(), 3u);
  EXPECT_EQ(desktop.posted[2].messages.size(), 4u);
  pad.cmdTab->click();  // inert
  EXPECT_EQ(desktop.posted.size(), 3u);

  pad.chkMore->click();
  pad.Unload();
  EXPECT_FALSE(pad.Loaded());
  EXPECT_FALSE(pad.chkMore->isChecked());
  // Unloading also resets More and saves WindowState as 0.
  EXPECT_EQ(GetIniSetting(kTitle, "frmHelper", "WindowState", "", IniFile), "0");
}

// The server class over the real windows: each state a fresh window, released by the event loop.
TEST_F(FormsTest, ServerObjectWithTheProgramsWindows) {
  UkvWindows windows(desktop);
  int closed = 0;
  windows.WindowClosed = [&] { ++closed; };
  clsUkv ukv(windows);
  std::vector<int32_t> events;
  auto sub = ukv.ScreenStateEvent.Subscribe([&](int32_t s) { events.push_back(s); });
  ukv.SetScreenState(SS_Alpha);
  EXPECT_TRUE(windows.AnyOpen());
  auto* kb = qobject_cast<frmAlphaKeyboard*>(QApplication::topLevelWidgets().value(0));
  QPointer<QWidget> first;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (qobject_cast<frmAlphaKeyboard*>(w) && w->isVisible()) first = w;
  ASSERT_TRUE(first);
  (void)kb;
  // Alpha to helper: the keyboard closes (0), the pad opens (1).
  ukv.SetScreenState(SS_Helper);
  EXPECT_EQ(events, (std::vector<int32_t>{3, 0, 1}));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(first.isNull()) << "the closed keyboard is gone";
  // The user closes the pad: back to none.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (qobject_cast<frmHelper*>(w) && w->isVisible()) w->close();
  // The user's close ends the state: one more 0 event, SS_None, nothing open, and WindowClosed
  // counted for both windows.
  EXPECT_EQ(events, (std::vector<int32_t>{3, 0, 1, 0}));
  EXPECT_EQ(ukv.ScreenState(), SS_None);
  EXPECT_FALSE(windows.AnyOpen());
  EXPECT_EQ(closed, 2);

  // Two entries: each on a fresh keyboard with its text box.
  for (const char* val : {"one", "two"}) {
    std::string got;
    // No failure callback is given; the OK click passes the text back through the first one.
    ukv.GetString("Cap", val, [&](const std::string& t) { got = t; }, nullptr);
    frmAlphaKeyboard* entry = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* k = qobject_cast<frmAlphaKeyboard*>(w); k && k->isVisible()) entry = k;
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->txtValue->isVisibleTo(entry));
    EXPECT_EQ(entry->txtValue->text().toStdString(), val);
    entry->cmdOk->click();
    EXPECT_EQ(got, val);
    // Deletes the closed keyboard before the next entry opens.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  EXPECT_FALSE(windows.AnyOpen());
}
