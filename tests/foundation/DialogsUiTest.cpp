/*
 * Drives the modal dialogs end to end in a Qt test application: message box, alpha keyboard,
 * numeric keypad, input box, text viewer and file dialog. Each modal call blocks in its own event
 * loop, so every test first queues its interaction with Then. The queued code runs once that loop
 * starts, copies widget state into captured locals and ends the dialog with a click, key or close.
 * The assertions on those locals come only after the modal call has returned. The settings file
 * lives in a fresh temporary folder per test, and FakeHooks counts the beeps and busy-cursor
 * changes the dialogs make.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "foundation/modFileDialog.h"
#include "foundation/modMain.h"
#include "foundation/modSettings.h"
#include "foundation/ui/QtCommonDialog.h"
#include "foundation/ui/QtFormKit.h"
#include "foundation/ui/frmAlphaKeyboard.h"
#include "foundation/ui/frmMsgBox.h"
#include "foundation/ui/frmMyInputBox.h"
#include "foundation/ui/frmNumericKeyboard.h"
#include "foundation/ui/frmViewText.h"
#include "platform/Error.h"
#include "tests/support/FakeHooks.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempDir.h"
#include "widgets/ui/uctLed.h"

namespace {

// Fixture shared by all dialog tests; its members live for one test, so each test starts with an
// empty folder and zeroed hook counters.
class Dialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    // Called before any widget of the test is built.
    QtTestApp();
    // GetIniSetting later reads the positions and sizes that dialogs store on unload from this
    // file.
    IniFileName = dir.File("Torvan.ini");
  }
  // Cleared so a later test does not read or write settings in a folder that no longer exists.
  void TearDown() override { IniFileName.clear(); }

  // Runs fn once the event loop of the call that follows runs.
  static void Then(std::function<void()> fn) { QTimer::singleShot(0, qApp, std::move(fn)); }
  // Closes a window as its title bar's close button does.
  static void CloseFromTitleBar(QWidget* w) { w->close(); }

  // The error a cancelled entry dialog raised, or none.
  template <class Call>
  static std::optional<Error> Raised(Call call) {
    // Only Error is caught; any other exception still propagates and fails the test.
    try {
      call();
    } catch (const Error& e) {
      // Returns a copy, so Number, Source and Description stay readable after the catch.
      return e;
    }
    return std::nullopt;
  }

  TempDir dir;
  FakeHooks hooks;
};

// Box and button code are taken from each row. The row's action is queued, and the answer DoMsgBox
// returns is compared with the row's answer.
TEST_F(Dialogs, MessageBoxAnswersByKeyClickAndClose) {
  frmMsgBox box;
  struct Case {
    int32_t buttons;
    std::function<void(frmMsgBox&)> act;
    int32_t answer;
  };
  // Builds an action that sends one key press to the box itself rather than to a button.
  auto key = [](Qt::Key k) { return [k](frmMsgBox& b) { QTest::keyClick(&b, k); }; };
  // Escape on an OK-only box still answers OK, and a title-bar close answers Cancel or No
  // depending on the buttons. Code 7 with its first button clicked answers 0.
  const Case cases[] = {
      {MsgBox::OKOnly, key(Qt::Key_Return), MsgBox::ResultOK},
      {MsgBox::OKOnly, key(Qt::Key_Escape), MsgBox::ResultOK},
      {MsgBox::YesNoCancel, key(Qt::Key_Escape), MsgBox::ResultCancel},
      {MsgBox::YesNoCancel, key(Qt::Key_Return), MsgBox::ResultYes},
      {MsgBox::YesNoCancel, [](frmMsgBox& b) { CloseFromTitleBar(&b); }, MsgBox::ResultCancel},
      {MsgBox::YesNo, [](frmMsgBox& b) { CloseFromTitleBar(&b); }, MsgBox::ResultNo},
      {MsgBox::AbortRetryIgnore, [](frmMsgBox& b) { b.cmdButton[1]->click(); }, MsgBox::ResultRetry},
      {7, [](frmMsgBox& b) { b.cmdButton[0]->click(); }, 0},
  };
  for (const Case& c : cases) {
    // Capturing c by reference is sound because the timer fires inside DoMsgBox, while the loop
    // iteration is still running.
    Then([&] { c.act(box); });
    // Streaming the button code names the failing row in the test output.
    EXPECT_EQ(box.DoMsgBox(nullptr, "Question?", c.buttons), c.answer) << c.buttons;
    // The same box is reused for every row, so each call must leave it unloaded and hidden for the
    // next one to start clean.
    EXPECT_FALSE(box.Loaded());
    EXPECT_FALSE(box.isVisible());
  }
}

TEST_F(Dialogs, MessageBoxShowsCaptionsIconAndTitle) {
  QWidget owner;
  owner.setObjectName("frmOwner");
  // The owner is shown so the box opens over a visible parent window.
  owner.show();
  frmMsgBox box;
  QStringList captions;
  QString title, message;
  bool icon = false, loaded = false, nested = true;
  // Only the buttons that are visible are read, so the captions list shows exactly the buttons the
  // style asked for.
  Then([&] {
    for (QPushButton* b : box.cmdButton)
      if (b->isVisible()) captions << b->text();
    title = box.windowTitle();
    message = box.lblMessage->text();
    icon = !box.picIcon->pixmap().isNull();
    loaded = IsLoadedForm(&box);
    nested = box.DoMsgBox(&owner, "again", MsgBox::OKOnly) == 0;  // calls do not nest
    box.cmdButton[0]->click();
  });
  // The CR LF in the message must reach the label as a single newline. YesNo with Question must
  // give two captioned buttons and an icon.
  EXPECT_EQ(box.DoMsgBox(&owner, "Line 1\r\nLine 2", MsgBox::YesNo | MsgBox::Question), MsgBox::ResultYes);
  // The doubled captions carry a leading ampersand, which Qt uses to mark a keyboard accelerator.
  EXPECT_EQ(captions, QStringList({"&Yes", "&No"}));
  EXPECT_EQ(title, kAppTitle);
  EXPECT_EQ(message, "Line 1\nLine 2");
  EXPECT_TRUE(icon);
  EXPECT_TRUE(loaded);
  EXPECT_TRUE(nested);
  // While the box was open it counted as a loaded form; after the answer it must not.
  EXPECT_FALSE(IsLoadedForm(&box));

  Then([&] {
    captions.clear();
    for (QPushButton* b : box.cmdButton)
      if (b->isVisible()) captions << b->text();
    icon = !box.picIcon->pixmap().isNull();
    title = box.windowTitle();
    box.cmdButton[0]->click();
  });
  // The fourth argument replaces the application title. With this button code the box shows a
  // single button captioned Button 0 and no icon, and clicking it returns 0.
  EXPECT_EQ(box.DoMsgBox(nullptr, "?", 9 + 80, "Own title"), 0);
  EXPECT_EQ(captions, QStringList({"Button 0"}));
  EXPECT_FALSE(icon);
  EXPECT_EQ(title, "Own title");
}

// The default text arrives fully selected, so the first key typed replaces it.
TEST_F(Dialogs, AlphaKeyboardTypesWithItsKeysAndTheHardwareKeyboard) {
  frmAlphaKeyboard keyboard;
  QString selected;
  bool frameShown = false, shiftLamp = false, shiftCaption = false, released = false;
  Then([&] {
    selected = keyboard.txtValue->selectedText();
    frameShown = keyboard.fraText->isVisible();
    keyboard.cmdChar[26]->click();  // a, replacing the selected text
    // Clicking the right shift also checks the left shift and lights the shift lamp; both keys
    // share one state.
    keyboard.chkRShift->click();
    shiftLamp = keyboard.uctShiftState->LedOn() && keyboard.chkLShift->isChecked();
    // While shifted, a symbol key shows only its shifted sign and letter keys show capitals. The
    // doubled ampersand is how a QPushButton displays one literal ampersand.
    shiftCaption = keyboard.cmdAlpha[7]->text() == "&&" && keyboard.cmdChar[27]->text() == "S";
    keyboard.cmdAlpha[7]->click();  // &
    // One symbol press releases shift, and the caption goes back to showing both signs.
    released = !keyboard.chkLShift->isChecked() && !keyboard.uctShiftState->LedOn() &&
               keyboard.cmdAlpha[7]->text() == "&&  7";
    // Trace: the text is a& with the caret at 2. Home moves to 0, Delete removes the a, and typing
    // Port at the caret gives Port&.
    keyboard.cmdHome->click();
    keyboard.cmdDelete->click();
    QTest::keyClicks(keyboard.txtValue, "Port");
    QTest::keyClick(keyboard.txtValue, Qt::Key_Return);
  });
  EXPECT_EQ(keyboard.GetString("Name of the trace", "old name"), "Port&");
  EXPECT_EQ(selected, "old name");
  EXPECT_TRUE(frameShown);
  EXPECT_TRUE(shiftLamp);
  EXPECT_TRUE(shiftCaption);
  EXPECT_TRUE(released);
  EXPECT_FALSE(keyboard.Loaded());
  // The window position is written to the settings file when the keyboard unloads after OK.
  EXPECT_NE(GetIniSetting("", "frmAlphaKeyboard", "Left", "none"), "none");
}

// A cancel raises instead of returning, and the form stays loaded but hidden. Toggle state such as
// Caps Lock therefore survives into the next call.
TEST_F(Dialogs, AlphaKeyboardCancelRaisesAndKeepsItsToggles) {
  frmAlphaKeyboard keyboard;
  Then([&] {
    keyboard.chkCapsLock->click();
    keyboard.cmdCancel->click();
  });
  std::optional<Error> e = Raised([&] { keyboard.GetString("Name", "x"); });
  ASSERT_TRUE(e);
  EXPECT_EQ(e->Number, ObjectErrorBase);
  EXPECT_EQ(e->Source, "frmAlphaKeyboard");
  EXPECT_EQ(e->Description, "Canceled");
  EXPECT_TRUE(keyboard.Loaded());
  EXPECT_FALSE(keyboard.isVisible());

  bool capsStill = false;
  Then([&] {
    // cmdChar[13] is the q key, and its capital caption shows Caps Lock is still applied when the
    // form opens again.
    capsStill = keyboard.chkCapsLock->isChecked() && keyboard.uctCapsLock->LedOn() && keyboard.cmdChar[13]->text() == "Q";
    // Escape in the text box cancels the same way as the Cancel button.
    QTest::keyClick(keyboard.txtValue, Qt::Key_Escape);
  });
  EXPECT_TRUE(Raised([&] { keyboard.GetString("Name", "x"); }));
  EXPECT_TRUE(capsStill);

  // A title-bar close cancels too, but it also unloads the form, so its toggles are gone.
  Then([&] { CloseFromTitleBar(&keyboard); });
  EXPECT_TRUE(Raised([&] { keyboard.GetString("Name", "x"); }));
  EXPECT_FALSE(keyboard.Loaded());
  Then([&] { keyboard.cmdOk->click(); });
  EXPECT_EQ(keyboard.GetString("Name", "y"), "y");  // loaded afresh
}

// With limits 0 to 10, the limit labels show, and the sign and decimal keys are disabled.
TEST_F(Dialogs, NumericKeyboardKeepsToItsLimits) {
  frmNumericKeyboard pad;
  bool limitsShown = false, signOff = false;
  QString minText, maxText;
  int beepsAtTwelve = 0;
  bool openAtTwelve = false;
  Then([&] {
    limitsShown = pad.lblMinValue->isVisible() && pad.lblLessThan->isVisible() && pad.lblMaxValue->isVisible() &&
                  pad.lblGreaterThan->isVisible();
    minText = pad.lblMinValue->text();
    maxText = pad.lblMaxValue->text();
    signOff = !pad.cmdKey[NumericKeys::SignKey]->isEnabled() && !pad.cmdKey[NumericKeys::DecimalKey]->isEnabled();
    pad.cmdKey[1]->click();  // replaces the selected 5
    pad.cmdKey[2]->click();
    // 12 is above the maximum, so OK beeps once and leaves the pad open with the text unchanged.
    pad.cmdOk->click();
    beepsAtTwelve = hooks.beeps;
    openAtTwelve = pad.isVisible() && pad.txtValue->text() == "12";
    pad.cmdErase->click();
    // cmdKey is indexed by size_t, hence the cast. Keys 0, 0, 7 type 007, which OK returns as 7.
    for (int k : {0, 0, 7}) pad.cmdKey[static_cast<size_t>(k)]->click();
    pad.cmdOk->click();
  });
  EXPECT_EQ(pad.GetLong("Points", "5", 0, 10), "7");
  EXPECT_TRUE(limitsShown);
  EXPECT_EQ(minText, "0");
  EXPECT_EQ(maxText, "10");
  EXPECT_TRUE(signOff);
  EXPECT_EQ(beepsAtTwelve, 1);
  EXPECT_TRUE(openAtTwelve);
  EXPECT_FALSE(pad.Loaded());

  bool noLimits = false;
  QString signed12;
  // Called without limits, the labels are hidden and the sign key is enabled.
  Then([&] {
    noLimits = !pad.lblMinValue->isVisible() && !pad.lblMaxValue->isVisible() &&
               pad.cmdKey[NumericKeys::SignKey]->isEnabled();
    // Trace: with the caret at 1 in 12, the sign key puts a minus in front and moves the caret to
    // 2. The text and caret read together as -122.
    pad.txtValue->setCursorPosition(1);
    pad.cmdKey[NumericKeys::SignKey]->click();
    signed12 = pad.txtValue->text() + QString::number(pad.txtValue->cursorPosition());
    pad.cmdCancel->click();
  });
  std::optional<Error> e = Raised([&] { pad.GetLong("Offset", "12"); });
  ASSERT_TRUE(e);
  EXPECT_EQ(e->Number, ObjectErrorBase);
  EXPECT_EQ(e->Source, "frmNumericKeyboard");
  EXPECT_EQ(e->Description, "Canceled");
  EXPECT_TRUE(noLimits);
  EXPECT_EQ(signed12, "-122");
  // As with the alpha keyboard, a cancel leaves the pad loaded.
  EXPECT_TRUE(pad.Loaded());
}

// GetText returns an empty string for OK on an emptied field and no value for a cancel, so callers
// can tell the two apart.
TEST_F(Dialogs, InputBoxTellsAnEmptyAnswerFromACancel) {
  frmMyInputBox box;
  QString prompt, value, title;
  Then([&] {
    prompt = box.lblPrompt->text();
    title = box.windowTitle();
    box.txtInput->clear();
    box.cmdOK->click();
  });
  std::optional<std::string> answer = box.GetText("Name of the session:", "Session 1");
  ASSERT_TRUE(answer);
  EXPECT_EQ(*answer, "");
  EXPECT_EQ(prompt, "Name of the session:");
  EXPECT_EQ(title, "Dovex VNA");
  // Unlike the keyboards, the input box stays loaded after OK.
  EXPECT_TRUE(box.Loaded());

  Then([&] {
    prompt = box.lblPrompt->text();
    value = box.txtInput->text();
    // Each call shows its new prompt and its own default, and Escape cancels.
    QTest::keyClick(box.txtInput, Qt::Key_Escape);
  });
  EXPECT_FALSE(box.GetText("Second:", "two"));
  EXPECT_EQ(prompt, "Second:");
  EXPECT_EQ(value, "two");

  Then([&] {
    QTest::keyClicks(box.txtInput, "3");
    QTest::keyClick(box.txtInput, Qt::Key_Return);
  });
  EXPECT_EQ(box.GetText("Third:", "x"), "3");  // typing replaces the selected default

  // A title-bar close counts as a cancel and unloads the box.
  Then([&] { CloseFromTitleBar(&box); });
  EXPECT_FALSE(box.GetText("Fourth:", "4"));
  EXPECT_FALSE(box.Loaded());
}

TEST_F(Dialogs, TextViewerShowsFileBytesAndKeepsItsPlace) {
  frmViewText viewer;
  // No bytes means nothing is shown: false is returned, the viewer stays unloaded and the title
  // keeps its bare form.
  EXPECT_FALSE(viewer.ShowData("empty.bin", {}));
  EXPECT_FALSE(viewer.Loaded());
  EXPECT_EQ(viewer.windowTitle(), "File");

  const std::string file = "line 1\r\nline 2\r\n";
  // The title gets the file name appended, and CR LF pairs are shown as single newlines.
  EXPECT_TRUE(viewer.ShowData("a.txt", std::vector<uint8_t>(file.begin(), file.end())));
  EXPECT_EQ(viewer.windowTitle(), "File: a.txt");
  EXPECT_EQ(viewer.txtText->toPlainText(), "line 1\nline 2\n");
  // The busy cursor set during loading must be back off when ShowData returns.
  EXPECT_FALSE(hooks.busyCursor);
  EXPECT_TRUE(viewer.Loaded());

  viewer.show();
  viewer.resize(600, 400);
  // Processing events lets the resize reach the layout code before the geometry is read.
  QApplication::processEvents();
  // The layout margin is 60 twips converted to pixels for this widget's screen.
  const int margin = TwipsToPx(60, &viewer);
  EXPECT_EQ(viewer.txtText->geometry().topLeft(), QPoint(margin, margin));
  EXPECT_EQ(viewer.txtText->width(), 600 - 2 * margin);
  // QRect::bottom() and right() are the last pixel inside, which is one less than the edge, hence
  // the minus 1.
  EXPECT_EQ(viewer.picControls->geometry().bottom(), 400 - margin - 1);
  EXPECT_EQ(viewer.cmdClose->geometry().right(), viewer.picControls->width() - margin - 1);

  viewer.cmdClose->click();
  EXPECT_FALSE(viewer.Loaded());
  EXPECT_FALSE(viewer.isVisible());
  // The width is saved on close in twips, not pixels.
  EXPECT_EQ(GetIniSetting("", "frmViewText", "Width"), std::to_string(static_cast<int>(PxToTwips(600, &viewer))));
}

TEST_F(Dialogs, FileDialogOpensSavesAndCancels) {
  dir.Write("a.txt", "a");
  dir.Write("b.txt", "b");
  QtCommonDialog dlg;
  QStringList filters;
  QString folder;
  // The handler receives the QFileDialog once it is shown modally. It records the filters and
  // start folder, then picks a file and accepts.
  WhenModal<QFileDialog>([&](QFileDialog* d) {
    filters = d->nameFilters();
    folder = d->directory().absolutePath();
    d->selectFile("b.txt");
    static_cast<QDialog*>(d)->accept();
  });
  // The initial file a.txt sets the start folder, and the filter list comes back as text files
  // plus all files.
  Collection<std::string> files = ShowFileDialog(dlg, nullptr, dir.File("a.txt"), "", "", 0, "", false, true);
  ASSERT_EQ(files.Count(), 1);
  // Collection is indexed from 1, and the result is the full path of the chosen file.
  EXPECT_EQ(files.Item(1), dir.File("b.txt"));
  EXPECT_EQ(filters, QStringList({"Text files (*.txt)", "All files (*)"}));
  EXPECT_EQ(folder, QString::fromStdString(dir.Path()));

  WhenModal<QFileDialog>([&](QFileDialog* d) {
    d->selectFile("\"a.txt\" \"b.txt\"");
    static_cast<QDialog*>(d)->accept();
  });
  // With the eighth argument true, a quoted list of two names comes back as two full paths in the
  // order given.
  files = ShowFileDialog(dlg, nullptr, dir.File("a.txt"), "", "", 0, "", true, true);
  ASSERT_EQ(files.Count(), 2);
  EXPECT_EQ(files.Item(1), dir.File("a.txt"));
  EXPECT_EQ(files.Item(2), dir.File("b.txt"));

  WhenModal<QFileDialog>([&](QFileDialog* d) {
    d->selectFile("new");
    static_cast<QDialog*>(d)->accept();
  });
  // A name typed without an extension gets .txt appended in this save call.
  files = ShowFileDialog(dlg, nullptr, dir.File("a.txt"), "Save as", "", 0, "", false, false);
  ASSERT_EQ(files.Count(), 1);
  EXPECT_EQ(files.Item(1), dir.File("new.txt"));

  WhenModal<QFileDialog>([&](QFileDialog* d) { d->reject(); });
  // A rejected dialog gives an empty collection rather than an error.
  EXPECT_EQ(ShowFileDialog(dlg, nullptr, "", "", "", 0, "", false, false).Count(), 0);
}

}  // namespace
