/*
 * Shows a TvpCore as a caption label, a value box or check box, and a unit label in one row.
 * Setters and user input change Core first. Sync then copies Core's text, tick, lock state and
 * colours into the child widgets. LayoutField asks Core for positions in twips and converts them
 * to pixels. An event filter on the value box turns Return, Tab and loss of focus into commits,
 * and Escape into a cancel.
 */
#include "widgets/ui/uctTvpControl.h"

#include <cmath>

#include <QCheckBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include "foundation/Twips.h"
#include "foundation/modHelpers.h"
#include "widgets/ui/QtWidgetCanvas.h"

namespace {

// Rounds twips to the nearest pixel: at 15 twips per pixel, 3000 twips gives 200 pixels.
int Px(float twips) { return static_cast<int>(std::lround(twips / TwipsPerPixel)); }
float Tw(int pixels) { return static_cast<float>(pixels * TwipsPerPixel); }

void SetColour(QWidget* w, QPalette::ColorRole role, int32_t ole) {
  QPalette p = w->palette();
  p.setColor(role, QtWidgetCanvas::ToColor(ole));
  w->setPalette(p);
}

}  // namespace

uctTvpControl::uctTvpControl(QWidget* parent) : QWidget(parent) {
  // Only a non-empty separator replaces the one in Core's locale.
  if (!DecimalSeparator.empty()) Core.Locale.decimalSeparator = DecimalSeparator;
  setAutoFillBackground(true);
  lblCaption = new QLabel(this);
  txtValue = new QLineEdit(this);
  chkValue = new QCheckBox(this);
  lblUnit = new QLabel(this);
  chkValue->hide();
  txtValue->installEventFilter(this);
  chkValue->installEventFilter(this);
  connect(chkValue, &QCheckBox::toggled, this, [this](bool ticked) {
    // Sync sets Updating while it ticks the box, so a tick made by the code is not taken for a
    // user click.
    if (Core.Updating) return;
    Core.CheckClick(ticked);
    Sync();
  });
  resize(Px(3000), Px(345));
  Sync();
}

void uctTvpControl::SetValue(const TvpValue& value) {
  Core.SetValue(value);
  Sync();
}

void uctTvpControl::SetDataType(int32_t dataType) {
  Core.SetDataType(dataType);
  Sync();
}

void uctTvpControl::SetCaption(const std::string& caption) {
  Core.Caption = caption;
  lblCaption->setText(QString::fromStdString(caption));
}

void uctTvpControl::SetUnit(const std::string& unit) {
  Core.SetUnit(unit);
  Sync();
}

void uctTvpControl::SetLocked(bool locked) {
  Core.SetLocked(locked);
  Sync();
}

void uctTvpControl::SetEnabled(bool enabled) {
  Core.Enabled = enabled;
  setEnabled(enabled);
  txtValue->setEnabled(enabled);
}

void uctTvpControl::SetBackColor(int32_t oleColor) {
  Core.BackColor = oleColor;
  ApplyBackColor();
}

void uctTvpControl::SetAlign(int32_t align) {
  Core.Align = align;
  LayoutField();
}

void uctTvpControl::SetShowOptions(int32_t options) {
  Core.ShowOptions = options;
  LayoutField();
}

void uctTvpControl::SetValueWidth(float twips) {
  Core.ValueWidth = twips;
  LayoutField();
}

void uctTvpControl::SetTTT(const std::string& text) {
  Core.TTT = text;
  txtValue->setToolTip(QString::fromStdString(text));
}

std::string uctTvpControl::ValueText() const { return txtValue->text().toStdString(); }

void uctTvpControl::SetValueText(const std::string& text) {
  // The box's current text is handed to Core before the new text is set.
  Core.BoxText = ValueText();
  Core.SetValueText(text);
  Sync();
}

void uctTvpControl::CancelEdit() {
  Core.CancelEdit();
  Sync();
}

std::string uctTvpControl::UnitText() const { return lblUnit->text().toStdString(); }

void uctTvpControl::InitProperties() {
  Core.InitProperties();
  Sync();
  LayoutField();
}

void uctTvpControl::ReadProperties(const PropertyBag& bag) {
  // Whatever a faulty key leaves is shown all the same before the error goes on.
  struct Show {
    uctTvpControl& f;
    ~Show() {
      f.lblCaption->setText(QString::fromStdString(f.Core.Caption));
      f.ApplyBackColor();
      f.SetEnabled(f.Core.Enabled);
      f.Sync();
      f.LayoutField();
    }
  } show{*this};
  Core.ReadProperties(bag);
}

void uctTvpControl::WriteProperties(PropertyBag& bag) {
  Core.Caption = lblCaption->text().toStdString();
  Core.WriteProperties(bag);
}

