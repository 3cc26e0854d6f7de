/*
 * Drives the options dialog and the about box through real Qt widgets. Each dialog test calls
 * GetOptions, which shows frmOptions modally; a callback queued with WhenModal then types, clicks
 * and reads widgets while it is up, and records what it sees in a vector that is checked after the
 * dialog closes. The fixture points the settings file at a temporary folder, gives the options
 * known values, and counts UpdateEvent firings, so a test can tell when Apply or OK pushed the
 * options out. FakeHooks collects beeps and message boxes instead of showing them.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QColorDialog>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "control/modVNACom.h"
#include "control/ui/frmFirmware.h"
#include "foundation/clsOptions.h"
#include "foundation/clsVNAColorScheme.h"
#include "foundation/modFileDialog.h"
#include "foundation/modMain.h"
#include "foundation/modSettings.h"
#include "foundation/ui/QtColors.h"
#include "instrument/clsVNACommand.h"
#include "shell/ui/ShellWindows.h"
#include "shell/ui/frmAbout.h"
#include "shell/ui/frmMain.h"
#include "shell/ui/frmOptions.h"
#include "tests/support/FakeHooks.h"
#include "tests/support/FakeServices.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/ScopedOptions.h"
#include "tests/support/TempDir.h"

namespace {

// Browse's dialog: answers with a queued name (empty: cancelled).
class FakeFileDialog : public ICommonDialog {
 public:
  // Records the name the dialog opened with, then hands back the queued answer as FileName, so
  // each Browse click adds one entry to shown.
  void ShowOpen() override {
    shown.push_back(FileName);
    FileName = answer;
  }
  void ShowSave() override {}
  std::string answer;
  std::vector<std::string> shown;
};

// The dialog marks a field that holds no number by painting its base colour pure red; any other
// base colour counts as plain.
bool IsRed(const QLineEdit* box) { return box->palette().color(QPalette::Base) == QColor(255, 0, 0); }

// Colour boxes keep their colour as an integer in a dynamic "colour" property; a box without it
// reads as 0.
int32_t BoxColour(const QLabel* box) { return box->property("colour").toInt(); }

class OptionsDialog : public ::testing::Test {
 protected:
  // The settings file is saved and redirected before anything is stored, so the tab position and
  // other settings the dialog writes land in the temporary folder and TearDown can put the name
  // back. The report values differ from the screen values (90/110/30 against 100/100/35), so a
  // copy from one set to the other shows up in the results.
  void SetUp() override {
    QtTestApp();
    savedIni = IniFileName;
    IniFileName = dir.File("Torvan.ini");
    opt->MarkerFontSizePercent = 100;
    opt->GraphLineWidthPercent = 100;
    opt->MarkerTransparency = 35;
    opt->ReportMarkerFontSizePercent = 90;
    opt->ReportGraphLineWidthPercent = 110;
    opt->ReportMarkerTransparency = 30;
    opt->CustomScreenWidth = 1024;
    opt->CustomScreenHeight = 768;
    opt->ShowCenterSpan = true;
    opt->PortAutoConnect = true;
    // The subscription is kept in a member so it stays live for the whole test; updates counts
    // each push of the options.
    updateSub = opt->UpdateEvent.Subscribe([this] { ++updates; });
  }
  void TearDown() override { IniFileName = savedIni; }

  // Runs fn on the shown dialog, then GetOptions' result.
  bool Run(frmOptions& form, std::function<void(frmOptions*)> fn) {
    // GetOptions blocks in the modal loop, so fn must close the dialog or the test never returns.
    // Activating the window first lets key clicks reach the focused field.
    WhenModal<frmOptions>([fn](frmOptions* f) {
      f->activateWindow();
      QApplication::setActiveWindow(f);
      fn(f);
    });
    // GetOptions returns only after the dialog has closed; these tests expect true after OK and
    // false after Cancel, the close box, Escape, or a button that closes the dialog.
    return form.GetOptions(*opt);
  }
  // Selecting everything first makes the typed text replace the field instead of being added to
  // it.
  static void Type(QLineEdit* box, const QString& text) {
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, text);
  }

  TempDir dir;
  std::string savedIni;
  // Constructed before opt and the forms, so every beep and message box from the dialog goes to
  // it.
  FakeHooks hooks;
  ScopedOptions opt{false};
  int updates = 0;
  Event<>::Subscription updateSub;
};

// Enter applies at once on the screen tab: 20 is raised to the Enter minimum of 50 and 600 is
// lowered to 100, each stored and followed by one update (1, then 2). On the report tab Enter only
// rewrites the text, so the stored 90 and the count of 2 stay. A non-number turns red and beeps
// without an update, and one key press clears the red. The dialog stays open throughout, and
// Cancel keeps what Enter had already stored.
TEST_F(OptionsDialog, EnterClampsAndAppliesOnTheScreenTabOnly) {
  frmOptions form;
  std::vector<std::string> seen;
  const bool ok = Run(form, [&](frmOptions* f) {
    // 20 + Enter on the screen tab: the Enter bound 50, stored and applied, the dialog open.
    Type(f->txtMarkerFontSize, "20");
    QTest::keyClick(f->txtMarkerFontSize, Qt::Key_Return);
    seen.push_back(f->txtMarkerFontSize->text().toStdString());
    seen.push_back(std::to_string(opt->MarkerFontSizePercent) + " " + std::to_string(updates));
    // 600 in the transparency becomes 100, applied.
    Type(f->txtMarkerTransparency, "600");
    QTest::keyClick(f->txtMarkerTransparency, Qt::Key_Enter);
    seen.push_back(f->txtMarkerTransparency->text().toStdString());
    seen.push_back(std::to_string(opt->MarkerTransparency) + " " + std::to_string(updates));
    // Enter in a report field clamps but applies nothing.
    f->sstTab->setCurrentIndex(1);
    Type(f->txtReportMarkerFontSize, "20");
    QTest::keyClick(f->txtReportMarkerFontSize, Qt::Key_Return);
    seen.push_back(f->txtReportMarkerFontSize->text().toStdString());
    seen.push_back(std::to_string(opt->ReportMarkerFontSizePercent) + " " + std::to_string(updates));
    // No number: red, a beep, nothing applied; typing takes the mark away.
    f->sstTab->setCurrentIndex(0);
    Type(f->txtGraphLineWidth, "abc");
    QTest::keyClick(f->txtGraphLineWidth, Qt::Key_Return);
    seen.push_back(std::string(IsRed(f->txtGraphLineWidth) ? "red" : "plain") + " " + std::to_string(hooks.beeps) +
                   " " + std::to_string(updates));
    QTest::keyClick(f->txtGraphLineWidth, Qt::Key_Backspace);
    seen.push_back(IsRed(f->txtGraphLineWidth) ? "red" : "plain");
    seen.push_back(f->isVisible() ? "open" : "closed");
    f->cmdCancel->click();
  });
  EXPECT_FALSE(ok);
  // Pairs read as text after Enter, then "stored value, update count"; "red 1 2" means marked, one
  // beep, still two updates.
  const std::vector<std::string> expected = {"50", "50 1", "100", "100 2", "50", "90 2", "red 1 2", "plain", "open"};
  EXPECT_EQ(seen, expected);
  // Cancel after Apply keeps what Apply stored.
  EXPECT_EQ(opt->MarkerFontSizePercent, 50);
  EXPECT_EQ(opt->MarkerTransparency, 100);
  EXPECT_EQ(opt->ReportMarkerFontSizePercent, 90);
  EXPECT_EQ(updates, 2);
  EXPECT_FALSE(form.Loaded());
}

// Tabbing out of a field checks it against bounds other than Enter's and stores nothing. The font
// size keeps 20 and lets the focus go, 600 still becomes 100, "1.5x" keeps the focus with a red
// mark and one beep, and a line width of 30 is raised to 50. No update happens until OK, which
// stores all three values and applies them once.
TEST_F(OptionsDialog, LeavingAFieldHasItsOwnBoundsAndKeepsTheFocusOnNoNumber) {
  frmOptions form;
  std::vector<std::string> seen;
  const bool ok = Run(form, [&](frmOptions* f) {
    Type(f->txtMarkerFontSize, "20");
    QTest::keyClick(f->txtMarkerFontSize, Qt::Key_Tab);
    QApplication::processEvents();
    seen.push_back(f->txtMarkerFontSize->text().toStdString());
    seen.push_back(f->txtMarkerFontSize->hasFocus() ? "kept" : "left");
    Type(f->txtMarkerTransparency, "600");
    QTest::keyClick(f->txtMarkerTransparency, Qt::Key_Tab);
    QApplication::processEvents();
    seen.push_back(f->txtMarkerTransparency->text().toStdString());
    Type(f->txtGraphLineWidth, "1.5x");
    QTest::keyClick(f->txtGraphLineWidth, Qt::Key_Tab);
    QApplication::processEvents();
    seen.push_back(f->txtGraphLineWidth->hasFocus() ? "kept" : "left");
    seen.push_back(IsRed(f->txtGraphLineWidth) ? "red" : "plain");
    Type(f->txtGraphLineWidth, "30");
    QTest::keyClick(f->txtGraphLineWidth, Qt::Key_Tab);
    QApplication::processEvents();
    seen.push_back(f->txtGraphLineWidth->text().toStdString());
    seen.push_back(std::to_string(updates));
    f->cmdOk->click();
  });
  EXPECT_TRUE(ok);
  const std::vector<std::string> expected = {"20", "left", "100", "kept", "red", "50", "0"};
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(hooks.beeps, 1);
  // OK stores 20 (the leaving bound is 0) and applies once.
  EXPECT_EQ(opt->MarkerFontSizePercent, 20);
  EXPECT_EQ(opt->MarkerTransparency, 100);
  EXPECT_EQ(opt->GraphLineWidthPercent, 50);
  EXPECT_EQ(updates, 1);
}

// Both ways of closing without OK are run, on a new form each time. None of the edits reach the
// options, the scheme stays at 2, no update fires, and the form ends unloaded.
TEST_F(OptionsDialog, CancelAndTheCloseBoxLeaveTheOptionsUntouched) {
  for (bool closeBox : {false, true}) {
    SCOPED_TRACE(closeBox ? "close box" : "Cancel");
    frmOptions form;
    const bool ok = Run(form, [&](frmOptions* f) {
      f->chkShowCenterSpan->setChecked(false);
      f->chkAutoConnect->setChecked(false);
      f->txtMarkerFontSize->setText("300");
      f->cmbColorScheme->setCurrentIndex(3);
      f->txtGraphLogoFile->setText("/tmp/other.png");
      if (closeBox) f->close();
      else QTest::keyClick(f, Qt::Key_Escape);
    });
    EXPECT_FALSE(ok);
    EXPECT_TRUE(opt->ShowCenterSpan);
    EXPECT_TRUE(opt->PortAutoConnect);
    EXPECT_EQ(opt->MarkerFontSizePercent, 100);
    EXPECT_EQ(opt->ColorScheme(), 2);
    EXPECT_EQ(opt->GraphLogoFile, "");
    EXPECT_EQ(updates, 0);
    EXPECT_FALSE(form.Loaded());
  }
}

// OK with "lots" in a report field shows one box naming the handler and the field, keeps the
// dialog open and stores nothing, not even the valid checkbox. After the field gets 40, Copy from
// Screen replaces the report font, width and transparency with the screen's 120, 140 and 35, so 35
// rather than 40 is stored and the second OK applies once.
TEST_F(OptionsDialog, OkWithAFieldThatIsNoNumberIsReportedAndStoresNothing) {
  frmOptions form;
  std::vector<std::string> seen;
  const bool ok = Run(form, [&](frmOptions* f) {
    f->chkShowCenterSpan->setChecked(false);
    f->txtMarkerFontSize->setText("120");
    f->txtReportMarkerTransparency->setText("lots");
    f->cmdOk->click();
    seen.push_back(f->isVisible() ? "open" : "closed");
    seen.push_back(opt->ShowCenterSpan ? "unchanged" : "stored");
    f->txtReportMarkerTransparency->setText("40");
    // "Copy from Screen" takes the three screen numbers.
    f->txtGraphLineWidth->setText("140");
    f->cmdCopyFromScreen->click();
    f->cmdOk->click();
  });
  EXPECT_TRUE(ok);
  EXPECT_EQ(seen, (std::vector<std::string>{"open", "unchanged"}));
  ASSERT_EQ(hooks.boxes.size(), 1u);
  EXPECT_NE(hooks.boxes[0].prompt.find("Error D in frmOptions.cmdOk"), std::string::npos) << hooks.boxes[0].prompt;
  EXPECT_NE(hooks.boxes[0].prompt.find("Report Marker Transparency \"lots\""), std::string::npos);
  EXPECT_FALSE(opt->ShowCenterSpan);
  EXPECT_EQ(opt->MarkerFontSizePercent, 120);
  EXPECT_EQ(opt->ReportMarkerTransparency, 35);
  EXPECT_EQ(opt->ReportMarkerFontSizePercent, 120);
  EXPECT_EQ(opt->ReportGraphLineWidthPercent, 140);
  EXPECT_EQ(opt->GraphLineWidthPercent, 140);
  EXPECT_EQ(updates, 1);
}

// The custom colour grid is shown only while its list is on Custom (index 4); on other entries the
// grid is hidden and the copy button shown, giving "1001" for a screen list on Custom and a report
// list on Dark. Copying to custom with Auto on the White background fills the ten boxes with
// Dark's colours but leaves the list on Auto (index 0). OK then stores those colours as the custom
// set.
TEST_F(OptionsDialog, TheCustomGridFollowsTheTraceListAndToCustomCopiesAutosColours) {
  opt->SetTraceColorScheme(4);
  opt->SetReportTraceColorScheme(1);
  frmOptions form;
  std::vector<std::string> seen;
  std::vector<int32_t> colours;
  const bool ok = Run(form, [&](frmOptions* f) {
    auto shown = [](QWidget* w) { return w->isVisibleTo(w->parentWidget()) ? "1" : "0"; };
    // Right after opening: the screen list is on Custom, the report list on Dark.
    seen.push_back(std::string(shown(f->picTraceColors)) + shown(f->cmdCopyTraceColors) +
                   shown(f->picReportTraceColors) + shown(f->cmdCopyReportTraceColors));
    // "to custom" with "Auto" on "White": the Dark colours, the list stays on Auto.
    f->cmbTraceColorScheme->setCurrentIndex(0);
    f->cmbColorScheme->setCurrentIndex(1);
    seen.push_back(std::string(shown(f->picTraceColors)) + shown(f->cmdCopyTraceColors));
    f->cmdCopyTraceColors->click();
    seen.push_back(std::to_string(f->cmbTraceColorScheme->currentIndex()));
    for (QLabel* box : f->picTraceColor) colours.push_back(BoxColour(box));
    f->cmbTraceColorScheme->setCurrentIndex(4);
    f->cmdOk->click();
  });
  EXPECT_TRUE(ok);
  EXPECT_EQ(seen, (std::vector<std::string>{"1001", "01", "0"}));
  clsVNAColorScheme dark;
  dark.SetTraceColorScheme(1);
  ASSERT_EQ(colours.size(), 10u);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(colours[static_cast<size_t>(i)], dark.GetTraceColor(i)) << i;
    EXPECT_EQ(opt->ColorClass->CustomTraceColor(i), dark.GetTraceColor(i)) << i;
  }
  EXPECT_EQ(opt->TraceColorScheme(), 4);
  EXPECT_EQ(opt->ColorScheme(), 1);
}

// Clicking a box opens a colour dialog. Rejecting it leaves both the box and the stored colour as
// they were. Accepting red 0x12, green 0x34, blue 0x56 changes the box, Apply stores it as
// 0x563412 (red in the low byte), and the later Cancel does not undo it.
TEST_F(OptionsDialog, AColourBoxChangesAtOnceAndTheOptionsOnApply) {
  frmOptions form;
  int32_t before = 0, after = 0, stored = 0;
  const int32_t original = opt->ColorClass->CustomTraceColor(2);
  const bool ok = Run(form, [&](frmOptions* f) {
    f->cmbTraceColorScheme->setCurrentIndex(4);
    before = BoxColour(f->picTraceColor[2]);
    // Cancelling the colour dialog changes nothing.
    WhenModal<QColorDialog>([](QColorDialog* d) { d->reject(); });
    QTest::mouseClick(f->picTraceColor[2], Qt::LeftButton);
    after = BoxColour(f->picTraceColor[2]);
    stored = opt->ColorClass->CustomTraceColor(2);
    WhenModal<QColorDialog>([](QColorDialog* d) {
      d->setCurrentColor(QColor(0x12, 0x34, 0x56));
      d->accept();
    });
    QTest::mouseClick(f->picTraceColor[2], Qt::LeftButton);
    f->cmdApply->click();
    f->cmdCancel->click();
  });
  EXPECT_FALSE(ok);
  EXPECT_EQ(before, original);
  EXPECT_EQ(after, original);
  EXPECT_EQ(stored, original);
  EXPECT_EQ(opt->ColorClass->CustomTraceColor(2), 0x563412);
}

// A real 40x20 PNG and a text file with a .png name give the preview one file it loads and one it
// cannot. The preview reports itself through a boolean "loaded" property.
TEST_F(OptionsDialog, TheLogoPreviewBrowseAndClear) {
  const std::string good = dir.File("logo.png"), bad = dir.File("notes.png");
  QImage image(40, 20, QImage::Format_RGB32);
  image.fill(Qt::blue);
  ASSERT_TRUE(image.save(QString::fromStdString(good)));
  {
    std::FILE* f = std::fopen(bad.c_str(), "w");
    std::fputs("no picture", f);
    std::fclose(f);
  }
  opt->GraphLogoFile = good;
  frmOptions form;
  // The form takes ownership through cdbFile; files stays usable only while form lives.
  auto* files = new FakeFileDialog;
  form.cdbFile.reset(files);
  std::vector<std::string> seen;
  const bool ok = Run(form, [&](frmOptions* f) {
    // Browsing to the text file crosses out the preview but keeps the old name. Enter on a missing
    // file beeps once. Browsing to the picture takes its name and shows it, and Clear empties the
    // name and crosses the preview out. OK stores the empty name, and the dialog was opened once
    // for each Browse click.
    auto preview = [f] { return f->picGraphLogo->property("loaded").toBool() ? "picture" : "cross"; };
    seen.push_back(preview());
    // Browse to a file that is no picture: the old name stays, the preview is crossed out.
    files->answer = bad;
    f->cmdBrowseGraphLogo->click();
    seen.push_back(std::string(preview()) + " " + f->txtGraphLogoFile->text().toStdString());
    // Enter on a missing file beeps.
    f->txtGraphLogoFile->setText(QString::fromStdString(dir.File("gone.bmp")));
    QTest::keyClick(f->txtGraphLogoFile, Qt::Key_Return);
    seen.push_back(std::string(preview()) + " " + std::to_string(hooks.beeps));
    // Browse to a picture takes its name.
    files->answer = good;
    f->cmdBrowseGraphLogo->click();
    seen.push_back(std::string(preview()) + " " + (f->txtGraphLogoFile->text().toStdString() == good ? "good" : "?"));
    f->cmdClearGraphLogo->click();
    seen.push_back(std::string(preview()) + " [" + f->txtGraphLogoFile->text().toStdString() + "]");
    f->cmdOk->click();
  });
  EXPECT_TRUE(ok);
  const std::vector<std::string> expected = {"picture", "cross " + good, "cross 1", "picture good", "cross []"};
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(opt->GraphLogoFile, "");
  ASSERT_EQ(files->shown.size(), 2u);
}

TEST_F(OptionsDialog, ScreenSizeButtonsResizeTheMainWindowAtOnce) {
  frmMain main;
  main.show();
  // The dialog resizes through these events, so main's handlers are subscribed to them; the
  // subscriptions last until the test ends.
  auto set = opt->SetScreenSize.Subscribe([&](float& w, float& h) { main.Options_SetScreenSize(w, h); });
  auto get = opt->GetScreenSize.Subscribe([&](float& w, float& h) { main.Options_GetScreenSize(w, h); });
  frmOptions form;
  std::vector<std::string> seen;
  // Button 1 sets 1024x768. Button 0 and then Set Current copy the window's 800x600 into the
  // custom fields. Button 3 uses the custom fields, where "650.0" is read as 650. "tall" brings
  // one "Type mismatch" box and leaves the size alone.
  const bool ok = Run(form, [&](frmOptions* f) {
    f->cmdScreenSize[1]->click();
    seen.push_back(std::to_string(main.width()) + "x" + std::to_string(main.height()));
    f->cmdScreenSize[0]->click();
    f->cmdSetScreenSizeCurrent->click();
    seen.push_back(f->txtCustomScreenWidth->text().toStdString() + "x" + f->txtCustomScreenHeight->text().toStdString());
    f->txtCustomScreenWidth->setText("900");
    f->txtCustomScreenHeight->setText("650.0");
    f->cmdScreenSize[3]->click();
    seen.push_back(std::to_string(main.width()) + "x" + std::to_string(main.height()));
    // A custom size that is no number is reported and resizes nothing.
    f->txtCustomScreenHeight->setText("tall");
    f->cmdScreenSize[3]->click();
    seen.push_back(std::to_string(main.width()) + "x" + std::to_string(main.height()));
    f->cmdCancel->click();
  });
  EXPECT_FALSE(ok);
  EXPECT_EQ(seen, (std::vector<std::string>{"1024x768", "800x600", "900x650", "900x650"}));
  ASSERT_EQ(hooks.boxes.size(), 1u);
  EXPECT_NE(hooks.boxes[0].prompt.find("Type mismatch"), std::string::npos);
  // The size stays after Cancel; the custom fields were not stored.
  EXPECT_EQ(main.width(), 900);
  EXPECT_EQ(opt->CustomScreenWidth, 1024);
  EXPECT_EQ(opt->CustomScreenHeight, 768);
  // OK keeps the stored size when a custom size is no number.
  frmOptions again;
  EXPECT_TRUE(Run(again, [](frmOptions* f) {
    f->txtCustomScreenWidth->setText("1100");
    f->txtCustomScreenHeight->setText("x");
    f->cmdOk->click();
  }));
  EXPECT_EQ(opt->CustomScreenWidth, 1100);
  EXPECT_EQ(opt->CustomScreenHeight, 768);
}

// Hidden flags in the order debug switch, fast-mode switch, monitor button, reboot button. Without
// AllowDebugMode all four are hidden (0000). When it is allowed, only the two switches show
// (1100), and Apply with debug mode checked brings up both buttons (1111).
TEST_F(OptionsDialog, DebugSwitchesShowOnlyWhenAllowedAndApplyShowsTheDebugButtons) {
  std::vector<std::string> seen;
  auto state = [](frmOptions* f) {
    std::string s;
    for (QWidget* w : std::initializer_list<QWidget*>{f->chkDebugMode, f->chkBootLoaderFastMode, f->cmdMonitor,
                                                       f->cmdReboot})
      s += w->isHidden() ? "0" : "1";
    return s;
  };
  {
    frmOptions form;
    Run(form, [&](frmOptions* f) {
      seen.push_back(state(f));
      f->cmdCancel->click();
    });
  }
  opt->AllowDebugMode = true;
  frmOptions form;
  const bool ok = Run(form, [&](frmOptions* f) {
    seen.push_back(state(f));
    f->chkDebugMode->setChecked(true);
    f->chkBootLoaderFastMode->setChecked(true);
    f->cmdApply->click();
    seen.push_back(state(f));
    f->cmdOk->click();
  });
  EXPECT_TRUE(ok);
  EXPECT_EQ(seen, (std::vector<std::string>{"0000", "1100", "1111"}));
  EXPECT_TRUE(opt->DebugMode);
  EXPECT_TRUE(opt->BootLoaderFastMode);
}

// Closing with Cancel still writes the current tab to the settings file as "2", and a new form
// opens on it. A stored tab out of range (7, -1) or not a number falls back to the first tab.
TEST_F(OptionsDialog, TheTabComesBackAndABadStoredTabIsIgnored) {
  {
    frmOptions form;
    Run(form, [](frmOptions* f) {
      f->sstTab->setCurrentIndex(2);
      f->cmdCancel->click();
    });
  }
  EXPECT_EQ(GetIniSetting("", "frmOptions", "Tab"), "2");
  int tab = -1;
  {
    frmOptions restarted;
    Run(restarted, [&](frmOptions* f) {
      tab = f->sstTab->currentIndex();
      f->cmdCancel->click();
    });
  }
  EXPECT_EQ(tab, 2);
  for (const char* stored : {"7", "-1", "VNA"}) {
    SaveIniSetting("", "frmOptions", "Tab", stored);
    frmOptions form;
    Run(form, [&](frmOptions* f) {
      tab = f->sstTab->currentIndex();
      f->cmdCancel->click();
    });
    EXPECT_EQ(tab, 0) << stored;
  }
}

// The guard polls the modal widget every 5 ms, so the test cancels rather than hangs if the dialog
// were shown. A scheme of 7 makes GetOptions report "Invalid property value" and return false
// without showing anything. The same form object opens normally once the scheme is 0.
TEST_F(OptionsDialog, AStoredSchemeOutsideTheListsIsReportedAndTheWindowUnloaded) {
  opt->SetColorScheme(7);
  frmOptions form;
  bool shown = false;
  QTimer guard;
  guard.setInterval(5);
  guard.callOnTimeout([&] {
    if (auto* f = qobject_cast<frmOptions*>(QApplication::activeModalWidget())) {
      shown = true;
      f->cmdCancel->click();
    }
  });
  guard.start();
  EXPECT_FALSE(form.GetOptions(*opt));
  guard.stop();
  EXPECT_FALSE(shown);
  EXPECT_FALSE(form.Loaded());
  ASSERT_EQ(hooks.boxes.size(), 1u);
  EXPECT_NE(hooks.boxes[0].prompt.find("Invalid property value"), std::string::npos);
  // "Options" opens again once the scheme is a good one.
  opt->SetColorScheme(0);
  EXPECT_TRUE(Run(form, [](frmOptions* f) { f->cmdOk->click(); }));
  EXPECT_EQ(updates, 1);
}

// Without MainVNACommand the info list stays empty. Firmware closes the dialog without storing the
// edits and leaves a loaded firmware window open. With debug mode on, Monitor also closes the
// dialog unstored, creates one monitor and turns the port monitor on.
TEST_F(OptionsDialog, WithoutAnInstrumentThePageSaysSoAndFirmwareAndMonCloseTheDialog) {
  FakeServices services;
  std::vector<std::string> seen;
  {
    frmOptions form;
    const bool ok = Run(form, [&](frmOptions* f) {
      // No command layer: the list stays empty.
      seen.push_back(std::to_string(f->lvwVNAInfo->topLevelItemCount()));
      f->chkShowCenterSpan->setChecked(false);
      f->cmdFirmware->click();
    });
    EXPECT_FALSE(ok);
    EXPECT_FALSE(form.Loaded());
    ASSERT_TRUE(FirmwareWindow());
    EXPECT_TRUE(FirmwareWindow()->isVisible());
    EXPECT_TRUE(FirmwareWindow()->Loaded());
    ReleaseFirmwareWindow();
  }
  EXPECT_TRUE(opt->ShowCenterSpan);
  opt->AllowDebugMode = true;
  opt->DebugMode = true;
  {
    frmOptions form;
    const bool ok = Run(form, [&](frmOptions* f) {
      f->chkShowCenterSpan->setChecked(false);
      f->cmdMonitor->click();
    });
    EXPECT_FALSE(ok);
    EXPECT_EQ(services.monitorsCreated, 1);
    EXPECT_TRUE(opt->ComMonitorOn());
    opt->SetComMonitorOn(false);
  }
  EXPECT_TRUE(opt->ShowCenterSpan);
  // A command layer that is not connected: one row, the two buttons disabled.
  auto saved = MainVNACommand;
  MainVNACommand = std::make_shared<clsVNACommand>();
  {
    frmOptions form;
    Run(form, [&](frmOptions* f) {
      seen.push_back(std::to_string(f->lvwVNAInfo->topLevelItemCount()));
      seen.push_back(f->lvwVNAInfo->topLevelItem(0)->text(0).toStdString() + "/" +
                     f->lvwVNAInfo->topLevelItem(0)->text(1).toStdString());
      seen.push_back(std::string(f->cmdVNAHardwareTest->isEnabled() ? "1" : "0") +
                     (f->cmdCopyVNAInfo->isEnabled() ? "1" : "0") + (f->cmdShowConnection->isEnabled() ? "1" : "0") +
                     (f->cmdFirmware->isEnabled() ? "1" : "0"));
      seen.push_back(f->fraVNA->title().toStdString());
      f->cmdCancel->click();
    });
  }
  MainVNACommand = saved;
  EXPECT_EQ(seen, (std::vector<std::string>{"0", "1", "VNA/Not connected", "0011", "VNA Info"}));
}

// The about box is parented to the options dialog; its window title is read before it is closed.
TEST_F(OptionsDialog, AboutOpensTheAboutBoxOverTheDialog) {
  frmOptions form;
  QWidget* owner = nullptr;
  std::string caption;
  Run(form, [&](frmOptions* f) {
    WhenModal<frmAbout>([&](frmAbout* a) {
      owner = a->parentWidget();
      caption = a->windowTitle().toStdString();
      a->cmdOK->click();
    });
    f->cmdAbout->click();
    f->cmdCancel->click();
  });
  EXPECT_EQ(owner, &form);
  EXPECT_EQ(caption, "About Torvan");
}

// The main window's Options button opens the dialog with the program's own options, so OK changes
// opt directly. The main window keeps the dialog object, unloaded after it closes.
TEST_F(OptionsDialog, TheMainWindowsOptionsButtonOpensTheDialogForTheProgramsOptions) {
  frmMain main;
  int opened = 0;
  WhenModal<frmOptions>([&](frmOptions* f) {
    ++opened;
    f->chkShowCenterSpan->setChecked(false);
    f->cmdOk->click();
  });
  main.cmdOptions_Click();
  EXPECT_EQ(opened, 1);
  EXPECT_FALSE(opt->ShowCenterSpan);
  ASSERT_TRUE(main.OptionsDialog());
  EXPECT_FALSE(main.OptionsDialog()->Loaded());
}

// ---- the about box ----

TEST(AboutBox, AboutAndSplashUse) {
  // Load fills the labels from Info. The minor number is unpadded and the revision padded to three
  // digits, so 2.5.7 shows as "Version 2.5.007". Clicks on the website line and on the logo both
  // go to UrlOpener with the same address, and OK unloads the box.
  QtTestApp();
  frmAbout about;
  about.Info.Major = 2, about.Info.Minor = 5, about.Info.Revision = 7;
  about.Info.Copyright = "Copyright (C) 2026 Dovex";
  about.Info.Website = "https://www.dovex.example/vna";
  std::vector<QUrl> opened;
  about.UrlOpener = [&](const QUrl& url) {
    opened.push_back(url);
    return true;
  };
  about.Load();
  EXPECT_TRUE(about.Loaded());
  EXPECT_EQ(about.windowTitle(), "About Torvan");
  EXPECT_EQ(about.lblTitle->text(), "Dovex VNA");
  EXPECT_EQ(about.lblDescription->text(), "Vector Network Analyzer");
  EXPECT_EQ(about.lblVersion->text(), "Version 2.5.007");
  EXPECT_EQ(about.lblDisclaimer->text(), "Copyright (C) 2026 Dovex");
  EXPECT_EQ(about.lblProgress->text(), "");
  EXPECT_FALSE(about.cmdOK->isHidden());
  EXPECT_FALSE(about.Logo().isNull());
  about.show();
  QTest::mouseClick(about.lblWebsite, Qt::LeftButton);
  QTest::mouseClick(about.picLogo, Qt::LeftButton);
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[0], opened[1]);
  EXPECT_EQ(opened[0].toString(), about.lblWebsite->text());
  about.cmdOK->click();
  EXPECT_FALSE(about.Loaded());

  // Splash use: the program's title, the progress text, no OK.
  about.Info.Minor = 10, about.Info.Revision = 5;
  about.Info.Website.clear();
  about.Load();
  about.Progress("Loading Data ...");
  EXPECT_EQ(about.windowTitle(), "Torvan");
  EXPECT_EQ(about.lblProgress->text(), "Loading Data ...");
  EXPECT_TRUE(about.cmdOK->isHidden());
  EXPECT_EQ(about.lblVersion->text(), "Version 2.10.005");
  // Without an address the line is hidden and the logo opens nothing.
  about.show();
  EXPECT_TRUE(about.lblWebsite->isHidden());
  QTest::mouseClick(about.picLogo, Qt::LeftButton);
  EXPECT_EQ(opened.size(), 2u);
  about.Unload();
  // The next load is the about box again.
  about.Load();
  EXPECT_EQ(about.windowTitle(), "About Torvan");
  EXPECT_FALSE(about.cmdOK->isHidden());
  EXPECT_EQ(about.lblProgress->text(), "");
  about.Unload();
}

}  // namespace
