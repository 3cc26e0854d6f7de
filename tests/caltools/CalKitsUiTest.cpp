// "Cal Kit Manager" on screen: its controls, modal and non-modal editing, typing and keys.
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "caltools/ui/UDisksLabeller.h"
#include "caltools/ui/frmCalKits.h"
#include "foundation/ui/frmMyInputBox.h"
#include "tests/support/ErrorOf.h"
#include "tests/caltools/EditorFixture.h"
#include "tests/support/QtTestApp.h"

namespace {

class CalKitsUi : public EditorTest {
 protected:
  // With debug mode off the production panel stays hidden. The "." separator lets the typed "0.5"
  // and "12" parse the same on any locale.
  CalKitsUi() {
    QtTestApp();
    form = std::make_unique<frmCalKits>(nullptr, &dialog, &prompts);
    form->Editor().DebugModeOverride = false;
    form->Editor().SetDecimalSeparator(".");
  }
  ~CalKitsUi() override {
    // Only a form still loaded is unloaded, since some tests end with the form unloaded by
    // EditCalKits.
    if (form->Loaded()) form->Unload();
  }
  // Runs fn once the window shows, from inside EditCalKits.
  void WhenShown(std::function<void()> fn) {
    // EditCalKits blocks until the window closes, so fn must come from a timer polling every 5 ms.
    // The timer stops and is freed on the first tick that sees the window, so fn runs once.
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [this, timer, fn] {
      if (form->isVisible()) {
        timer->stop();
        timer->deleteLater();
        fn();
      }
    });
    timer->start();
  }
  std::unique_ptr<frmCalKits> form;
};

TEST_F(CalKitsUi, ControlsAsTheUserSeesThem) {
  // A fresh manager shows one kit with nine elements, the first of them F-Open.
  set = std::make_shared<clsVNACalKitManager>();
  form->Load();
  form->Editor().BeginEdit(set, true);
  form->show();
  QApplication::processEvents();
  EXPECT_EQ(form->windowTitle(), "Cal Kit Manager");
  EXPECT_EQ(form->fraCalKits->title(), "Cal Kits");
  EXPECT_EQ(form->fraCalKit->title(), "Cal Kit");
  EXPECT_EQ(form->faCalElements->title(), "Cal Kit Elements");
  EXPECT_EQ(form->Frame2->toolTip(), "Gobal list of available Connectors");
  EXPECT_EQ(form->fraCalElement->title(), "Cal Element: F-Open");
  EXPECT_EQ(form->cmdUpdateCalKit->text(), "Save");
  EXPECT_EQ(form->cmdUpdateCalKit->toolTip(), "Save this Cal Kit");
  EXPECT_EQ(form->cmdOk->text(), "Close");
  EXPECT_FALSE(form->cmdCancel->isVisible());
  EXPECT_EQ(form->txtCalKitLabel->maxLength(), 3);
  EXPECT_EQ(form->optElementProperties[0]->text(), "Coefficents");
  EXPECT_EQ(form->lstCalKits->count(), 1);
  EXPECT_EQ(form->lstCalKitElements->count(), 9);
  EXPECT_EQ(form->cmbElementGender[0]->count(), 3);
  EXPECT_EQ(form->cmbElementGender[0]->itemText(2), "Neutral");
  EXPECT_EQ(form->cmbElementConnector[0]->currentText(), "Generic");
  EXPECT_TRUE(form->optCalKitElementType[1]->isChecked());
  EXPECT_EQ(form->lblElementTerm[0]->text(), "C0 (fF)");
  EXPECT_FALSE(form->txtElementZi->isVisible());
  EXPECT_FALSE(form->picImportExport->isVisible());
  EXPECT_FALSE(form->cmdDeleteConnector->isEnabled());
  // The load shows R without R im; the through its second connector row.
  form->lstCalKitElements->setCurrentRow(2);
  EXPECT_TRUE(form->picElementLoad->isVisible());
  EXPECT_FALSE(form->picElementTerms->isVisible());
  EXPECT_FALSE(form->txtElementZi->isVisible());
  EXPECT_FALSE(form->picCalElementConnector[1]->isVisible());
  form->lstCalKitElements->setCurrentRow(6);
  EXPECT_TRUE(form->picCalElementConnector[1]->isVisible());
  EXPECT_FALSE(form->fraElementTermination->isVisible());
  // Row 0 of the connector list leaves delete disabled; row 1 enables it.
  form->lstConnectors->setCurrentRow(1);
  EXPECT_TRUE(form->cmdDeleteConnector->isEnabled());
  // In debug mode the production panel and R im show.
  form->Editor().DebugModeOverride = true;
  // Debug mode shows only once the element is selected again, which lays the pane out anew.
  form->lstCalKitElements->setCurrentRow(2);
  EXPECT_TRUE(form->picImportExport->isVisible());
  EXPECT_TRUE(form->txtElementZi->isVisible());
  EXPECT_EQ(form->cmdCreateDrive->text(), "To drive");
}

