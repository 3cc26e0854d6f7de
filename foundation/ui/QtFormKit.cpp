#include "foundation/ui/QtFormKit.h"

#include <cmath>

#include <QFontDatabase>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QWidget>

#include "foundation/EntryKeys.h"
#include "foundation/Twips.h"

namespace {

// Characters (code points) before a UTF-16 position and the UTF-16 position of a character.
int32_t CharsBefore(const QString& s, int units) {
  int32_t chars = 0;
  for (int i = 0; i < units && i < s.size(); ++i)
    if (!s.at(i).isLowSurrogate()) ++chars;
  return chars;
}

int UnitsOf(const QString& s, int32_t chars) {
  int i = 0;
  for (; i < s.size() && chars > 0; --chars) {
    ++i;
    if (i < s.size() && s.at(i).isLowSurrogate()) ++i;
  }
  return i;
}

QFont Family(const QStringList& preferred, QFontDatabase::SystemFont fallback, double points, bool bold) {
  QFont font = QFontDatabase::systemFont(fallback);
  QStringList families = preferred;
  families << font.family();
  font.setFamilies(families);
  font.setPointSizeF(points);
  font.setBold(bold);
  return font;
}

}  // namespace

double LogicalDpi(const QWidget* widget) {
  QScreen* screen = widget ? widget->screen() : nullptr;
  if (!screen && qobject_cast<QGuiApplication*>(QCoreApplication::instance())) screen = QGuiApplication::primaryScreen();
  return screen ? screen->logicalDotsPerInch() : StandardDpi;
}

int TwipsToPx(double twips, const QWidget* widget) {
  return static_cast<int>(std::lround(TwipsToPixels(twips, LogicalDpi(widget))));
}

double PxToTwips(double pixels, const QWidget* widget) { return PixelsToTwips(pixels, LogicalDpi(widget)); }

void PlaceTwips(QWidget* control, double left, double top, double width, double height) {
  const int x = TwipsToPx(left, control), y = TwipsToPx(top, control);
  control->setGeometry(x, y, TwipsToPx(left + width, control) - x, TwipsToPx(top + height, control) - y);
}

void SetFixedClientTwips(QWidget* window, double width, double height) {
  window->setFixedSize(TwipsToPx(width, window), TwipsToPx(height, window));
}

void ResizeClientTwips(QWidget* window, double width, double height) {
  window->resize(TwipsToPx(width, window), TwipsToPx(height, window));
}

QFont FormFont(double points, bool bold) {
  return Family({"Segoe UI"}, QFontDatabase::GeneralFont, points, bold);
}

QFont FixedPitchFont(double points) {
  QFont font = Family({"Courier New"}, QFontDatabase::FixedFont, points, false);
  font.setStyleHint(QFont::TypeWriter);
  return font;
}

void CentreOn(QWidget* window, const QWidget* owner) {
  QRect area;
  if (owner && owner->isVisible()) area = owner->window()->frameGeometry();
  else if (QScreen* screen = window->screen()) area = screen->availableGeometry();
  if (area.isNull()) return;
  QRect frame = window->frameGeometry();
  frame.moveCenter(area.center());
  window->move(frame.topLeft());
}

EntryText ReadEntryText(const QLineEdit* field) {
  const QString text = field->text();
  EntryText e;
  e.Text = text.toStdString();
  if (field->hasSelectedText()) {
    const int start = field->selectionStart();
    e.SelStart = CharsBefore(text, start);
    e.SelLength = CharsBefore(text, start + field->selectionLength()) - e.SelStart;
  } else {
    e.SelStart = CharsBefore(text, field->cursorPosition());
  }
  return e;
}

void WriteEntryText(QLineEdit* field, const EntryText& e) {
  const QString text = QString::fromStdString(e.Text);
  if (field->text() != text) field->setText(text);
  const int start = UnitsOf(text, e.SelStart);
  if (e.SelLength > 0) field->setSelection(start, UnitsOf(text, e.SelStart + e.SelLength) - start);
  else field->setCursorPosition(start);
}
