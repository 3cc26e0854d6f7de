/*
 * Draws the about box's pictures and runs the one dialog that serves as both the about box and the
 * splash. BuildControls creates the widgets lazily and only once; Load, Progress and SetLogo each
 * call it first, so any of them can come first. Load fills the texts from Info and registers the
 * form as loaded. Unload, OK and the close box each clear m_loaded and unregister the form. Clicks
 * on the address label or the logo pass through the event filter to OpenWebsite, which hands the
 * shown address to UrlOpener.
 */
#include "shell/ui/frmAbout.h"

#include <cmath>

#include <QCloseEvent>
#include <QDesktopServices>
#include <QFrame>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadialGradient>

#include "foundation/modMain.h"
#include "foundation/ui/QtFormKit.h"
#include "platform/Error.h"

namespace {
constexpr int kBackgroundWidth = 385, kBackgroundHeight = 209;
constexpr const char* kTitle = "Dovex VNA";

// The translucent background lets the painted background picture show through each label.
QLabel* NewLabel(QWidget* parent, const char* name, const QString& text) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->setAttribute(Qt::WA_TranslucentBackground);
  return label;
}
}  // namespace

// The picture has the same size as the fixed dialog size set in BuildControls, so paintEvent
// covers the whole window with it.
QPixmap AboutBackground() {
  QPixmap pm(kBackgroundWidth, kBackgroundHeight);
  QPainter p(&pm);
  QLinearGradient sky(0, 0, 0, kBackgroundHeight);
  sky.setColorAt(0, QColor(236, 242, 250));
  sky.setColorAt(1, QColor(198, 214, 236));
  p.fillRect(pm.rect(), sky);
  // A faint sweep trace across the lower half: the product's line of work.
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath trace;
  trace.moveTo(0, 150);
  for (int x = 0; x <= kBackgroundWidth; x += 4) {
    // t runs from 0 to 1 across the width. The line falls 10 pixels from left to right and dips by
    // up to 38 in a bell-shaped bump centred at t 0.62. For example, at t 0.62 the line sits at y
    // 150 + 38 - 6.2 = 181.8.
    const double t = x / 385.0;
    const double dip = 38 * std::exp(-std::pow((t - 0.62) / 0.06, 2));
    trace.lineTo(x, 150 + dip - 10 * t);
  }
  p.setPen(QPen(QColor(255, 255, 255, 150), 2));
  p.drawPath(trace);
  return pm;
}

QPixmap AboutLogo(int size) {
  QPixmap pm(size, size);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  // Inset by one pixel so the 1.5-wide outline is not clipped at the pixmap's edge.
  const QRectF r(1, 1, size - 2, size - 2);
  QRadialGradient face(r.center(), size / 2.0, QPointF(size * 0.35, size * 0.3));
  face.setColorAt(0, QColor(70, 120, 200));
  face.setColorAt(1, QColor(20, 50, 110));
  p.setBrush(face);
  p.setPen(QPen(QColor(10, 30, 70), 1.5));
  p.drawEllipse(r);
  // Constant-resistance circles of a Smith chart, touching at the right edge.
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(255, 255, 255, 170), 1.2));
  for (double k : {0.5, 0.25}) {
    // k 0.5 gives d equal to the full width and k 0.25 half of it. Each circle's right edge is
    // placed at r.right(), so all the circles meet there.
    const double d = r.width() * k * 2;
    p.drawEllipse(QRectF(r.right() - d, r.center().y() - d / 2, d, d));
  }
  p.drawLine(QPointF(r.left(), r.center().y()), QPointF(r.right(), r.center().y()));
  return pm;
}

