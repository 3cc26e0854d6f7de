/*
 * Implements the core's user-interface hooks with Qt widgets. Each hook first checks whether a
 * QApplication exists and otherwise writes to standard error or returns a fallback. The busy flag
 * is shared: SetBusyCursor pushes or pops a wait cursor, and the message and input boxes push an
 * arrow cursor over it while they wait. Indicators and the debug box are held through QPointer, so
 * a destroyed widget reads as null and calls on it do nothing. Indicator colours are stored on the
 * widget itself and read back by ShapeColour.
 */
#include "foundation/ui/QtAppHooks.h"

#include <cstdio>

#include <QApplication>
#include <QMessageBox>
#include <QPalette>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>

#include "foundation/ui/QtColors.h"
#include "foundation/ui/frmMyInputBox.h"

namespace {

constexpr const char* kColourProperty = "torvanColour";

// Prompts arrive with CR LF line breaks, while Qt text uses LF alone.
QString ToQt(const std::string& text) { return QString::fromStdString(text).replace("\r\n", "\n"); }

// A QCoreApplication alone, as in command-line runs or tests, counts as no GUI.
bool HaveGui() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

struct ButtonSet {
  QMessageBox::StandardButton buttons[3];
  int count;
};

ButtonSet ButtonsOf(int32_t kind) {
  using B = QMessageBox;
  // The low three bits choose the button group; values outside the listed groups show OK only.
  switch (kind & 7) {
    case MsgBox::OKCancel: return {{B::Ok, B::Cancel, B::NoButton}, 2};
    case MsgBox::AbortRetryIgnore: return {{B::Abort, B::Retry, B::Ignore}, 3};
    case MsgBox::YesNoCancel: return {{B::Yes, B::No, B::Cancel}, 3};
    case MsgBox::YesNo: return {{B::Yes, B::No, B::NoButton}, 2};
    case MsgBox::RetryCancel: return {{B::Retry, B::Cancel, B::NoButton}, 2};
    default: return {{B::Ok, B::NoButton, B::NoButton}, 1};
  }
}

int32_t ResultOf(int button) {
  switch (button) {
    case QMessageBox::Ok: return MsgBox::ResultOK;
    case QMessageBox::Cancel: return MsgBox::ResultCancel;
    case QMessageBox::Abort: return MsgBox::ResultAbort;
    case QMessageBox::Retry: return MsgBox::ResultRetry;
    case QMessageBox::Ignore: return MsgBox::ResultIgnore;
    case QMessageBox::Yes: return MsgBox::ResultYes;
    case QMessageBox::No: return MsgBox::ResultNo;
    // Any other result, such as a box closed without one of these buttons, reads as Cancel.
    default: return MsgBox::ResultCancel;
  }
}

}  // namespace

QtAppHooks::QtAppHooks() = default;

// Deleting through the QPointer's data does nothing when the box was never created or is already
// gone.
QtAppHooks::~QtAppHooks() { delete m_inputBox.data(); }

std::string QtAppHooks::InputBox(const std::string& prompt, const std::string& title,
                                 const std::string& defaultText) {
  if (!HaveGui()) {
    std::fprintf(stderr, "%s: %s (no answer)\n", title.c_str(), ToQt(prompt).toStdString().c_str());
    return {};
  }
  // The box is created on the first question and kept, so later questions reuse the same window.
  if (!m_inputBox) m_inputBox = new frmMyInputBox();
  if (!title.empty()) m_inputBox->setWindowTitle(QString::fromStdString(title));
  const bool busy = m_busy;
  // The arrow override is pushed on top of the wait cursor and popped right after the answer,
  // leaving the busy state as it was.
  if (busy) QApplication::setOverrideCursor(Qt::ArrowCursor);
  std::optional<std::string> answer = m_inputBox->GetText(prompt, defaultText);
  if (busy) QApplication::restoreOverrideCursor();
  return answer.value_or(std::string());
}

int32_t QtAppHooks::ShowMessage(const std::string& prompt, int32_t buttons, const std::string& title) {
  if (!HaveGui()) {
    std::fprintf(stderr, "%s: %s\n", title.c_str(), ToQt(prompt).toStdString().c_str());
    return DefaultAnswer(buttons);
  }
  QMessageBox box(QApplication::activeWindow());
  box.setWindowTitle(QString::fromStdString(title));
  box.setText(ToQt(prompt));
  // Bits 0x70 choose the icon; any value outside the four listed shows no icon.
  switch (buttons & 0x70) {
    case MsgBox::Critical: box.setIcon(QMessageBox::Critical); break;
    case MsgBox::Question: box.setIcon(QMessageBox::Question); break;
    case MsgBox::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case MsgBox::Information: box.setIcon(QMessageBox::Information); break;
    default: box.setIcon(QMessageBox::NoIcon); break;
  }
  ButtonSet set = ButtonsOf(buttons);
  QMessageBox::StandardButtons all;
  for (int i = 0; i < set.count; ++i) all |= set.buttons[i];
  box.setStandardButtons(all);
  int def = (buttons & MsgBox::DefaultButton3) ? 2 : (buttons & MsgBox::DefaultButton2) ? 1 : 0;
  // A default button past the group's end falls back to the first. YesNo with DefaultButton3 gives
  // def 2, which is not below count 2, so Yes becomes the default.
  if (def >= set.count) def = 0;
  box.setDefaultButton(set.buttons[def]);
  // A busy cursor must not hide the pointer from the question.
  const bool busy = m_busy;
  if (busy) QApplication::setOverrideCursor(Qt::ArrowCursor);
  int answer = box.exec();
  if (busy) QApplication::restoreOverrideCursor();
  return ResultOf(answer);
}

