/*
 * Runs the foundation's window, debug and dialog helpers against real Qt widgets. The fixture
 * points the settings file at a fresh temporary folder and installs a QtAppHooks object as the
 * application hooks, so calls such as DebugPrint, ShowMessage and InputBox reach real widgets.
 * Dialogs are answered by callbacks registered with WhenModal before the call that opens them. The
 * placement and list-view tests write the settings file, then read it back into a second widget to
 * check that the stored values survive the round trip.
 */
#include <gtest/gtest.h>

#include <QColorDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "foundation/modMain.h"
#include "foundation/modSettings.h"
#include "foundation/ui/QtAppHooks.h"
#include "foundation/ui/QtFormPlacement.h"
#include "foundation/ui/QtListView.h"
#include "foundation/ui/clsColorPicker.h"
#include "foundation/ui/frmMyInputBox.h"
#include "platform/Error.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/ScopedOptions.h"
#include "tests/support/TempDir.h"

namespace {

class QtFoundation : public ::testing::Test {
 protected:
  // QtTestApp comes first because widgets can only be made once an application object exists.
  // Keeping the settings file in the temporary folder means each test starts with no saved values.
  void SetUp() override {
    QtTestApp();
    IniFileName = dir.File("Torvan.ini");
    SetAppHooks(&hooks);
  }
  void TearDown() override {
    // The hooks are removed before the fixture's members are destroyed, so no later call reaches a
    // deleted QtAppHooks.
    SetAppHooks(nullptr);
    IniFileName.clear();
  }
  TempDir dir;
  QtAppHooks hooks;
};

TEST_F(QtFoundation, WindowPlacementInTwips) {
  QWidget w;
  w.setObjectName("frmProbe");
  // Positions are stored in twips at 15 per pixel here: 100 → 1500, 50 → 750, 300 → 4500, 200 →
  // 3000.
  w.move(100, 50);
  w.resize(300, 200);
  SaveFormPlacement(&w);
  EXPECT_EQ(GetIniSetting("", "frmProbe", "Left"), "1500");
  EXPECT_EQ(GetIniSetting("", "frmProbe", "Top"), "750");
  EXPECT_EQ(GetIniSetting("", "frmProbe", "Width"), "4500");
  EXPECT_EQ(GetIniSetting("", "frmProbe", "Height"), "3000");

  QWidget back;
  back.setObjectName("frmProbe");
  // A second widget with the same object name reads the same section, which shows that the
  // restored values come from the file.
  LoadFormPlacement(&back);
  EXPECT_EQ(back.pos(), QPoint(100, 50));
  EXPECT_EQ(back.size(), QSize(300, 200));

  // A maximized window must come back maximized, so the window state is part of what is saved.
  back.setWindowState(Qt::WindowMaximized);
  SaveFormPlacement(&back);
  QWidget third;
  third.setObjectName("frmProbe");
  LoadFormPlacement(&third);
  EXPECT_TRUE(third.windowState() & Qt::WindowMaximized);
}

TEST_F(QtFoundation, DebugBoxAndIndicators) {
  QPlainTextEdit box;
  QWidget rx, led1;
  // rx starts hidden; the checks below expect a toggle to show it.
  rx.setVisible(false);
  hooks.SetDebugBox(&box);
  hooks.SetIndicator(Indicator::Rx, 0, &rx);
  hooks.SetIndicator(Indicator::Debug, 1, &led1);
  ScopedOptions options(true);
  DebugPrint("first");
  // 13 is written in hex as D. The debug box shows each entry on its own lines, with plain
  // newlines.
  LogErrorReport(13, "Type mismatch", "clsX.Y");
  EXPECT_EQ(box.toPlainText(), "first\nError D in clsX.Y: \nType mismatch\n");
  // A form feed clears the box instead of adding a line.
  DebugPrint("\f");
  EXPECT_EQ(box.toPlainText(), "");
  // Two toggles step the colour cycle twice, to 0x0000FF and then 0x00FF00. Colours as integers
  // hold red in the low byte, so 0x00FF00 becomes QColor(0, 255, 0).
  ToggleRxIndicator();
  ToggleRxIndicator();
  EXPECT_EQ(ShapeColour(&rx), 0x00FF00u);
  EXPECT_FALSE(rx.isHidden());
  EXPECT_EQ(rx.palette().color(QPalette::Window), QColor(0, 255, 0));
  SetDebugLed(1, 3);
  EXPECT_EQ(led1.palette().color(QPalette::Window), QColor(0, 0, 255));  // 0xFF0000 is blue
  SetDebugLed(2, 1);  // no such indicator: nothing
}

TEST_F(QtFoundation, MessageBoxesWithIconButtonsAndAnswers) {
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QString text;
  // The callback is registered before the call because the modal box blocks that call until a
  // button closes it.
  WhenModal<QMessageBox>([&](QMessageBox* b) {
    icon = b->icon();
    text = b->text();
    b->button(QMessageBox::Ok)->click();
  });
  // The report answers false, and the negative number appears as its 32-bit pattern 800400C8.
  EXPECT_FALSE(ShowErrorReport(static_cast<int32_t>(0x800400C8u), "File already open", "clsFile.FOpen"));
  EXPECT_EQ(icon, QMessageBox::Critical);
  EXPECT_EQ(text, "Error 800400C8 in clsFile.FOpen: \nFile already open");

  QAbstractButton* def = nullptr;
  // Clicking the default button shows which button DefaultButton2 picks: of Yes and No it is No,
  // so the answer is ResultNo.
  WhenModal<QMessageBox>([&](QMessageBox* b) {
    def = b->defaultButton();
    icon = b->icon();
    def->click();
  });
  EXPECT_EQ(ShowMessage("Delete?", MsgBox::YesNo | MsgBox::Question | MsgBox::DefaultButton2), MsgBox::ResultNo);
  EXPECT_EQ(icon, QMessageBox::Question);
}

TEST_F(QtFoundation, InputBoxAsksOnTheProgramsOwnBox) {
  QString prompt, title, start;
  // The program's own frmMyInputBox is used rather than a Qt dialog, so its label, title and text
  // field carry the three arguments.
  WhenModal<frmMyInputBox>([&](frmMyInputBox* b) {
    prompt = b->lblPrompt->text();
    title = b->windowTitle();
    start = b->txtInput->text();
    b->txtInput->setText("/tmp/out");
    b->cmdOK->click();
  });
  EXPECT_EQ(AppHooks()->InputBox("Save to path", "Torvan", "/home"), "/tmp/out");
  EXPECT_EQ(prompt, "Save to path");
  EXPECT_EQ(title, "Torvan");
  EXPECT_EQ(start, "/home");

  // Cancel answers the empty text; the same box asks again.
  WhenModal<frmMyInputBox>([&](frmMyInputBox* b) {
    start = b->txtInput->text();
    b->cmdCancel->click();
  });
  EXPECT_EQ(AppHooks()->InputBox("Again", "", "second"), "");
  EXPECT_EQ(start, "second");
}

TEST_F(QtFoundation, ColourPicker) {
  clsColorPicker picker;
  // There are sixteen custom colour slots, numbered 0 to 15, all black at first; slot 16 raises
  // Error.
  EXPECT_EQ(picker.NrCustomColors(), 16);
  EXPECT_EQ(picker.CustomColor(15), 0);
  EXPECT_THROW(picker.CustomColor(16), Error);
  picker.SetCustomColor(0, 0x0000FF);

  QColor start, custom0;
  WhenModal<QColorDialog>([&](QColorDialog* d) {
    start = d->currentColor();
    custom0 = QColorDialog::customColor(0);
    d->reject();
  });
  // A rejected dialog answers -1. The picker's custom colours are copied into the dialog's slots
  // before it opens.
  EXPECT_EQ(picker.ShowColorDialog(nullptr, true, 0), -1);
  EXPECT_EQ(start, QColor(0, 0, 0));
  EXPECT_EQ(custom0, QColor(255, 0, 0));  // the picker's red (0x0000FF)

  WhenModal<QColorDialog>([&](QColorDialog* d) {
    start = d->currentColor();
    QColorDialog::setCustomColor(5, QColor(1, 2, 3));
    d->setCurrentColor(QColor(0x12, 0x34, 0x56));
    d->accept();
  });
  // Colours cross the boundary with red in the low byte: 0x00AABBCC opens as (0xCC, 0xBB, 0xAA),
  // and the chosen (0x12, 0x34, 0x56) comes back as 0x563412. Slot 5, set inside the dialog, is
  // read back into the picker.
  EXPECT_EQ(picker.ShowColorDialog(nullptr, false, 0x00AABBCC), 0x563412);
  EXPECT_EQ(start, QColor(0xCC, 0xBB, 0xAA));
  EXPECT_EQ(picker.CustomColor(5), 0x030201);  // kept for the next call
}

TEST_F(QtFoundation, TreeWidgetAsAListView) {
  QTreeWidget tree;
  tree.setObjectName("lvwFiles");
  tree.setColumnCount(3);
  tree.setHeaderLabels({"Name", "Size", "Kind"});
  // The UserRole data names a column in the settings keys; Kind has none.
  tree.headerItem()->setData(0, Qt::UserRole, "Name");
  tree.headerItem()->setData(1, Qt::UserRole, "Size");
  tree.headerItem()->setTextAlignment(1, Qt::AlignRight);
  new QTreeWidgetItem(&tree, QStringList{"a.cal", "12", "cal"});
  new QTreeWidgetItem(&tree, QStringList{"firmware.vfw", "3456", "fw"});
  tree.header()->moveSection(2, 0);  // Kind shown first
  QtListView lv(&tree);
  // Columns appear in shown order, Kind first. Each column is as wide as its widest text and
  // entries are separated by one space. The right-aligned Size column is padded on the left, and
  // lines end in CRLF.
  EXPECT_EQ(ListViewToText(lv, false),
            "Kind Name         Size\r\n"
            "---- ------------ ----\r\n"
            "cal  a.cal          12\r\n"
            "fw   firmware.vfw 3456\r\n");

  tree.setColumnWidth(0, 60);
  tree.setColumnWidth(1, 80);
  tree.setSortingEnabled(true);
  tree.header()->setSortIndicator(1, Qt::DescendingOrder);
  SaveListViewSettings(lv, "frmFirmware");
  // Widths are stored in twips under "Width " plus the column's key, so 80 pixels → 1200.
  // SortOrder 1 stands for descending.
  EXPECT_EQ(GetIniSetting("", "frmFirmware lvwFiles", "Width Size"), "1200");
  EXPECT_EQ(GetIniSetting("", "frmFirmware lvwFiles", "SortKey"), "1");
  EXPECT_EQ(GetIniSetting("", "frmFirmware lvwFiles", "SortOrder"), "1");

  QTreeWidget other;
  other.setObjectName("lvwFiles");
  other.setColumnCount(3);
  other.headerItem()->setData(0, Qt::UserRole, "Name");
  other.headerItem()->setData(1, Qt::UserRole, "Size");
  QtListView lv2(&other);
  // Settings are matched to columns by their UserRole keys, so the second tree needs the same keys
  // but no header text.
  LoadListViewSettings(lv2, "frmFirmware");
  EXPECT_EQ(other.columnWidth(0), 60);
  EXPECT_EQ(other.columnWidth(1), 80);
  EXPECT_TRUE(other.isSortingEnabled());
  EXPECT_EQ(other.header()->sortIndicatorSection(), 1);
  EXPECT_EQ(other.header()->sortIndicatorOrder(), Qt::DescendingOrder);
}

}  // namespace
