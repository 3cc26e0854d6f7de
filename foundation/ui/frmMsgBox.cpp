/*
 * Shows a message box with up to three buttons and waits for one inside its own event loop.
 * DoMsgBox fills the box from MsgBoxButtonsFor, sizes it to the message, ties it to the owner's
 * window as transient parent, then runs a local QEventLoop stored in m_wait. Finish records the
 * pressed index, sets m_done and quits that loop; buttons, Esc, the title bar close and Unload all
 * end the wait through it, the last three with the cancel index. After the loop the box hides,
 * drops its owner link and unloads.
 */
#include "foundation/ui/frmMsgBox.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QWindow>

#include "foundation/modMain.h"
#include "foundation/ui/QtFormKit.h"

namespace {

// Design sizes in twips.
constexpr double kClientWidth = 5400;
constexpr double kClientHeight = 1575;
constexpr double kMessageHeight = 735;
constexpr double kButtonTop = 1080;
// Left edges of the three buttons, 1080 twips apart.
constexpr double kButtonLeft[3] = {1080, 2160, 3240};

}  // namespace

frmMsgBox::frmMsgBox() {
  setObjectName("frmMsgBox");
  setWindowTitle("Message");
}

frmMsgBox::~frmMsgBox() { RemoveLoadedForm(this); }

void frmMsgBox::BuildControls() {
  if (lblMessage) return;
  setFont(FormFont(9));
  picIcon = new QLabel(this);
  picIcon->setObjectName("picIcon");
  picIcon->setAlignment(Qt::AlignCenter);
  PlaceTwips(picIcon, 240, 240, 735, 615);
  lblMessage = new QLabel(this);
  lblMessage->setObjectName("lblMessage");
  lblMessage->setWordWrap(true);
  lblMessage->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  lblMessage->setTextFormat(Qt::PlainText);
  for (int i = 0; i < 3; ++i) {
    auto* button = new QPushButton(this);
    button->setObjectName(QString("cmdButton%1").arg(i));
    connect(button, &QPushButton::clicked, this, [this, i] { cmdButton_Click(i); });
    cmdButton[static_cast<size_t>(i)] = button;
  }
  cmdButton[0]->setDefault(true);

  // 480 twips, which is 32 pixels at 96 dpi.
  const int iconSize = TwipsToPx(480, this);
  const std::pair<const char*, QStyle::StandardPixmap> icons[] = {
      {"Critical", QStyle::SP_MessageBoxCritical},
      {"Question", QStyle::SP_MessageBoxQuestion},
      {"Exclamation", QStyle::SP_MessageBoxWarning},
      {"Information", QStyle::SP_MessageBoxInformation},
  };
  // Icons keyed by name; an IconKey that matches none of them leaves the icon blank.
  for (const auto& [key, icon] : icons) imlIcons[key] = style()->standardIcon(icon, nullptr, this).pixmap(iconSize);
}

void frmMsgBox::Load() {
  if (m_loaded) return;
  BuildControls();
  setWindowTitle("Message");
  picIcon->clear();
  lblMessage->clear();
  for (int i = 0; i < 3; ++i) {
    // Placeholder captions until DoMsgBox sets the real ones.
    cmdButton[static_cast<size_t>(i)]->setText(QString("Button %1").arg(i));
    cmdButton[static_cast<size_t>(i)]->setVisible(true);
  }
  FitMessage();
  m_loaded = true;
  AddLoadedForm(this);
}

void frmMsgBox::Unload() {
  if (!m_loaded) return;
  // A call still waiting ends as cancelled before the box unloads.
  if (m_wait) Finish(m_buttons.CancelIndex);
  m_loaded = false;
  RemoveLoadedForm(this);
  hide();
}

// The design leaves the message three lines; a longer one makes the box taller, not shorter of words.
void frmMsgBox::FitMessage() {
  double extra = 0;
  PlaceTwips(lblMessage, 1080, 120, 4095, kMessageHeight);
  // Worked example at 96 dpi: the 735-twip label is 49 pixels; a message needing 98 pixels adds 49
  // pixels, 735 twips, to the label, the button row and the window.
  const int needed = lblMessage->heightForWidth(lblMessage->width());
  if (needed > lblMessage->height()) extra = PxToTwips(needed - lblMessage->height(), this);
  PlaceTwips(lblMessage, 1080, 120, 4095, kMessageHeight + extra);
  for (size_t i = 0; i < 3; ++i) PlaceTwips(cmdButton[i], kButtonLeft[i], kButtonTop + extra, 975, 375);
  SetFixedClientTwips(this, kClientWidth, kClientHeight + extra);
}

int32_t frmMsgBox::DoMsgBox(QWidget* OwnerForm, const std::string& Prompt, int32_t Buttons, const std::string& Title) {
  // A call made while another is waiting returns 0 at once.
  if (m_wait) return 0;
  Load();
  m_done = false;
  m_pressed = 0;
  lblMessage->setText(QString::fromStdString(Prompt).replace("\r\n", "\n"));
  // An empty title falls back to the program title.
  setWindowTitle(QString::fromStdString(Title.empty() ? std::string(kAppTitle) : Title));
  m_buttons = MsgBoxButtonsFor(Buttons);
  for (size_t i = 0; i < 3; ++i) {
    cmdButton[i]->setText(QString::fromStdString(m_buttons.Captions[i]));
    cmdButton[i]->setVisible(m_buttons.Visible[i]);
  }
  auto icon = imlIcons.find(m_buttons.IconKey);
  if (icon != imlIcons.end()) picIcon->setPixmap(icon->second);
  else picIcon->clear();
  FitMessage();

  // Owned, not parented: the owner may go away during the wait without taking the box along.
  m_owner = OwnerForm;
  if (OwnerForm && OwnerForm->window()->windowHandle()) {
    // Creates the native window so that windowHandle exists for the transient link.
    winId();
    windowHandle()->setTransientParent(OwnerForm->window()->windowHandle());
  }
  CentreOn(this, OwnerForm);
  show();
  raise();
  activateWindow();
  cmdButton[0]->setFocus();

  QEventLoop wait;
  m_wait = &wait;
  if (!m_done) wait.exec();
  m_wait = nullptr;
  // MsgBoxButtonsFor's table turns the pressed button index into the value returned.
  const int32_t result = m_buttons.ResultOf(m_pressed);

  hide();
  // Cleared so that the next call does not keep the old owner.
  if (windowHandle()) windowHandle()->setTransientParent(nullptr);
  m_owner = nullptr;
  Unload();
  return result;
}

void frmMsgBox::Finish(int16_t pressed) {
  if (!m_wait || m_done) return;
  m_pressed = pressed;
  m_done = true;
  m_wait->quit();
}

void frmMsgBox::cmdButton_Click(int Index) { Finish(static_cast<int16_t>(Index)); }

// Esc counts as the cancel button.
void frmMsgBox::reject() { Finish(m_buttons.CancelIndex); }

// The program itself never closes the box (a call ends by hiding it), so a close is the user's.
void frmMsgBox::closeEvent(QCloseEvent* event) {
  if (m_wait) {
    Finish(m_buttons.CancelIndex);
    // The close is refused and the box stays; DoMsgBox hides it after the wait ends.
    event->ignore();
    return;
  }
  event->accept();
}
