/*
 * Helpers for building forms on Qt in twips and with chosen fonts. Twip values are converted to
 * pixels through the logical DPI of the widget's screen, and captions are fitted to their buttons.
 * Line edits are read and written in code-point positions while Qt works in UTF-16 units;
 * CharsBefore and UnitsOf convert between the two, as inverses of each other, for ReadEntryText
 * and WriteEntryText.
 */
#include "foundation/ui/QtFormKit.h"

#include <algorithm>
#include <cmath>

#include <QFontDatabase>
#include <QGuiApplication>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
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
  // Each character steps one unit, or two when a low surrogate follows. In the same text, 2
  // characters end at unit 3, and counts past the end stop at the text's length.
  for (; i < s.size() && chars > 0; --chars) {
    ++i;
    if (i < s.size() && s.at(i).isLowSurrogate()) ++i;
  }
  return i;
}

QFont Family(const QStringList& preferred, QFontDatabase::SystemFont fallback, double points, bool bold) {
  QFont font = QFontDatabase::systemFont(fallback);
  QStringList families = preferred;
  // The system font's family is appended as the last choice, for when the preferred one is
  // missing.
  families << font.family();
  font.setFamilies(families);
  font.setPointSizeF(points);
  font.setBold(bold);
  return font;
}

// The caption as it shows: access-key marks gone, a doubled ampersand single.
QString Shown(const QString& caption) {
  QString s;
  for (qsizetype i = 0; i < caption.size(); ++i) {
    // A trailing lone ampersand stays as it is.
    if (caption[i] == '&' && i + 1 < caption.size()) ++i;
    s += caption[i];
  }
  return s;
}

int LongestLine(const QFontMetrics& m, const QString& text) {
  int widest = 0;
  for (const QString& line : text.split('\n')) widest = std::max(widest, m.horizontalAdvance(line));
  return widest;
}

}  // namespace

double LogicalDpi(const QWidget* widget) {
  QScreen* screen = widget ? widget->screen() : nullptr;
  if (!screen && qobject_cast<QGuiApplication*>(QCoreApplication::instance())) screen = QGuiApplication::primaryScreen();
  // With no widget screen and no GUI, the result falls back to StandardDpi.
  return screen ? screen->logicalDotsPerInch() : StandardDpi;
}

int TwipsToPx(double twips, const QWidget* widget) {
  return static_cast<int>(std::lround(TwipsToPixels(twips, LogicalDpi(widget))));
}

double PxToTwips(double pixels, const QWidget* widget) { return PixelsToTwips(pixels, LogicalDpi(widget)); }

void PlaceTwips(QWidget* control, double left, double top, double width, double height) {
  const int x = TwipsToPx(left, control), y = TwipsToPx(top, control);
  // Converting the right and bottom edges rather than the sizes rounds each edge once, so controls
  // that meet in twips also meet in pixels.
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

void FitCaption(QPushButton* button) {
  QStyleOptionButton option;
  option.initFrom(button);
  option.rect = button->rect();
  option.text = button->text();
  // The usable room is the style's content area less 2 pixels on each side and 1 at top and
  // bottom.
  const QRect room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button).adjusted(2, 1, -2, -1);
  QFontMetrics metrics(button->font());
  const QString caption = button->text();
  if (LongestLine(metrics, Shown(caption)) <= room.width()) return;
  const qsizetype blank = caption.indexOf(' ');
  // A break at the first blank is tried only for a one-line caption whose blank is not at its
  // start, and only when two lines fit in the height.
  if (blank > 0 && !caption.contains('\n') && 2 * metrics.lineSpacing() <= room.height()) {
    QString twoLines = caption;
    twoLines[blank] = '\n';
    if (LongestLine(metrics, Shown(twoLines)) <= room.width()) {
      button->setText(twoLines);
      return;
    }
  }
  QFont font = button->font();
  // Otherwise the font shrinks in steps of 0.25 points, never below 6, measured on the original
  // one-line caption. At 6 points it stays even if the caption is still too wide.
  while (font.pointSizeF() > 6 && LongestLine(QFontMetrics(font), Shown(caption)) > room.width())
    font.setPointSizeF(std::max(6.0, font.pointSizeF() - 0.25));
  button->setFont(font);
}

void CentreOn(QWidget* window, const QWidget* owner) {
  QRect area;
  // The area is the owner's top-level window frame while the owner is shown, else the available
  // area of the window's screen.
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
    // SelLength is not set here when nothing is selected.
    e.SelStart = CharsBefore(text, field->cursorPosition());
  }
  return e;
}

void WriteEntryText(QLineEdit* field, const EntryText& e) {
  const QString text = QString::fromStdString(e.Text);
  // setText would drop the selection and the undo history, so an unchanged text is left as it is.
  if (field->text() != text) field->setText(text);
  const int start = UnitsOf(text, e.SelStart);
  // A SelLength of 0 or less only places the cursor.
  if (e.SelLength > 0) field->setSelection(start, UnitsOf(text, e.SelStart + e.SelLength) - start);
  else field->setCursorPosition(start);
}
