/*
 * Tests the value field's widget through real keystrokes, clicks and resizes in a shown window.
 * Each test builds a fresh Form whose field reads DataType 8, its limits and caption from a
 * PropertyBag, then takes the keyboard focus in its value box. Typed text is committed by Return
 * or Tab, and a commit that fails or is cancelled keeps the focus in the box. The other tests
 * cover double clicks, the check box of DataType 0 and the caption hidden in a narrow field.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "platform/PropertyBag.h"
#include "tests/support/FakeHooks.h"
#include "tests/support/QtTestApp.h"
#include "widgets/ui/uctTvpControl.h"

namespace {

// A field of DataType 8 (thousandths of a dB) in a window with a second box to tab to.
struct Form {
  // Declared first so the application exists before the window and the field are built.
  QApplication& app = QtTestApp();
  QWidget window;
  uctTvpControl* field;
  QLineEdit* other;
  Form() {
    window.resize(300, 80);
    field = new uctTvpControl(&window);
    PropertyBag bag;
    bag.Set("DataType", int32_t{8});
    // Stored as a host form stores them: the limits differ from their omission defaults.
    bag.Set("Min", -100000.0);
    bag.Set("Max", 100000.0);
    bag.Set("Caption", std::string("Level"));
    field->ReadProperties(bag);
    field->setGeometry(0, 0, 240, 25);
    other = new QLineEdit(&window);
    other->setGeometry(0, 40, 100, 22);
    window.show();
    // The window must be active for the box to hold focus, so that hasFocus checks and Tab moves
    // work.
    QApplication::setActiveWindow(&window);
    field->txtValue->setFocus();
    QApplication::processEvents();
  }
};

TEST(TvpUi, TypingEnterAndTabCommit) {
  Form f;
  std::vector<double> olds;
  f.field->ValueChange.Connect([&](TvpValue& old, bool&) {
    olds.push_back(std::holds_alternative<double>(old) ? std::get<double>(old) : std::get<int32_t>(old));
  });
  EXPECT_EQ(f.field->UnitText(), "dB");
  f.field->txtValue->selectAll();
  QTest::keyClicks(f.field->txtValue, "-3.5");
  QTest::keyClick(f.field->txtValue, Qt::Key_Return);
  // DataType 8 stores thousandths, so "-3.5" typed becomes -3500; the one old value is the
  // starting 0.
  EXPECT_DOUBLE_EQ(std::get<double>(f.field->Value()), -3500);
  EXPECT_EQ(olds, std::vector<double>{0});

  f.field->txtValue->selectAll();
  QTest::keyClicks(f.field->txtValue, "2");
  // Tab commits as Return does and then moves the focus on to the second box.
  QTest::keyClick(f.field->txtValue, Qt::Key_Tab);
  EXPECT_DOUBLE_EQ(std::get<double>(f.field->Value()), 2000);
  EXPECT_TRUE(f.other->hasFocus());
}

TEST(TvpUi, InvalidTextKeepsTheFocusAndTurnsRed) {
  Form f;
  FakeHooks hooks;
  f.field->txtValue->selectAll();
  QTest::keyClicks(f.field->txtValue, "x1");
  QTest::keyClick(f.field->txtValue, Qt::Key_Tab);
  EXPECT_TRUE(f.field->txtValue->hasFocus());
  EXPECT_EQ(hooks.beeps, 1);
  // The failed commit paints the box red, 255, 128, 128.
  EXPECT_EQ(f.field->txtValue->palette().color(QPalette::Base), QColor(255, 128, 128));
  QTest::keyClick(f.field->txtValue, Qt::Key_Escape);  // the value shown again
  // Escape shows the unchanged stored value again and clears the red.
  EXPECT_EQ(f.field->ValueText(), "0");
  EXPECT_NE(f.field->txtValue->palette().color(QPalette::Base), QColor(255, 128, 128));
}

TEST(TvpUi, CancelledCommitRestoresTheValueAndKeepsTheFocus) {
  Form f;
  f.field->SetValue(1000.0);
  f.field->ValueChange.Connect([](TvpValue&, bool& cancel) { cancel = true; });
  f.field->txtValue->selectAll();
  QTest::keyClicks(f.field->txtValue, "7");
  QTest::keyClick(f.field->txtValue, Qt::Key_Tab);
  EXPECT_DOUBLE_EQ(std::get<double>(f.field->Value()), 1000);
  // The box is set back to the kept 1000 thousandths, shown as 1.
  EXPECT_EQ(f.field->ValueText(), "1");
  EXPECT_TRUE(f.field->txtValue->hasFocus());
}

TEST(TvpUi, DoubleClickAndCheckBox) {
  Form f;
  int clicks = 0;
  f.field->FieldClick.Connect([&] { ++clicks; });
  QTest::mouseDClick(f.field->txtValue, Qt::LeftButton);
  EXPECT_EQ(clicks, 1);

  f.field->SetDataType(0);
  // Called by hand so the check box replaces the text box after the type change.
  f.field->LayoutField();
  EXPECT_TRUE(f.field->chkValue->isVisibleTo(f.field));
  EXPECT_FALSE(f.field->txtValue->isVisibleTo(f.field));
  int events = 0;
  f.field->ValueChange.Connect([&](TvpValue&, bool&) { ++events; });
  f.field->SetValue(1.0);  // the field's own write is no click
  EXPECT_EQ(events, 1);
  EXPECT_TRUE(f.field->chkValue->isChecked());
  // A real click unchecks the box, raising the second event and storing integer 0.
  f.field->chkValue->click();
  EXPECT_EQ(events, 2);
  EXPECT_EQ(std::get<int32_t>(f.field->Value()), 0);
}

TEST(TvpUi, NarrowFieldHidesTheCaption) {
  Form f;
  EXPECT_TRUE(f.field->lblCaption->isVisibleTo(f.field));
  // 618 twips of box, 30 between the parts, the unit's own width: no room for the caption.
  f.field->resize(50, 25);
  EXPECT_FALSE(f.field->lblCaption->isVisibleTo(f.field));
}

}  // namespace
