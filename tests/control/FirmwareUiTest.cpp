// The firmware window on the offscreen platform: its settings across a close and a new opening,
// Browse through the program's file dialog, the buttons, and over the simulated instrument the
// listing, ticks read from the shown (possibly sorted) rows, Save and the input question.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "control/ui/frmFirmware.h"
#include "foundation/ui/QtFormKit.h"
#include "foundation/modMain.h"
#include "foundation/modSettings.h"
#include "tests/control/LinkStackFixture.h"
#include "tests/support/FakeHooks.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/ScopedOptions.h"
#include "tests/support/TempDir.h"

namespace {

// An 80-byte image header of that type and device type, then some image bytes.
std::string Image(uint16_t type, uint16_t device) {
  std::string b(80, '\0');
  b[49] = static_cast<char>(type);
  b[68] = static_cast<char>(device >> 8);
  b[69] = static_cast<char>(device & 0xFF);
  return b + "image bytes";
}

// Browse's dialog: records what it was asked and answers with a prepared result.
class FakeDialog : public ICommonDialog {
 public:
  void ShowOpen() override {
    ++opened;
    title = DialogTitle, filter = Filter, start = FileName, folder = InitDir, index = FilterIndex, ext = DefaultExt;
    multi = (Flags & FileDialogFlags::AllowMultiSelect) != 0;
    FileName = answer;
  }
  void ShowSave() override {}
  std::string answer, title, filter, start, folder, ext;
  int16_t index = 0;
  bool multi = false;
  int opened = 0;
};

QStringList Column(QTreeWidget* list, int column) {
  QStringList r;
  for (int i = 0; i < list->topLevelItemCount(); ++i) r << list->topLevelItem(i)->text(column);
  return r;
}

class FirmwareWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    QtTestApp();
    IniFileName = dir.File("Torvan.ini");
  }
  void TearDown() override { IniFileName.clear(); }
  FakeDialog* UseDialog(frmFirmware& w) {
    auto d = std::make_unique<FakeDialog>();
    FakeDialog* raw = d.get();
    w.cdbFile = std::move(d);
    return raw;
  }
  TempDir dir;
  FakeHooks hooks;
  ScopedOptions options{false};
};

TEST_F(FirmwareWindow, WithoutAnInstrumentItKeepsItsSettingsAcrossAClose) {
  dir.Write("APP.VFW", Image(2, 33));
  SaveIniSetting("", "frmFirmware", "LocalFile", dir.File("APP.VFW"));
  SaveIniSetting("", "frmFirmware", "SavePath", "/srv/vna");
  SaveIniSetting("", "frmFirmware lvwPCFiles", "Width Description", "3000");
  {
    frmFirmware w;
    w.Load(nullptr, nullptr, false);
    w.show();
    EXPECT_TRUE(w.Loaded());
    EXPECT_EQ(w.fraVNAVersion->title(), "VNA Info");
    EXPECT_EQ(w.lvwVNAInfo->topLevelItemCount(), 0);  // no command layer: nothing more
    EXPECT_FALSE(w.fraVNA->isVisible());
    EXPECT_FALSE(w.cmdSendFiles->isEnabled());
    EXPECT_FALSE(w.cmdSendFirmware->isEnabled());
    EXPECT_FALSE(w.picVNAControls->isEnabled());
    for (QWidget* c : {static_cast<QWidget*>(w.cmdBrowseLocal), static_cast<QWidget*>(w.cmdClearPCFiles),
                       static_cast<QWidget*>(w.chkOverwriteRemote), static_cast<QWidget*>(w.cmdClose)})
      EXPECT_TRUE(c->isEnabled()) << c->objectName().toStdString();
    EXPECT_EQ(w.tmrTimeOut->interval(), 200);
    EXPECT_TRUE(w.tmrTimeOut->isActive());
    EXPECT_TRUE(w.pgbFiles->isHidden());
    EXPECT_TRUE(w.pgbBytes->isHidden());

    // The stored file is back on the upload list, ticked, with its instrument name.
    EXPECT_EQ(w.txtSavePath->text(), "/srv/vna");
    ASSERT_EQ(w.lvwPCFiles->topLevelItemCount(), 1);
    EXPECT_EQ(w.lvwPCFiles->topLevelItem(0)->text(0), "APP.VFW");
    EXPECT_EQ(w.lvwPCFiles->topLevelItem(0)->text(7), "VF001.VFW");
    EXPECT_EQ(w.lvwPCFiles->topLevelItem(0)->checkState(0), Qt::Checked);
    EXPECT_EQ(w.lvwPCFiles->columnWidth(4), TwipsToPx(3000, w.lvwPCFiles));
    EXPECT_GE(w.lvwPCFiles->columnWidth(0), TwipsToPx(1000, w.lvwPCFiles));  // the default, widened to its row

    w.txtSavePath->setText("/home/lab");  // its panel is disabled without an instrument
    w.lvwPCFiles->setColumnWidth(1, TwipsToPx(1500, w.lvwPCFiles));
    w.move(150, 90);
    QTest::mouseClick(w.cmdClearPCFiles, Qt::LeftButton);
    EXPECT_EQ(w.lvwPCFiles->topLevelItemCount(), 0);
    QTest::mouseClick(w.cmdClose, Qt::LeftButton);
    EXPECT_FALSE(w.Loaded());
  }
  EXPECT_EQ(GetIniSetting("", "frmFirmware", "LocalFile", "x"), "");  // Clear forgot it
  EXPECT_EQ(GetIniSetting("", "frmFirmware", "SavePath"), "/home/lab");
  EXPECT_EQ(GetIniSetting("", "frmFirmware", "Left"), "2250");
  EXPECT_EQ(GetIniSetting("", "frmFirmware", "Top"), "1350");
  EXPECT_EQ(GetIniSetting("", "frmFirmware lvwPCFiles", "Width Size"), "1500");
  EXPECT_FALSE(GetIniSetting("", "frmFirmware lvwVNAFiles", "Width Attributes").empty());

  frmFirmware again;
  again.Load(nullptr, nullptr, false);
  EXPECT_EQ(again.txtSavePath->text(), "/home/lab");
  EXPECT_EQ(again.lvwPCFiles->topLevelItemCount(), 0);
  EXPECT_EQ(again.pos(), QPoint(150, 90));
  again.Unload();
}

