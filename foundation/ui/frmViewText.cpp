/*
 * Shows text read-only in a non-modal window that the caller then shows. ShowText loads the window
 * if needed, sets the caption and replaces the text with its line ends normalised, and ShowData
 * first turns bytes into text with BytesToViewText. On every resize, Form_Resize asks
 * LayoutViewText for the text area, the button strip and the Close button's left edge, working in
 * twips. Close, Esc and the title bar's close all unload the window, which saves its placement.
 */
#include "foundation/ui/frmViewText.h"

#include <QCloseEvent>
#include <QPlainTextEdit>
#include <QPushButton>

#include "foundation/AppHooks.h"
#include "foundation/ViewText.h"
#include "foundation/ui/QtFormKit.h"
#include "foundation/ui/QtFormPlacement.h"

namespace {

constexpr double kClientWidth = 8310;
constexpr double kClientHeight = 6930;
constexpr double kStripHeight = 495;
constexpr double kCloseWidth = 1335;
constexpr double kCloseHeight = 375;

// The busy pointer for as long as it lives.
class BusyPointer {
 public:
  // AppHooks may give none, and the pointer is then left alone on both construction and
  // destruction.
  BusyPointer() {
    if (IAppHooks* hooks = AppHooks()) hooks->SetBusyCursor(true);
  }
  ~BusyPointer() {
    if (IAppHooks* hooks = AppHooks()) hooks->SetBusyCursor(false);
  }
  BusyPointer(const BusyPointer&) = delete;
  BusyPointer& operator=(const BusyPointer&) = delete;
};

// Line ends of the platform the file came from, as the text area breaks lines.
QString DisplayText(const std::string& text) {
  // CRLF is replaced first, because replacing lone CR first would turn each CRLF into two breaks;
  // "a\r\nb\rc" becomes "a\nb\nc".
  return QString::fromStdString(text).replace("\r\n", "\n").replace('\r', '\n');
}

}  // namespace

frmViewText::frmViewText(QWidget* parent) : QDialog(parent) {
  setObjectName("frmViewText");
  setWindowTitle("File");
  // Non-modal, so ShowText returns at once and the window stays open beside the program's others.
  setModal(false);
}

frmViewText::~frmViewText() { RemoveLoadedForm(this); }

void frmViewText::BuildControls() {
  if (txtText) return;
  setFont(FormFont(9));
  txtText = new QPlainTextEdit(this);
  txtText->setObjectName("txtText");
  txtText->setReadOnly(true);
  txtText->setLineWrapMode(QPlainTextEdit::NoWrap);
  txtText->setFont(FixedPitchFont(9));
  picControls = new QWidget(this);
  picControls->setObjectName("picControls");
  PlaceTwips(picControls, 60, 0, kClientWidth - 120, kStripHeight);
  cmdClose = new QPushButton("Close", picControls);
  cmdClose->setObjectName("cmdClose");
  // The button is centred in the strip: (495 - 375) / 2 = 60 twips from its top.
  PlaceTwips(cmdClose, 0, (kStripHeight - kCloseHeight) / 2, kCloseWidth, kCloseHeight);
  cmdClose->setDefault(true);
  connect(cmdClose, &QPushButton::clicked, this, [this] { cmdClose_Click(); });
  // Placed by the platform until the user has placed it.
  ResizeClientTwips(this, kClientWidth, kClientHeight);
  CentreOn(this, parentWidget());
}

void frmViewText::Load() {
  if (m_loaded) return;
  BuildControls();
  LoadFormPlacement(this, false);
  txtText->clear();
  // Laid out at once, since loading may leave the size unchanged and then no resize event arrives.
  Form_Resize();
  m_loaded = true;
  AddLoadedForm(this);
}

void frmViewText::Unload() {
  if (!m_loaded) return;
  SaveFormPlacement(this);
  m_loaded = false;
  RemoveLoadedForm(this);
  hide();
}

bool frmViewText::ShowText(const std::string& FileName, const std::string& S) {
  try {
    Load();
    setWindowTitle(QString::fromStdString("File: " + FileName));
    // Set after Load and the caption, and reset when busy leaves scope, whether on return or on an
    // exception.
    BusyPointer busy;
    txtText->setPlainText(DisplayText(S));
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool frmViewText::ShowData(const std::string& FileName, const std::vector<uint8_t>& Data) {
  try {
    std::string text;
    // This fails before Load, so a failed conversion leaves the window and its caption as they
    // were.
    if (!BytesToViewText(Data, text)) return false;
    return ShowText(FileName, text);
  } catch (const std::exception&) {
    return false;
  }
}

void frmViewText::Form_Resize() {
  // Resize events can arrive before BuildControls has made the controls.
  if (!txtText) return;
  std::optional<ViewTextLayout> l = LayoutViewText(PxToTwips(width(), this), PxToTwips(height(), this),
                                                   PxToTwips(picControls->height(), this),
                                                   PxToTwips(cmdClose->width(), this));
  // Without a layout the controls keep their current places.
  if (!l) return;
  PlaceTwips(txtText, l->Text.Left, l->Text.Top, l->Text.Width, l->Text.Height);
  PlaceTwips(picControls, l->Controls.Left, l->Controls.Top, l->Controls.Width, l->Controls.Height);
  // Only the Close button's left edge moves, so its vertical centring in the strip stays.
  cmdClose->move(TwipsToPx(l->CloseLeft, this), cmdClose->y());
}

void frmViewText::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  Form_Resize();
}

void frmViewText::cmdClose_Click() { Unload(); }

void frmViewText::reject() { cmdClose_Click(); }

void frmViewText::closeEvent(QCloseEvent* event) {
  Unload();
  event->accept();
}
