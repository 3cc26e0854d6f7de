// "Select Port Connectors" and the "Deembed" box on screen: their controls, the lists and
// buttons used as a user uses them, the modal display and its ends, and the keys of the fields.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <cmath>

#include "caltools/ui/frmCalKits.h"
#include "caltools/ui/frmPortConnectors.h"
#include "caltools/ui/uctVNACalSet.h"
#include "foundation/ui/frmMyInputBox.h"
#include "tests/caltools/MeasurementBench.h"
#include "tests/support/FakeHooks.h"
#include "tests/support/QtTestApp.h"

namespace MT = VNAMeasType;

namespace {

// Clicks the list's entry as a user does.
void ClickEntry(QListWidget* list, const QString& text) {
  // findItems with exact matching must return exactly one entry, so a missing or repeated caption
  // fails here; ASSERT inside a void helper returns from the helper, and the calling test then
  // stops at the fatal failure.
  const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
  ASSERT_EQ(found.size(), 1) << text.toStdString();
  // Clicking the centre of the item's rectangle on the viewport runs the list's own click and
  // selection handling, which setting the current item in code would not.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found[0]).center());
}

QString Current(const QListWidget* list) {
  // An entry that is current but not selected reads as "", so a list with nothing chosen compares
  // equal to the empty string.
  return list->currentItem() && list->currentItem()->isSelected() ? list->currentItem()->text() : "";
}

// Starts the application before the fixture's widgets are made.
struct WithApp {
  // Base classes are built before members, so naming WithApp as a base makes the application exist
  // before the frmPortConnectors member, a widget, is constructed.
  WithApp() { QtTestApp(); }
};

class PortConnectorsUi : public ::testing::Test, WithApp {
 protected:
  PortConnectorsUi() {
    // The data set is emptied and given two sets: a port 1 reflection with open, short and load,
    // and a through from generator port 1 to measure port 2; no set uses port 3.
    clsVNADataSet& ds = *m->MeasureSetup()->DataSet();
    ds.CalSets().Clear();
    auto add = [&ds](const char* key, int32_t type, int16_t measure, int16_t generator) {
      clsVNACalSet::Ptr cs = ds.AddCalSet(key);
      cs->MeasurementType = type;
      cs->MeasurePort = measure;
      cs->GeneratorPort = generator;
    };
    add("P1-P1", MT::Reflection | MT::Open | MT::Short | MT::Load, 1, 1);
    add("P2-P1", MT::Transmission | MT::Through, 2, 1);
  }
  ~PortConnectorsUi() override {
    // Unload only runs when the window is still loaded; an earlier close can already have unloaded
    // it.
    if (form.Loaded()) form.Unload();
  }
  // Members are built in declaration order, so the fake hooks are in place before the measurement,
  // the kit manager and the window exist.
  FakeHooks hooks;
  clsVNAMeasurement::Ptr m = std::make_shared<clsVNAMeasurement>();
  clsVNACalKitManager::Ptr mgr = std::make_shared<clsVNACalKitManager>();
  frmPortConnectors form;
};

}  // namespace

TEST_F(PortConnectorsUi, MissingArgumentsShowNothing) {
  // Either argument null returns false before the window is loaded or shown.
  EXPECT_FALSE(form.GetPortConnectors(nullptr, mgr));
  EXPECT_FALSE(form.GetPortConnectors(m, nullptr));
  EXPECT_FALSE(form.isVisible());
  EXPECT_FALSE(form.Loaded());
}