TEST_F(CalKitsUi, ModalEditTypesPromptsAndTakesTheCopyBack) {
  set = std::make_shared<clsVNACalKitManager>();
  // A second kit is added so that switching kits can be tried.
  auto second = set->CalKits().Item(1)->GetCopy();
  second->SetName("Second");
  set->CalKits().Add(second, "Second");
  bool checked = false;
  WhenShown([&] {
    form->txtCalKitName->selectAll();
    QTest::keyClicks(form->txtCalKitName, "Bench");
    // A typed change marks the kit frame title with "*".
    EXPECT_EQ(form->fraCalKit->title(), "Cal Kit *");
    // Another kit: Cancel keeps this one and the edit.
    hooks.answers = {MsgBox::ResultCancel};
    // Switching kits with unsaved edits asks first. Cancel returns the selection to row 0 and
    // keeps the typed name.
    form->lstCalKits->setCurrentRow(1);
    EXPECT_EQ(form->lstCalKits->currentRow(), 0);
    EXPECT_EQ(form->txtCalKitName->text(), "Bench");
    // Close: Yes saves the kit.
    hooks.answers = {MsgBox::ResultYes};
    QTest::mouseClick(form->cmdOk, Qt::LeftButton);
    checked = true;
  });
  EXPECT_TRUE(form->EditCalKits(set, false));
  ASSERT_TRUE(checked);
  // Two identical questions: one from the switch, one from Close.
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"Save this Cal Kit?", "Save this Cal Kit?"}));
  EXPECT_FALSE(form->isVisible());
  // After a modal edit the form stays loaded and hidden for the next call.
  EXPECT_TRUE(form->Loaded());  // stays loaded, hidden, for the next call
  EXPECT_EQ(KitNames(), (std::vector<std::string>{"Bench", "Second"}));
}

TEST_F(CalKitsUi, EscClosesWithoutPromptsAndKeepsANewKit) {
  set = std::make_shared<clsVNACalKitManager>();
  WhenShown([&] {
    prompts.inputs = {"mykit"};
    QTest::mouseClick(form->cmdNewCalKit, Qt::LeftButton);
    EXPECT_EQ(form->lstCalKits->count(), 2);
    // The label is the first three letters of the name, upper-cased, which fits maxLength 3.
    EXPECT_EQ(form->txtCalKitLabel->text(), "MYK");
    QTest::keyClicks(form->txtCalKitElementSerial, "1");
    // Esc closes without asking, even with a typed serial pending. The new kit stays in the set
    // because it was added when it was created.
    QTest::keyClick(form.get(), Qt::Key_Escape);
  });
  form->EditCalKits(set, false);
  EXPECT_TRUE(Boxes().empty());
  EXPECT_TRUE(form->Editor().ClosedWithCancel());
  EXPECT_EQ(KitNames(), (std::vector<std::string>{"Generic", "mykit"}));
}

TEST_F(CalKitsUi, EnterInModalUseDoesNotSave) {
  set = std::make_shared<clsVNACalKitManager>();
  WhenShown([&] {
    form->txtElementDelay->setFocus();
    form->txtElementDelay->selectAll();
    QTest::keyClicks(form->txtElementDelay, "12");
    // In modal use Enter only marks the element changed. Cancel then leaves DelayPs at 0.
    QTest::keyClick(form->txtElementDelay, Qt::Key_Return);
    EXPECT_TRUE(form->Editor().CalElementChanged());
    form->cmdCancel->click();
  });
  form->EditCalKits(set, false);
  EXPECT_EQ(set->CalKits().Item(1)->Element(1)->DelayPs, 0);
}

