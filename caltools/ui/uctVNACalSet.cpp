/*
 * Builds the "Deembed" box of delay and attenuation fields plus open, short, through and reset
 * buttons, all driven by m_panel. User typing is copied into the panel's text members as it
 * happens, and each button calls the matching panel handler. Every action ends with Refresh, which
 * writes the panel's texts, caption and button states back into the controls. The event filter on
 * the two fields turns Enter, Escape and focus loss into panel calls, so the panel applies an
 * entry only at those moments.
 */
#include "caltools/ui/uctVNACalSet.h"

#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "foundation/ui/QtFormKit.h"

namespace {

QPushButton* Button(QWidget* parent, const char* name, const char* text, const char* tip) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(name);
  b->setToolTip(tip);
  b->setAutoDefault(false);
  return b;
}

// Right-aligned numeric entry, capped in width so the unit label stays beside it.
QLineEdit* Field(QWidget* parent, const char* name, const char* tip) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  e->setToolTip(tip);
  e->setAlignment(Qt::AlignRight);
  e->setMaximumWidth(TwipsToPx(1200, parent));
  return e;
}

}  // namespace

uctVNACalSet::uctVNACalSet(QWidget* parent) : QWidget(parent) {
  setObjectName("uctVNACalSet");
  setFont(FormFont(8.25));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  fraDeembed = new QGroupBox("Deembed", this);
  fraDeembed->setObjectName("fraDeembed");
  fraDeembed->setToolTip("Deembed a Measurement from a Channel");
  outer->addWidget(fraDeembed);
  auto* g = new QGridLayout(fraDeembed);
  g->setHorizontalSpacing(6);
  g->setVerticalSpacing(4);
  lblCalSet = new QLabel("Sxx:", fraDeembed);
  lblCalSet->setObjectName("lblCalSet");
  txtDeembedTime = Field(fraDeembed, "txtDeembedTime", "Remove a Delay");
  txtDeembedAmp = Field(fraDeembed, "txtDeembedAmp", "Remove an attenuation");
  lblDeembedTimeUnit = new QLabel("ps", fraDeembed);
  lblDeembedTimeUnit->setObjectName("lblDeembedTimeUnit");
  lblDeembedAmpUnit = new QLabel("dB", fraDeembed);
  lblDeembedAmpUnit->setObjectName("lblDeembedAmpUnit");
  cmdDeembedSetOpen =
      Button(fraDeembed, "cmdDeembedSetOpen", "Set Open", "Use the current Measurement as Open reference");
  cmdDeembedSetShort =
      Button(fraDeembed, "cmdDeembedSetShort", "Set Short", "Use the current Measurement as Short reference");
  cmdDeembedSetThrough =
      Button(fraDeembed, "cmdDeembedSetThrough", "Set Through", "Use the current Measurement as Through reference");
  cmdDeembedReset = Button(fraDeembed, "cmdDeembedReset", "Reset", "Reset Deembedding of the selected Channel");
  g->addWidget(lblCalSet, 0, 0, 1, 4);
  g->addWidget(txtDeembedTime, 1, 0);
  g->addWidget(lblDeembedTimeUnit, 1, 1);
  g->addWidget(txtDeembedAmp, 1, 2);
  g->addWidget(lblDeembedAmpUnit, 1, 3);
  g->addWidget(cmdDeembedSetOpen, 2, 0, 1, 2);
  g->addWidget(cmdDeembedSetShort, 2, 2, 1, 2);
  g->addWidget(cmdDeembedSetThrough, 3, 0, 1, 2);
  g->addWidget(cmdDeembedReset, 3, 2, 1, 2);
  // Only the field columns stretch, so the unit labels stay as narrow as their text.
  g->setColumnStretch(0, 1);
  g->setColumnStretch(2, 1);

  // The filter is installed on these two fields only, and eventFilter relies on that when it maps
  // the watched object to a field.
  for (QLineEdit* e : {txtDeembedTime, txtDeembedAmp}) e->installEventFilter(this);
  // textEdited fires only for user typing, not for setText, so Refresh never feeds its own text
  // back into the panel.
  connect(txtDeembedTime, &QLineEdit::textEdited, this,
          [this](const QString& t) { m_panel.txtDeembedTime = t.toStdString(); });
  connect(txtDeembedAmp, &QLineEdit::textEdited, this,
          [this](const QString& t) { m_panel.txtDeembedAmp = t.toStdString(); });
  connect(cmdDeembedSetOpen, &QPushButton::clicked, this, [this] {
    m_panel.SetOpenClick();
    Refresh();
  });
  connect(cmdDeembedSetShort, &QPushButton::clicked, this, [this] {
    m_panel.SetShortClick();
    Refresh();
  });
  connect(cmdDeembedSetThrough, &QPushButton::clicked, this, [this] {
    m_panel.SetThroughClick();
    Refresh();
  });
  connect(cmdDeembedReset, &QPushButton::clicked, this, [this] {
    m_panel.ResetClick();
    Refresh();
  });
  // Shows the panel's starting state before any measurement is assigned.
  Refresh();
}