// Frames 60 twips (4 pixels) from the left and apart, top to bottom; the window 180 twips below
// the buttons' panel and 120 wider than it.
TEST_F(FirmwareWindow, FramesStackedWithAndWithoutDebugMode) {
  for (bool debug : {false, true}) {
    frmFirmware w;
    w.Load(nullptr, nullptr, debug);
    w.show();
    std::vector<QWidget*> stack{w.fraVNAVersion, w.fraLocal};
    if (debug) stack.push_back(w.fraVNA);
    stack.push_back(w.picControls);
    EXPECT_EQ(w.fraVNA->isVisible(), debug);
    int top = 4;
    for (QWidget* f : stack) {
      EXPECT_EQ(f->geometry().topLeft(), QPoint(4, top)) << f->objectName().toStdString() << " debug " << debug;
      top = f->geometry().bottom() + 1 + 4;
    }
    EXPECT_EQ(w.height(), w.picControls->geometry().bottom() + 1 + 12) << debug;
    EXPECT_EQ(w.width(), w.picControls->width() + 8) << debug;
    w.Unload();
  }
}

TEST_F(FirmwareWindow, BrowseAsksThroughTheProgramsFileDialog) {
  dir.Write("BOOT.VFW", Image(1, 33));
  dir.Write("APP.VFW", Image(2, 33));
  dir.Write("notes.txt", "plain");
  frmFirmware w;
  FakeDialog* dlg = UseDialog(w);
  w.Load(nullptr, nullptr, false);

  // Cancelled: nothing changes.
  QTest::mouseClick(w.cmdBrowseLocal, Qt::LeftButton);
  EXPECT_EQ(dlg->opened, 1);
  EXPECT_EQ(dlg->title, "VNA Firmware file(s)");
  EXPECT_EQ(dlg->filter, "VNA Firmware files (.VFW)|*.VFW|All files          (*.*)|*.*");
  EXPECT_EQ(dlg->index, 1);
  EXPECT_EQ(dlg->ext, "*.VFW");
  EXPECT_TRUE(dlg->multi);
  EXPECT_EQ(w.lvwPCFiles->topLevelItemCount(), 0);
  EXPECT_EQ(w.Manager().LocalFile, "");

  // Three files chosen (folder, then the names, NUL-separated), one of them gone meanwhile.
  dlg->answer = dir.Path() + std::string(1, '\0') + "APP.VFW" + '\0' + "GONE.VFW" + '\0' + "BOOT.VFW" + '\0' +
                "notes.txt";
  QTest::mouseClick(w.cmdBrowseLocal, Qt::LeftButton);
  EXPECT_EQ(Column(w.lvwPCFiles, 0), (QStringList{"APP.VFW", "BOOT.VFW", "notes.txt"}));
  EXPECT_EQ(Column(w.lvwPCFiles, 7), (QStringList{"VF001.VFW", "VB001.VFW", "notes.txt"}));
  EXPECT_EQ(w.Manager().LocalFile, dir.File("APP.VFW"));

  // The next browse starts at the first file of the last one.
  dlg->answer.clear();
  w.lvwPCFiles->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
  QTest::mouseClick(w.cmdBrowseLocal, Qt::LeftButton);
  EXPECT_EQ(dlg->start, "APP.VFW");
  EXPECT_EQ(dlg->folder, dir.Path() + "/");
  EXPECT_FALSE(w.Manager().UploadRows()[1].Checked) << "the ticks on screen reach the list";
  EXPECT_EQ(w.lvwPCFiles->topLevelItem(1)->checkState(0), Qt::Unchecked);
  w.Unload();

  // In debug mode the filter offers calibration and text files, the third one chosen.
  frmFirmware debug;
  FakeDialog* d2 = UseDialog(debug);
  debug.Load(nullptr, nullptr, true);
  QTest::mouseClick(debug.cmdBrowseLocal, Qt::LeftButton);
  EXPECT_EQ(d2->filter,
            "VNA Firmware files (.VFW)|*.VFW|VNA Cal files (.CAL)|*.CAL|VNA All files (.VFW,.CAL,.TXT)|"
            "*.VFW;*.CAL;*.TXT|All files          (*.*)|*.*");
  EXPECT_EQ(d2->index, 3);
  EXPECT_EQ(d2->ext, "*.VFW;*.CAL");
  EXPECT_EQ(d2->start, "APP.VFW");  // the stored LocalFile
  debug.Unload();
}