TEST_F(CalKitsUi, NonModalEditWaitsSavesOnEnterAndRaisesUpdates) {
  set = std::make_shared<clsVNACalKitManager>();
  int updates = 0;
  // Counts each UpdateCalKit event, raised once per save in non-modal use.
  auto sub = form->UpdateCalKit().Subscribe([&] { ++updates; });
  bool ran = false;
  WhenShown([&] {
    // A text that is no number saved at once with Enter: "0" after a beep.
    form->txtElementDelay->setFocus();
    form->txtElementDelay->selectAll();
    // "abc" is no number: it beeps, the field shows "0" and that value is saved, so DelayPs ends
    // at 0.
    QTest::keyClicks(form->txtElementDelay, "abc");
    QTest::keyClick(form->txtElementDelay, Qt::Key_Return);
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(form->txtElementDelay->text(), "0");
    EXPECT_EQ(hooks.beeps, 1);
    // The live set itself changes while the window is open.
    form->txtCalKitName->selectAll();
    QTest::keyClicks(form->txtCalKitName, "Live");
    // In non-modal use the live set changes at once on Save.
    QTest::mouseClick(form->cmdUpdateCalKit, Qt::LeftButton);
    EXPECT_EQ(set->CalKits().Item(1)->Name(), "Live");
    EXPECT_EQ(updates, 2);
    ran = true;
    QTest::mouseClick(form->cmdOk, Qt::LeftButton);
  });
  EXPECT_TRUE(form->EditCalKits(set, true));
  EXPECT_TRUE(ran);
  // Non-modal use unloads the form on its way out, unlike modal use.
  EXPECT_FALSE(form->Loaded());  // unloaded by the call
  EXPECT_EQ(set->CalKits().Item(1)->Element(1)->DelayPs, 0);
}

TEST_F(CalKitsUi, NonModalEndsWhenTheTitleBarCloses) {
  set = std::make_shared<clsVNACalKitManager>();
  WhenShown([&] {
    // Closing from the title bar asks nothing, even with a typed serial pending.
    QTest::keyClicks(form->txtCalKitElementSerial, "9");
    form->close();
  });
  EXPECT_TRUE(form->EditCalKits(set, true));
  EXPECT_TRUE(Boxes().empty());
  EXPECT_FALSE(form->Loaded());
}

TEST_F(CalKitsUi, NumberFieldTurnsRedAndKeepsTheFocus) {
  set = std::make_shared<clsVNACalKitManager>();
  form->Load();
  form->Editor().BeginEdit(set, true);
  form->show();
  QApplication::setActiveWindow(form.get());
  form->txtCalKitElementFMin->setFocus();
  form->txtCalKitElementFMin->selectAll();
  QTest::keyClicks(form->txtCalKitElementFMin, "x");
  // Leaving the field with "x" marks it invalid, colours it red, beeps once and takes the focus
  // back.
  form->txtCalKitElementFMax->setFocus();
  QApplication::processEvents();
  EXPECT_TRUE(form->Editor().FieldInvalid(ElementField::FMin));
  EXPECT_NE(form->txtCalKitElementFMin->styleSheet().indexOf("#ff0000"), -1);
  EXPECT_EQ(QApplication::focusWidget(), form->txtCalKitElementFMin);
  EXPECT_EQ(hooks.beeps, 1);
  form->txtCalKitElementFMin->selectAll();
  QTest::keyClicks(form->txtCalKitElementFMin, "0.5");
  form->txtCalKitElementFMax->setFocus();
  QApplication::processEvents();
  // A valid value clears the style sheet again.
  EXPECT_TRUE(form->txtCalKitElementFMin->styleSheet().isEmpty());
  QTest::mouseClick(form->cmdUpdateCalElement, Qt::LeftButton);
  // FMin is typed in GHz: 0.5 is saved as 5e8.
  EXPECT_DOUBLE_EQ(form->Editor().EditedSet()->CalKits().Item(1)->Element(1)->FMin, 5e8);
}