// A new user: SMA male on port 1 finds nothing in the Generic kit, Generic male finds its female
// standards; Ok with everything found closes at once.
TEST_F(PortConnectorsUi, ChoosingConnectorsAsANewUser) {
  bool checked = false;
  // The handler is registered first because GetPortConnectors runs the window modally and only
  // returns after it closes; the handler drives the open window.
  WhenModal<frmPortConnectors>([&](frmPortConnectors* f) {
    EXPECT_EQ(f->windowTitle(), "Select Port Connectors");
    EXPECT_EQ(f->fraPort[1]->title(), "Port 2");
    EXPECT_EQ(f->fraPort[2]->toolTip(), "Connector settings at the Calibration point for Port 3");
    EXPECT_EQ(f->lblPortConnector[0]->text(), "Connector:");
    EXPECT_EQ(f->lblPortCalElement[0]->text(), "Element:");
    EXPECT_EQ(f->lblCalThrough[2]->text(), "Through");
    EXPECT_EQ(f->cmdCalKits->toolTip(), "Set up Calibration Kits");
    // Index 0 is Port 1, as fraPort[1] is titled "Port 2"; port 1 offers 3 genders and 6
    // connectors.
    EXPECT_EQ(f->lstPortGender[0]->count(), 3);
    EXPECT_EQ(f->lstPortConnector[0]->count(), 6);
    EXPECT_EQ(Current(f->lstPortConnector[0]), "Generic");
    EXPECT_EQ(Current(f->lstPortGender[0]), "Female");
    // Port 3 is not used: disabled, its kit and element labels hidden, its row captions shown.
    EXPECT_FALSE(f->fraPort[2]->isEnabled());
    EXPECT_FALSE(f->lstPortConnector[2]->isEnabled());
    EXPECT_FALSE(f->lblCalKitOpen[2]->isVisible());
    EXPECT_TRUE(f->lblCalOpen[2]->isVisible());
    EXPECT_FALSE(f->lblCalKitOpen[1]->isVisible());
    EXPECT_TRUE(f->lblCalKitThrough[1]->isVisible());
    EXPECT_EQ(f->lblCalElementOpen[0]->text(), "M-Open");

    ClickEntry(f->lstPortConnector[0], "SMA");
    ClickEntry(f->lstPortGender[0], "Male");
    // A click writes straight into the set-up's port; Male is stored as gender 1.
    EXPECT_EQ(m->MeasureSetup()->MeasureP1()->PortConnector(), "SMA");
    EXPECT_EQ(m->MeasureSetup()->MeasureP1()->PortGender(), 1);
    EXPECT_EQ(f->lblCalKitOpen[0]->text(), "Not Found");
    EXPECT_EQ(f->lblCalElementOpen[0]->text(), "");
    EXPECT_EQ(f->lblCalKitThrough[1]->text(), "Not Found");

    ClickEntry(f->lstPortConnector[0], "Generic");
    EXPECT_EQ(f->lblCalKitOpen[0]->text(), "Generic");
    EXPECT_EQ(f->lblCalElementOpen[0]->text(), "F-Open");
    EXPECT_EQ(f->lblCalElementLoad[0]->text(), "F-Load");
    // Male at port 1 and female at port 2 take the female-male through.
    EXPECT_EQ(f->lblCalElementThrough[0]->text(), "FM-Thru");
    EXPECT_EQ(f->lblCalElementThrough[1]->text(), "FM-Thru");
    QTest::mouseClick(f->cmdOk, Qt::LeftButton);
    // Set only after the last step, so a handler that stopped early leaves it false.
    checked = true;
  });
  // Ok with every element found returns true and asks nothing; the window is hidden but stays
  // loaded, and the reflection set has been given a kit.
  EXPECT_TRUE(form.GetPortConnectors(m, mgr));
  EXPECT_TRUE(checked);
  EXPECT_TRUE(hooks.boxes.empty());
  EXPECT_FALSE(form.isVisible());
  EXPECT_TRUE(form.Loaded());
  EXPECT_TRUE(m->MeasureSetup()->CalSet("P1-P1")->CalKit());
}

TEST_F(PortConnectorsUi, OkAsksForMissingElementsAndCancelKeepsTheClicks) {
  bool checked = false;
  WhenModal<frmPortConnectors>([&](frmPortConnectors* f) {
    ClickEntry(f->lstPortConnector[1], "N");
    // The queued No answers the "Exit anyway?" box, so Ok is refused and the window stays open.
    hooks.answers = {MsgBox::ResultNo};
    QTest::mouseClick(f->cmdOk, Qt::LeftButton);
    ASSERT_EQ(hooks.boxes.size(), 1u);
    EXPECT_EQ(hooks.boxes[0].prompt, "Not all calibration elements are found. Exit anyway?");
    EXPECT_TRUE(f->isVisible());
    QTest::mouseClick(f->cmdCancel, Qt::LeftButton);
    checked = true;
  });
  // Cancel returns false, yet the connector clicked before it has already been written to port 2's
  // set-up.
  EXPECT_FALSE(form.GetPortConnectors(m, mgr));
  EXPECT_TRUE(checked);
  EXPECT_EQ(m->MeasureSetup()->MeasureP2()->PortConnector(), "N");
  // The next opening fills the window again from the set-up; the close box ends it like Cancel and
  // unloads the window.
  WhenModal<frmPortConnectors>([&](frmPortConnectors* f) {
    EXPECT_EQ(Current(f->lstPortConnector[1]), "N");
    EXPECT_EQ(f->lblCalKitThrough[0]->text(), "Not Found");
    f->close();
  });
  EXPECT_FALSE(form.GetPortConnectors(m, mgr));
  EXPECT_FALSE(form.Loaded());
}