// Over the simulated instrument, in debug mode: the buttons start the manager's operations and
// the rows shown are the manager's rows, also when the restored settings sort them.
class FirmwareWindowLink : public LinkStackFixture {
 protected:
  void SetUp() override {
    QtTestApp();
    LinkStackFixture::SetUp();
    IniFileName = dir.File("Torvan.ini");
  }
  void TearDown() override {
    w.Unload();
    IniFileName.clear();
    LinkStackFixture::TearDown();
  }
  bool app = (QtTestApp(), true);  // before the window
  TempDir dir;
  frmFirmware w;
};

TEST_F(FirmwareWindowLink, DirAndSaveFromTheSortedList) {
  store.Files.clear();
  store.Put("A.TXT", SimPattern(100, 1));
  store.Put("B.TXT", SimPattern(200, 2));
  store.Put("C.TXT", SimPattern(300, 3));
  SaveIniSetting("", "frmFirmware lvwVNAFiles", "Sorted", true);
  SaveIniSetting("", "frmFirmware lvwVNAFiles", "SortKey", 0);
  SaveIniSetting("", "frmFirmware lvwVNAFiles", "SortOrder", 1);  // descending
  ASSERT_TRUE(ConnectAndLoad());
  w.Load(command, transport, true);
  w.show();
  ASSERT_TRUE(Pump([&] { return w.Manager().FileSysReady(); }));
  EXPECT_TRUE(w.fraVNA->isVisible());
  EXPECT_TRUE(w.picVNAControls->isEnabled());
  EXPECT_TRUE(w.cmdSendFiles->isEnabled());
  EXPECT_FALSE(w.cmdFormat->isEnabled());  // not in the bootloader
  EXPECT_EQ(w.lvwVNAInfo->topLevelItem(0)->text(0), "Vendor");

  QTest::mouseClick(w.cmdRemoteDir, Qt::LeftButton);
  ASSERT_TRUE(Pump([&] { return w.Manager().RemoteOperationState() == 0 && w.lvwVNAFiles->topLevelItemCount() == 3; }));
  EXPECT_EQ(Column(w.lvwVNAFiles, 0), (QStringList{"C", "B", "A"}));
  EXPECT_EQ(Column(w.lvwVNAFiles, 2), (QStringList{"300", "200", "100"}));
  EXPECT_FALSE(w.lblFileStats->text().isEmpty());

  // The top row shown is C: ticking it saves C, whatever its place in the listing.
  w.lvwVNAFiles->topLevelItem(0)->setCheckState(0, Qt::Checked);
  hooks.inputs.push_back(dir.Path());
  QTest::mouseClick(w.cmdReadFromRemote, Qt::LeftButton);
  ASSERT_EQ(hooks.inputBoxes.size(), 1u);
  EXPECT_EQ(hooks.inputBoxes[0].prompt, "Save to path");
  ASSERT_TRUE(Pump([&] { return w.Manager().RemoteOperationState() == 0 && w.Manager().FilesTodo() == 0; }));
  w.Refresh();
  const std::string saved = TempDir::Read(dir.File("C.TXT"));
  EXPECT_EQ(std::vector<uint8_t>(saved.begin(), saved.end()), SimPattern(300, 3));
  EXPECT_FALSE(std::filesystem::exists(dir.File("A.TXT")));
  EXPECT_EQ(w.txtSavePath->text().toStdString(), dir.Path());
  EXPECT_EQ(w.lvwVNAFiles->topLevelItem(0)->foreground(0).color(), QColor(255, 0, 0));  // done: red
  EXPECT_EQ(w.lvwVNAFiles->topLevelItem(1)->foreground(0).color(), QColor(0, 0, 0));
  EXPECT_TRUE(hooks.boxes.empty()) << hooks.boxes[0].prompt;

  w.Unload();
  EXPECT_EQ(GetIniSetting("", "frmFirmware", "SavePath"), dir.Path());
  EXPECT_EQ(GetIniSetting("", "frmFirmware lvwVNAFiles", "SortOrder"), "1");
}

}  // namespace