TEST_F(CalKitsUi, TypeAndDefinitionOptionsLayThePaneOut) {
  set = std::make_shared<clsVNACalKitManager>();
  form->Load();
  form->Editor().BeginEdit(set, true);
  form->show();
  QApplication::processEvents();
  QTest::mouseClick(form->optCalKitElementType[2], Qt::LeftButton);
  EXPECT_EQ(form->lblElementTerm[1]->text(), "L1 (pH / f)");
  // The S-parameters option shows its frame in place of the delay frame and marks the element
  // changed.
  QTest::mouseClick(form->optElementProperties[1], Qt::LeftButton);
  EXPECT_TRUE(form->fraElementSParameters->isVisible());
  EXPECT_FALSE(form->fraElementDelay->isVisible());
  EXPECT_EQ(form->fraCalElement->title(), "Cal Element: F-Open *");
  QTest::mouseClick(form->cmdUpdateCalElement, Qt::LeftButton);
  // Saving with no Touchstone file picked is refused with this box.
  EXPECT_EQ(Boxes(), std::vector<std::string>{"There are no S-Parameters in the Coefficients definition"});
  const std::string file = tmp.Write("FO012.s1p", OnePort());
  prompts.touchstones = {file};
  QTest::mouseClick(form->cmdTouchStoneSelect, Qt::LeftButton);
  // The field shows the picked file's base name without its extension.
  EXPECT_EQ(form->txtTouchStoneFile->text(), "FO012");
  QTest::mouseClick(form->cmdUpdateCalElement, Qt::LeftButton);
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(form->fraCalElement->title(), "Cal Element: F-Open");
  // Connector and gender picks reach the element.
  form->cmbElementConnector[0]->setFocus();
  // Key Down moves the connector to the next entry, "SMA", and marks the element changed.
  QTest::keyClick(form->cmbElementConnector[0], Qt::Key_Down);
  EXPECT_EQ(form->fraCalElement->title(), "Cal Element: F-Open *");
  QTest::mouseClick(form->cmdUpdateCalElement, Qt::LeftButton);
  EXPECT_EQ(form->Editor().CurrentCalElement()->PortConnector1, "SMA");
}

}  // namespace

namespace {

// The window's own questions: the program's input box and the platform's folder chooser.
TEST(CalKitsUiPrompts, InputBoxAndFolderChooserOnScreen) {
  // Passes no prompts fake, so the real input box and folder chooser appear. The ini file is moved
  // into a temp folder and restored at the end.
  QtTestApp();
  TempDir tmp;
  const std::string previousIni = IniFileName;
  IniFileName = tmp.File("Torvan.ini");
  FakeHooks hooks;
  FakeFileDialog dialog;
  auto set = std::make_shared<clsVNACalKitManager>();
  {
    frmCalKits form(nullptr, &dialog);
    form.Editor().DebugModeOverride = true;
    form.Load();
    form.Editor().BeginEdit(set, true);
    form.show();
    // WhenModal acts on the dialog once it opens inside the clicked command.
    WhenModal<frmMyInputBox>([](frmMyInputBox* box) {
      EXPECT_EQ(box->windowTitle(), "New Cal Kit");
      EXPECT_EQ(box->lblPrompt->text(), "Name of the new Cal Kit");
      QTest::keyClicks(box->txtInput, "Typed kit");
      box->cmdOK->click();
    });
    QTest::mouseClick(form.cmdNewCalKit, Qt::LeftButton);
    EXPECT_EQ(form.lstCalKits->count(), 2);
    EXPECT_EQ(form.lstCalKits->currentItem()->text(), "Typed kit");

    WhenModal<QFileDialog>([&tmp](QFileDialog* d) {
      EXPECT_EQ(d->windowTitle(), "Source for Export to Drive");
      EXPECT_EQ(d->fileMode(), QFileDialog::Directory);
      d->setDirectory(QString::fromStdString(tmp.Path()));
      // accept is queued so that it runs inside the dialog's own loop, after the directory is set.
      QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
    });
    QTest::mouseClick(form.cmdGetExportSource, Qt::LeftButton);
    EXPECT_EQ(form.Editor().ExportCreatedSource, tmp.Path() + "/");
    form.Unload();
  }
  // Unload wrote the chosen source folder, with its trailing "/", to the ini file.
  EXPECT_EQ(GetIniSetting("", "frmCalKits", "ExportCreatedSource"), tmp.Path() + "/");
  IniFileName = previousIni;
}

TEST(CalKitsUiPrompts, LabellingWithoutTheServiceIsAnError) {
  UDisksLabeller labeller;
  TempDir tmp;
  // A plain temp folder given to SetLabel must raise a nonzero error.
  EXPECT_NE(ErrorOf([&] { labeller.SetLabel(tmp.Path(), "Dovex-SMA"); }), 0);
}

}  // namespace