TEST_F(PortConnectorsUi, CalKitsOpensTheEditorModallyAndNewConnectorsComeNextTime) {
  bool edited = false;
  WhenModal<frmPortConnectors>([&](frmPortConnectors* f) {
    WhenModal<frmCalKits>([&](frmCalKits* kits) {
      WhenModal<frmMyInputBox>([](frmMyInputBox* box) {
        QTest::keyClicks(box->txtInput, "7mm");
        box->cmdOK->click();
      });
      // The input box handler is registered before the click that opens it; it types "7mm" and
      // confirms, adding that connector in the kit editor.
      QTest::mouseClick(kits->cmdNewConnector, Qt::LeftButton);
      QTest::mouseClick(kits->cmdOk, Qt::LeftButton);
      edited = true;
    });
    QTest::mouseClick(f->cmdCalKits, Qt::LeftButton);
    EXPECT_TRUE(mgr->Connectors().Exists("7mm"));
    // The open window's lists are not refilled after the editor closes: still 6 entries and the
    // same element.
    EXPECT_EQ(f->lstPortConnector[0]->count(), 6);
    EXPECT_EQ(f->lblCalElementOpen[0]->text(), "M-Open");
    QTest::mouseClick(f->cmdCancel, Qt::LeftButton);
  });
  EXPECT_FALSE(form.GetPortConnectors(m, mgr));
  EXPECT_TRUE(edited);
  WhenModal<frmPortConnectors>([&](frmPortConnectors* f) {
    EXPECT_EQ(f->lstPortConnector[2]->count(), 7);
    // Only the next opening lists the new connector, as the 7th entry at index 6.
    EXPECT_EQ(f->lstPortConnector[2]->item(6)->text(), "7mm");
    QTest::mouseClick(f->cmdOk, Qt::LeftButton);
  });
  EXPECT_TRUE(form.GetPortConnectors(m, mgr));
}

namespace {

class DeembedUi : public ::testing::Test, WithApp {
 protected:
  DeembedUi() {
    // The panel is parented to host, and Qt deletes children with their parent, so the raw pointer
    // is never deleted here; sub is declared after host and so is destroyed first, ending the
    // subscription before the panel goes.
    panel = new uctVNACalSet(&host);
    // A fixed "." makes "13.5" parse the same whatever the locale.
    panel->Panel().DecimalSeparator = ".";
    panel->SetVNAMeasurement(m);
    // The host's answer: renormalise, select again.
    sub = panel->DeembedChanged().Subscribe([this] {
      ++changes;
      m->Renormalize();
      panel->SetCalSetIndex(panel->CalSetIndex());
    });
    // Showing the host lets focus and key events reach the line edits.
    host.show();
  }
  // Set-ups and sets are counted from 1; index 0 stands for no selection.
  clsVNACalSet::Ptr First() const { return m->MeasureSetups().Item(1)->CalSets().Item(1); }
  FakeHooks hooks;
  clsVNAMeasurement::Ptr m = bench::TwoTraces(0, 5);
  QWidget host;
  uctVNACalSet* panel = nullptr;
  Event<>::Subscription sub;
  int changes = 0;
};

}  // namespace

TEST_F(DeembedUi, ControlsAndTheirStates) {
  EXPECT_EQ(panel->fraDeembed->title(), "Deembed");
  EXPECT_EQ(panel->fraDeembed->toolTip(), "Deembed a Measurement from a Channel");
  EXPECT_EQ(panel->txtDeembedTime->toolTip(), "Remove a Delay");
  EXPECT_EQ(panel->txtDeembedAmp->toolTip(), "Remove an attenuation");
  EXPECT_EQ(panel->lblDeembedTimeUnit->text(), "ps");
  EXPECT_EQ(panel->lblDeembedAmpUnit->text(), "dB");
  EXPECT_EQ(panel->cmdDeembedSetThrough->toolTip(), "Use the current Measurement as Through reference");
  EXPECT_EQ(panel->cmdDeembedReset->text(), "Reset");
  EXPECT_EQ(panel->lblCalSet->text(), "---");
  // With no set selected the label reads "---" and Reset is disabled.
  EXPECT_FALSE(panel->cmdDeembedReset->isEnabled());
  // An empty return result is enough to enable Set Open and Set Short; Set Through stays off
  // without through data.
  First()->SetReturnData(std::make_shared<clsVNAData>());
  panel->SetCalSetIndex(1);
  EXPECT_EQ(panel->lblCalSet->text(), "S11");
  EXPECT_EQ(panel->txtDeembedTime->text(), "0");
  EXPECT_EQ(panel->txtDeembedAmp->text(), "0");
  EXPECT_TRUE(panel->cmdDeembedSetOpen->isEnabled());
  EXPECT_TRUE(panel->cmdDeembedSetShort->isEnabled());
  EXPECT_FALSE(panel->cmdDeembedSetThrough->isEnabled());
  EXPECT_TRUE(panel->cmdDeembedReset->isEnabled());
  // An index beyond the sets falls back to 0 and clears the fields and the label.
  panel->SetCalSetIndex(99);
  EXPECT_EQ(panel->CalSetIndex(), 0);
  EXPECT_EQ(panel->txtDeembedTime->text(), "");
  EXPECT_EQ(panel->lblCalSet->text(), "---");
}