void uctTvpControl::LayoutField() {
  // LayoutField calls Sync, and Sync calls LayoutField when the unit text changes. This flag ends
  // that loop. It also makes the resizeEvent raised by a resize here return at once.
  if (m_inLayout) return;
  m_inLayout = true;
  const float boxHeight = Tw(txtValue->sizeHint().height());
  const QSize unit = lblUnit->sizeHint();
  const TvpLayout l = Core.LayoutField(Tw(width()), Tw(height()), 0, boxHeight, Tw(unit.width()),
                                       Tw(unit.height()));
  // Core may ask for a new outer height, for example to fit the box's preferred height.
  if (l.resizeHeight) resize(width(), Px(l.outerHeight));
  const int boxTop = Px(l.boxTop), labelTop = Px(l.labelTop);
  const int boxWidth = Px(Core.ValueWidth), boxLeft = Px(l.boxLeft);
  txtValue->setGeometry(boxLeft, boxTop, boxWidth, Px(boxHeight));
  // The check box sits on the label row with the unit label's height, not on the text box's row.
  chkValue->setGeometry(boxLeft, labelTop, boxWidth, unit.height());
  chkValue->setLayoutDirection(l.checkBoxAtRight ? Qt::RightToLeft : Qt::LeftToRight);
  txtValue->setVisible(l.textVisible);
  chkValue->setVisible(l.checkVisible);
  lblUnit->setGeometry(Px(l.unitLeft), labelTop, unit.width(), unit.height());
  lblUnit->setAlignment((l.unitRightJustified ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
  lblUnit->setVisible(l.unitVisible);
  lblCaption->setGeometry(Px(l.captionLeft), labelTop, Px(l.captionWidth), unit.height());
  lblCaption->setAlignment((l.captionRightJustified ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
  lblCaption->setVisible(l.captionVisible);
  Sync();
  m_inLayout = false;
}

void uctTvpControl::resizeEvent(QResizeEvent*) { LayoutField(); }

bool uctTvpControl::Commit() {
  Core.BoxText = ValueText();
  const bool cancelled = Core.CommitText();
  // Sync runs whether or not the commit was cancelled.
  Sync();
  return cancelled;
}

bool uctTvpControl::eventFilter(QObject* watched, QEvent* event) {
  // The check box is also filtered, but its events go straight to the base class.
  if (watched != txtValue) return QWidget::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::KeyPress: {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        Commit();
        // Returning true swallows the key, so the line edit never acts on it.
        return true;
      }
      if (key == Qt::Key_Escape) {
        CancelEdit();
        return true;
      }
      // A cancelled commit swallows Tab so focus stays. Otherwise the key passes on and focus
      // moves as usual.
      if (key == Qt::Key_Tab || key == Qt::Key_Backtab) return Commit();  // cancelled: stays
      // Any other key marks the text as typed. The box colour Core then chooses is applied at
      // once.
      Core.KeyTyped();
      SetColour(txtValue, QPalette::Base, Core.BoxBackColor);
      return false;
    }
    case QEvent::FocusIn:
      // Selection is deferred to the next turn of the event loop, so the mouse press that gave
      // focus does not undo it.
      if (!Core.Locked()) QTimer::singleShot(0, txtValue, &QLineEdit::selectAll);
      return false;
    case QEvent::FocusOut: {
      const auto reason = static_cast<QFocusEvent*>(event)->reason();
      // Focus lost to a popup or to another window does not commit, and a hidden box never
      // commits. After a cancelled commit, focus is put back once Qt has finished moving it.
      if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason && txtValue->isVisible() &&
          Commit())
        QTimer::singleShot(0, txtValue, [this] { txtValue->setFocus(Qt::OtherFocusReason); });
      return false;
    }
    case QEvent::MouseButtonDblClick:
      FieldClick();
      return false;
    default:
      return false;
  }
}

void uctTvpControl::Sync() {
  // Compared first so that setText, which resets the cursor and undo history, runs only on a real
  // change.
  if (txtValue->text().toStdString() != Core.BoxText) txtValue->setText(QString::fromStdString(Core.BoxText));
  if (chkValue->isChecked() != Core.Checked) {
    Core.Updating = true;
    chkValue->setChecked(Core.Checked);
    Core.Updating = false;
  }
  txtValue->setReadOnly(Core.Locked());
  chkValue->setEnabled(!Core.Locked());
  SetColour(txtValue, QPalette::Base, Core.BoxBackColor);
  SetColour(txtValue, QPalette::Text, Core.TextColor);
  // While the text box is visible the caption uses colour 0; otherwise it uses Core.CaptionColor.
  SetColour(lblCaption, QPalette::WindowText, Core.TextBoxVisible ? 0 : Core.CaptionColor);
  const QString unit = QString::fromStdString(Core.UnitText());
  if (lblUnit->text() != unit) {
    lblUnit->setText(unit);
    // A new unit text changes the label's width, so the row is laid out again unless a layout pass
    // is already running.
    if (!m_inLayout) LayoutField();
  }
}

void uctTvpControl::ApplyBackColor() {
  // The text box is left out, because Sync sets its background from Core.BoxBackColor.
  for (QWidget* w : {static_cast<QWidget*>(this), static_cast<QWidget*>(lblCaption), static_cast<QWidget*>(lblUnit),
                     static_cast<QWidget*>(chkValue)})
    SetColour(w, QPalette::Window, Core.BackColor);
}
