/*
 * Asks for one line of text in a modal box and hands back the text or nothing. BuildControls makes
 * the controls once, while Load and Unload only clear the fields and register or drop the box in
 * the loaded-form list. GetText loads the box if needed, fills it, runs exec() and then reads
 * m_accepted, which only the OK handler sets before hiding. Hiding ends exec(), so every button
 * and key path returns to GetText through hide().
 */
#include "foundation/ui/frmMyInputBox.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "foundation/modMain.h"
#include "foundation/ui/QtFormKit.h"
#include "platform/Error.h"

frmMyInputBox::frmMyInputBox(QWidget* parent) : QDialog(parent) {
  setObjectName("frmMyInputBox");
  setWindowTitle("Dovex VNA");
}

frmMyInputBox::~frmMyInputBox() { RemoveLoadedForm(this); }

void frmMyInputBox::BuildControls() {
  // The controls survive Unload, so a Load after the title bar's close reuses them instead of
  // making a second set.
  if (txtInput) return;
  setFont(FormFont(9));
  SetFixedClientTwips(this, 5850, 2145);
  lblPrompt = new QLabel(this);
  lblPrompt->setObjectName("lblPrompt");
  lblPrompt->setWordWrap(true);
  lblPrompt->setTextFormat(Qt::PlainText);
  PlaceTwips(lblPrompt, 120, 600, 4455, 375);
  txtInput = new QLineEdit(this);
  txtInput->setObjectName("txtInput");
  PlaceTwips(txtInput, 120, 1080, 4575, 285);
  txtInput->installEventFilter(this);
  cmdOK = new QPushButton("Ok", this);
  cmdOK->setObjectName("cmdOK");
  PlaceTwips(cmdOK, 4800, 120, 975, 375);
  cmdOK->setDefault(true);
  cmdCancel = new QPushButton("Cancel", this);
  cmdCancel->setObjectName("cmdCancel");
  PlaceTwips(cmdCancel, 4800, 600, 975, 375);
  connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
  connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
  // The field comes first, so that it has the focus when the box opens.
  setTabOrder(txtInput, cmdOK);
  setTabOrder(cmdOK, cmdCancel);
}

void frmMyInputBox::Load() {
  if (m_loaded) return;
  BuildControls();
  lblPrompt->clear();
  txtInput->clear();
  m_loaded = true;
  AddLoadedForm(this);
}

void frmMyInputBox::Unload() {
  if (!m_loaded) return;
  m_loaded = false;
  RemoveLoadedForm(this);
  hide();
}

std::optional<std::string> frmMyInputBox::GetText(const std::string& Prompt, const std::string& Default) {
  try {
    Load();
    lblPrompt->setText(QString::fromStdString(Prompt));
    txtInput->setText(QString::fromStdString(Default));
    // Reset on every call, so an OK from an earlier call does not count for this one.
    m_accepted = false;
    // The active window can be this box itself; it is then dropped and the box is centred with no
    // owner.
    QWidget* owner = parentWidget() ? parentWidget() : QApplication::activeWindow();
    CentreOn(this, owner == this ? nullptr : owner);
    txtInput->setFocus();
    exec();
    // m_accepted stays false after Cancel, Esc or the title bar's close, and each of those falls
    // through to the empty result.
    if (m_accepted) return txtInput->text().toStdString();
  } catch (const Error& e) {
    ShowErrorReport(e.Number, e.Description, e.Source);
  } catch (const std::exception& e) {
    // Failures that are not the program's Error type are reported with number 0 and this method as
    // their source.
    ShowErrorReport(0, e.what(), "frmMyInputBox.GetText");
  }
  return std::nullopt;
}

void frmMyInputBox::cmdOK_Click() {
  m_accepted = true;
  hide();
}

void frmMyInputBox::cmdCancel_Click() { hide(); }

void frmMyInputBox::txtInput_GotFocus() { txtInput->selectAll(); }

void frmMyInputBox::reject() { cmdCancel_Click(); }

void frmMyInputBox::closeEvent(QCloseEvent* event) {
  // Closed by the user (the program itself only hides it): unloaded; the next call loads it again.
  Unload();
  event->accept();
}

void frmMyInputBox::changeEvent(QEvent* event) {
  // Each time the box becomes active again, the focus goes back to the entry field.
  if (event->type() == QEvent::ActivationChange && isActiveWindow() && txtInput) txtInput->setFocus();
  QDialog::changeEvent(event);
}

bool frmMyInputBox::eventFilter(QObject* watched, QEvent* event) {
  // Selecting on every focus gain lets a typed value replace Default at once; the event is passed
  // on, not consumed.
  if (watched == txtInput && event->type() == QEvent::FocusIn) txtInput_GotFocus();
  return QDialog::eventFilter(watched, event);
}