void QtAppHooks::Beep() {
  if (HaveGui()) QApplication::beep();
}

void QtAppHooks::SetBusyCursor(bool busy) {
  // Ignoring a repeated state keeps Qt's override-cursor stack balanced: one push for each change
  // to busy, one pop for each change back.
  if (busy == m_busy) return;
  m_busy = busy;
  // The flag is kept even without a GUI, so BusyCursor still reports it.
  if (!HaveGui()) return;
  if (busy) QApplication::setOverrideCursor(Qt::WaitCursor);
  else QApplication::restoreOverrideCursor();
}

void QtAppHooks::AppendDebugText(const std::string& text) {
  if (!m_debugBox) return;
  // The cursor is moved to the end first, so the text lands at the bottom wherever the user
  // clicked; the view then scrolls to show it.
  m_debugBox->moveCursor(QTextCursor::End);
  m_debugBox->insertPlainText(ToQt(text) + "\n");
  m_debugBox->verticalScrollBar()->setValue(m_debugBox->verticalScrollBar()->maximum());
}

void QtAppHooks::SetDebugBox(QPlainTextEdit* box) { m_debugBox = box; }

void QtAppHooks::ClearDebugText() {
  if (m_debugBox) m_debugBox->clear();
}

void QtAppHooks::SetIndicator(Indicator which, int index, QWidget* shape) {
  // A null shape is stored as well; reads then give 0 and colour changes are ignored.
  m_indicators[{static_cast<int>(which), index}] = shape;
}

uint32_t QtAppHooks::IndicatorColour(Indicator which, int index) const {
  auto it = m_indicators.find({static_cast<int>(which), index});
  return it == m_indicators.end() || !it->second ? 0 : ShapeColour(it->second);
}

void QtAppHooks::SetIndicatorColour(Indicator which, int index, uint32_t colour) {
  auto it = m_indicators.find({static_cast<int>(which), index});
  if (it == m_indicators.end() || !it->second) return;
  SetShapeColour(it->second, colour);
}

int32_t QtAppHooks::SysColor(int index) const {
  // Without a QGuiApplication there is no palette, so DefaultSysColor answers.
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return DefaultSysColor(index);
  const QPalette p = QGuiApplication::palette();
  auto c = [&](QPalette::ColorRole role) { return FromQColor(p.color(QPalette::Active, role)); };
  // Indices without a palette role here go to DefaultSysColor. All roles come from the Active
  // group except index 17, which takes the Disabled group's text colour.
  switch (index) {
    case 0: return c(QPalette::Mid);
    case 1: return c(QPalette::Window);
    case 4: return c(QPalette::Window);
    case 5: return c(QPalette::Base);
    case 6: return c(QPalette::Shadow);
    case 7:
    case 8: return c(QPalette::WindowText);
    case 12: return c(QPalette::Mid);
    case 13: return c(QPalette::Highlight);
    case 14: return c(QPalette::HighlightedText);
    case 15: return c(QPalette::Button);
    case 16: return c(QPalette::Dark);
    case 17: return FromQColor(p.color(QPalette::Disabled, QPalette::Text));
    case 18: return c(QPalette::ButtonText);
    case 20: return c(QPalette::Light);
    case 21: return c(QPalette::Shadow);
    case 22: return c(QPalette::Midlight);
    case 23: return c(QPalette::ToolTipText);
    case 24: return c(QPalette::ToolTipBase);
    default: return DefaultSysColor(index);
  }
}

void SetShapeColour(QWidget* shape, uint32_t colour) {
  if (!shape) return;
  // The value is kept as a property, so ShapeColour returns exactly what was set, with no round
  // trip through QColor.
  shape->setProperty(kColourProperty, colour);
  QPalette p = shape->palette();
  p.setColor(QPalette::Window, ToQColor(static_cast<int32_t>(colour)));
  // Without auto-fill, the Window role would not be painted behind the widget. Making the widget
  // visible also shows an indicator that was hidden.
  shape->setAutoFillBackground(true);
  shape->setPalette(p);
  shape->setVisible(true);
  shape->update();
}

uint32_t ShapeColour(const QWidget* shape) {
  QVariant v = shape ? shape->property(kColourProperty) : QVariant();
  // A shape that was never painted, or a null one, reads as 0.
  return v.isValid() ? v.toUInt() : 0;
}