// Controls are not built here. UrlOpener defaults to the desktop service, so a caller can replace
// it before any click.
frmAbout::frmAbout(QWidget* parent) : QDialog(parent) {
  setObjectName("frmAbout");
  setWindowTitle(kTitle);
  setModal(false);
  UrlOpener = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

frmAbout::~frmAbout() { RemoveLoadedForm(this); }

void frmAbout::BuildControls() {
  // cmdOK doubles as the built flag, so repeated calls from Load, Progress and SetLogo build the
  // controls only once.
  if (cmdOK) return;
  setFont(FormFont(9));
  m_background = AboutBackground();
  setFixedSize(kBackgroundWidth, kBackgroundHeight);
  picLogo = new QLabel(this);
  picLogo->setObjectName("picLogo");
  PlaceTwips(picLogo, 180, 180, 1080, 1080);
  // The logo is drawn at the label's own pixel size, converted from the same 1080 twips, so it
  // fills the placed label.
  picLogo->setPixmap(AboutLogo(TwipsToPx(1080, this)));
  // The filter turns clicks on the logo into the web link, as it does for lblWebsite below.
  picLogo->installEventFilter(this);
  lblTitle = NewLabel(this, "lblTitle", kTitle);
  lblTitle->setFont(FormFont(16, true));
  PlaceTwips(lblTitle, 1500, 180, 4100, 480);
  lblDescription = NewLabel(this, "lblDescription", "Vector Network Analyzer");
  lblDescription->setFont(FormFont(10));
  PlaceTwips(lblDescription, 1500, 690, 4100, 300);
  lblVersion = NewLabel(this, "lblVersion", "Version");
  PlaceTwips(lblVersion, 1500, 1020, 4100, 270);
  Line1 = new QFrame(this);
  Line1->setObjectName("Line1");
  Line1->setFrameShape(QFrame::HLine);
  Line1->setFrameShadow(QFrame::Sunken);
  PlaceTwips(Line1, 180, 1440, 5415, 30);
  lblDisclaimer = NewLabel(this, "lblDisclaimer", QString());
  PlaceTwips(lblDisclaimer, 180, 1590, 4000, 270);
  lblWebsite = NewLabel(this, "lblWebsite", QString());
  lblWebsite->setCursor(Qt::PointingHandCursor);
  lblWebsite->setStyleSheet("color: #1a4fa0; text-decoration: underline;");
  PlaceTwips(lblWebsite, 180, 1890, 4000, 270);
  lblWebsite->installEventFilter(this);
  lblProgress = NewLabel(this, "lblProgress", "lblProgress");
  PlaceTwips(lblProgress, 180, 2460, 4000, 270);
  cmdOK = new QPushButton("OK", this);
  cmdOK->setObjectName("cmdOK");
  PlaceTwips(cmdOK, 4440, 2520, 1155, 405);
  cmdOK->setDefault(true);
  connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
}

void frmAbout::Load() {
  if (m_loaded) return;
  BuildControls();
  CentreOn(this, nullptr);
  // Restores what Progress changes: the about title, an empty progress line and a visible OK
  // button.
  setWindowTitle(QString("About %1").arg(kAppTitle));
  lblTitle->setText(kTitle);
  lblDisclaimer->setText(QString::fromStdString(Info.Copyright));
  lblVersion->setText(QString::fromStdString(VersionLine(Info)));
  // The opened address is the shown one; without one there is nothing to click.
  lblWebsite->setText(QString::fromStdString(Info.Website));
  lblWebsite->setVisible(!Info.Website.empty());
  lblProgress->clear();
  cmdOK->setVisible(true);
  m_loaded = true;
  AddLoadedForm(this);
}

void frmAbout::Unload() {
  if (!m_loaded) return;
  m_loaded = false;
  RemoveLoadedForm(this);
  close();
}

// Only builds the controls; it neither loads nor registers the form, so a splash can show its text
// before Load.
void frmAbout::Progress(const std::string& text) {
  BuildControls();
  setWindowTitle(kAppTitle);
  lblProgress->setText(QString::fromStdString(text));
  cmdOK->setVisible(false);
}

// exec blocks until OK or the close box. The Unload after it does nothing when OK has already
// unloaded, because m_loaded is then false.
void frmAbout::ShowModal() {
  Load();
  setWindowModality(Qt::ApplicationModal);
  exec();
  Unload();
}

// Returns a null pixmap while the controls are not built yet.
QPixmap frmAbout::Logo() const { return picLogo ? picLogo->pixmap() : QPixmap(); }

void frmAbout::SetLogo(const QPixmap& picture) {
  BuildControls();
  picLogo->setPixmap(picture);
}

void frmAbout::OpenWebsite() {
  try {
    const QString address = lblWebsite->text();
    // Nothing opens for an empty address or when UrlOpener has been cleared.
    if (address.isEmpty() || !UrlOpener) return;
    // Whether a browser took it is not checked: with none nothing shows.
    UrlOpener(QUrl::fromUserInput(address));
  } catch (const Error& e) {
    // Errors from the opener are reported here rather than passed on, because this runs from a
    // mouse event.
    ShowErrorReport(e.Number, e.Description, e.Source);
  } catch (...) {
    const Error e = CurrentError("frmAbout.lblWebsite_Click");
    ShowErrorReport(e.Number, e.Description, e.Source);
  }
}

bool frmAbout::eventFilter(QObject* watched, QEvent* event) {
  // Reacts on release; returning true consumes the event, so the watched widget does not also
  // handle it.
  if ((watched == lblWebsite || watched == picLogo) && event->type() == QEvent::MouseButtonRelease) {
    OpenWebsite();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void frmAbout::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  // The background is drawn first; the dialog's own painting goes on top of it.
  p.drawPixmap(0, 0, m_background);
  QDialog::paintEvent(event);
}

void frmAbout::closeEvent(QCloseEvent* event) {
  // Close-box path: it repeats Unload's bookkeeping but not its close(), because the window is
  // already closing.
  if (m_loaded) {
    m_loaded = false;
    RemoveLoadedForm(this);
  }
  event->accept();
}