TEST_F(DeembedUi, TypingEnterEscapeAndLeavingTheField) {
  panel->SetCalSetIndex(1);
  panel->txtDeembedTime->setFocus();
  panel->txtDeembedTime->selectAll();
  QTest::keyClicks(panel->txtDeembedTime, "13.5");
  QTest::keyClick(panel->txtDeembedTime, Qt::Key_Return);
  // 13.5 ps is rounded to a whole 14 ps, stored in seconds, in both set-ups' sets, with one change
  // raised.
  EXPECT_EQ(First()->DeembedTime, 14e-12);
  EXPECT_EQ(m->MeasureSetups().Item(2)->CalSets().Item(1)->DeembedTime, 14e-12);
  EXPECT_EQ(panel->txtDeembedTime->text(), "14");
  EXPECT_EQ(changes, 1);
  // Escape brings the shown value back.
  panel->txtDeembedTime->selectAll();
  QTest::keyClicks(panel->txtDeembedTime, "77");
  QTest::keyClick(panel->txtDeembedTime, Qt::Key_Escape);
  EXPECT_EQ(panel->txtDeembedTime->text(), "14");
  // Not a number: restored, a beep, nothing changed; also on leaving the field.
  panel->txtDeembedAmp->setFocus();
  QTest::keyClicks(panel->txtDeembedAmp, "x");
  // The keypad Enter applies the field as Return does.
  QTest::keyClick(panel->txtDeembedAmp, Qt::Key_Enter);
  EXPECT_EQ(panel->txtDeembedAmp->text(), "0");
  EXPECT_EQ(hooks.beeps, 1);
  panel->txtDeembedAmp->selectAll();
  QTest::keyClicks(panel->txtDeembedAmp, "6");
  // Another window taking the focus is no leaving of the field.
  QFocusEvent away(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
  QApplication::sendEvent(panel->txtDeembedAmp, &away);
  // DeembedAmp still holds 1, the 0 dB factor, so "6" was not applied on this focus loss.
  EXPECT_EQ(First()->DeembedAmp, 1);
  EXPECT_EQ(changes, 1);
  // Leaving the field (sent directly: an offscreen window need not be the active one).
  QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
  QApplication::sendEvent(panel->txtDeembedAmp, &out);
  // A tab away applies "6": 6 dB gives 10^(6/20) = 10^0.3 ≈ 1.995.
  EXPECT_DOUBLE_EQ(First()->DeembedAmp, std::pow(10.0, 0.3));
  EXPECT_EQ(panel->txtDeembedAmp->text(), "6");
  EXPECT_EQ(changes, 2);
  // Busy is false again once the host's handler has returned.
  EXPECT_FALSE(panel->Panel().Busy());
}

TEST_F(DeembedUi, ButtonsApplyAndReset) {
  std::vector<double> f = bench::Frequencies(*m->MeasureSetups().Item(1));
  for (const auto& s : m->MeasureSetups()) {
    auto d = std::make_shared<clsVNAData>();
    d->SetFData(bench::Frequencies(*s));
    // Every set-up's first set reads the constant 0.5 + 0.5j at every point.
    d->SetRIQData(bench::ToIQ(std::vector<bench::cplx>(f.size(), bench::cplx(0.5, 0.5))));
    s->CalSets().Item(1)->SetReturnData(d);
  }
  // Renormalising before the selection brings the results into the state the buttons are judged
  // from.
  m->Renormalize();
  panel->SetCalSetIndex(1);
  ASSERT_TRUE(panel->cmdDeembedSetOpen->isEnabled());
  QTest::mouseClick(panel->cmdDeembedSetOpen, Qt::LeftButton);
  EXPECT_EQ(First()->DeembedType, 2);
  // Set Open makes type 2 and divides the result by itself, leaving 1 + 0j at each point.
  EXPECT_LT(bench::MaxError(First()->ReturnData()->Sxx(), [](size_t) { return bench::cplx(1, 0); }), 1e-12);
  QTest::mouseClick(panel->cmdDeembedReset, Qt::LeftButton);
  EXPECT_EQ(First()->DeembedType, 0);
  // Reset gives type 0 and the bare 0.5 + 0.5j again; each button raised one change, 2 in all.
  EXPECT_LT(bench::MaxError(First()->ReturnData()->Sxx(), [](size_t) { return bench::cplx(0.5, 0.5); }), 1e-12);
  EXPECT_EQ(changes, 2);
}