void uctVNACalSet::SetVNAMeasurement(clsVNAMeasurement::Ptr Measurement) {
  m_panel.SetVNAMeasurement(std::move(Measurement));
  Refresh();
}

void uctVNACalSet::SetCalSetIndex(int16_t Value) {
  m_panel.SetCalSetIndex(Value);
  Refresh();
}

void uctVNACalSet::Refresh() {
  for (DeembedPanel::Field f : {DeembedPanel::Field::Time, DeembedPanel::Field::Amp}) {
    QLineEdit* e = Edit(f);
    const QString t = QString::fromStdString(Text(f));
    // Writing the text the field already holds would move the caret.
    if (e->text() != t) e->setText(t);
  }
  lblCalSet->setText(QString::fromStdString(m_panel.lblCalSet));
  cmdDeembedSetOpen->setEnabled(m_panel.cmdDeembedSetOpenEnabled);
  cmdDeembedSetShort->setEnabled(m_panel.cmdDeembedSetShortEnabled);
  cmdDeembedSetThrough->setEnabled(m_panel.cmdDeembedSetThroughEnabled);
  cmdDeembedReset->setEnabled(m_panel.cmdDeembedResetEnabled);
}

// Copies the field's current text into the panel first, so the key is handled against what is on
// screen. The return value is the key the panel passes on; 0 means the panel consumed the key.
int32_t uctVNACalSet::txtDeembed_KeyPress(DeembedPanel::Field F, int32_t KeyAscii) {
  Text(F) = Edit(F)->text().toStdString();
  const int32_t passed = m_panel.KeyPress(F, KeyAscii);
  Refresh();
  return passed;
}

bool uctVNACalSet::eventFilter(QObject* watched, QEvent* event) {
  // Objects other than the two fields map to Amp here, then fail the identity check below and go
  // to the base filter.
  const DeembedPanel::Field f = watched == txtDeembedTime ? DeembedPanel::Field::Time : DeembedPanel::Field::Amp;
  QLineEdit* e = Edit(f);
  if (watched != e) return QWidget::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::KeyPress: {
      const int key = static_cast<QKeyEvent*>(event)->key();
      // Enter is swallowed when the panel returns 0 for it; otherwise the field receives it as
      // well.
      if (key == Qt::Key_Return || key == Qt::Key_Enter) return txtDeembed_KeyPress(f, DeembedPanel::kEnter) == 0;
      if (key == Qt::Key_Escape) {
        txtDeembed_KeyPress(f, DeembedPanel::kEscape);
        // Escape is passed on, to the window's own handling.
        return false;
      }
      return false;
    }
    case QEvent::FocusIn:
      // After the click that gave the focus has placed the caret.
      QTimer::singleShot(0, e, [e] { e->selectAll(); });
      return false;
    case QEvent::FocusOut: {
      // Only a move to another control counts: a box or menu taking the window's focus does not
      // leave the field (an error report would otherwise apply the entry a second time).
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
      if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return false;
      // A disabled field is not applied when it loses focus.
      if (e->isEnabled()) {
        Text(f) = e->text().toStdString();
        m_panel.FocusLost(f);
        Refresh();
      }
      return false;
    }
    default:
      return false;
  }
}
