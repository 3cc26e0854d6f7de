/*
 * The main window. It builds its widgets once, and Load then ties them to the program's shared
 * objects: the options' events, the hooks' debug box and indicator lamps, and the VNA control's
 * status. Form_Unload releases these ties and ends the application, and it runs once whether the
 * window is closed or unloaded. For automatic connection a port scan, on finding a device while
 * nothing is connected, starts tmrConnect. tmrConnect rescans every 500 ms, connects on the first
 * success and stops after three misses. The options dialog is created on first use and then
 * reused.
 */
#include "shell/ui/frmMain.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include "control/clsVNAControl.h"
#include "control/modVNACom.h"
#include "control/ui/uctVNAControl.h"
#include "foundation/clsOptions.h"
#include "foundation/modMain.h"
#include "foundation/modSettings.h"
#include "foundation/ui/QtAppHooks.h"
#include "foundation/ui/QtFormPlacement.h"
#include "platform/Error.h"
#include "shell/ui/ShellWindows.h"
#include "shell/ui/frmOptions.h"

namespace {
// Hidden until the hooks light it; Options_Update also hides every lamp while debug mode is off.
QFrame* NewIndicator(QWidget* parent, const char* name) {
  auto* shape = new QFrame(parent);
  shape->setObjectName(name);
  shape->setFrameShape(QFrame::Box);
  shape->setFixedSize(12, 12);
  shape->setVisible(false);
  return shape;
}
}  // namespace

frmMain::frmMain(QtAppHooks* hooks) : m_hooks(hooks) {
  setObjectName("frmMain");
  setWindowTitle(kAppTitle);
  resize(1024, 700);
}

// Unhooks the widgets so the hooks stop writing to boxes that are about to be deleted; with no
// hooks there is nothing to undo.
frmMain::~frmMain() {
  RemoveLoadedForm(this);
  if (m_hooks) {
    m_hooks->SetDebugBox(nullptr);
    m_hooks->SetIndicator(Indicator::Rx, 0, nullptr);
    m_hooks->SetIndicator(Indicator::Tx, 0, nullptr);
    for (int i = 0; i < 3; ++i) m_hooks->SetIndicator(Indicator::Debug, i, nullptr);
  }
}

void frmMain::BuildControls() {
  // txtDebug doubles as the built flag.
  if (txtDebug) return;
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  uctVNAControl1 = new uctVNAControl(central);
  uctVNAControl1->setFixedWidth(260);
  layout->addWidget(uctVNAControl1, 0, Qt::AlignLeft);
  lblSystemStatus = new QLabel(QString::fromStdString(clsVNAControl::SystemStatusText(0)), central);
  lblSystemStatus->setObjectName("lblSystemStatus");
  lblSystemStatus->setAlignment(Qt::AlignCenter);
  layout->addWidget(lblSystemStatus, 1);
  tmrConnect = new QTimer(this);
  tmrConnect->setObjectName("tmrConnect");
  connect(tmrConnect, &QTimer::timeout, this, &frmMain::tmrConnect_Timer);
  txtDebug = new QPlainTextEdit(central);
  txtDebug->setObjectName("txtDebug");
  txtDebug->setReadOnly(true);
  txtDebug->setVisible(false);
  layout->addWidget(txtDebug, 1);
  setCentralWidget(central);
  tbrMain = addToolBar("Main");
  tbrMain->setObjectName("tbrMain");
  tbrMain->setMovable(false);
  connect(tbrMain->addAction("Options"), &QAction::triggered, this, &frmMain::cmdOptions_Click);

  m_status = new QLabel(statusBar());
  statusBar()->addWidget(m_status, 1);
  shpRx = NewIndicator(statusBar(), "shpRx");
  shpTx = NewIndicator(statusBar(), "shpTx");
  statusBar()->addPermanentWidget(shpRx);
  statusBar()->addPermanentWidget(shpTx);
  for (int i = 0; i < 3; ++i) {
    // All three lamps share the object name shpDebug and differ only by their position in the
    // array.
    shpDebug[static_cast<size_t>(i)] = NewIndicator(statusBar(), "shpDebug");
    statusBar()->addPermanentWidget(shpDebug[static_cast<size_t>(i)]);
  }
}

void frmMain::Load() {
  if (m_loaded) return;
  BuildControls();
  LoadFormPlacement(this);
  // The data files the main window works with exist from here on.
  for (const char* ext : {"vcm", "sst", "vsi"}) GetAppDataFile(ext);
  if (AppOptions) {
    // Subscriptions are kept in members so Form_Unload can reset them and stop events from
    // reaching a window that is closing.
    m_update = AppOptions->UpdateEvent.Subscribe([this] { Options_Update(); });
    m_getSize = AppOptions->GetScreenSize.Subscribe([this](float& w, float& h) { Options_GetScreenSize(w, h); });
    m_setSize = AppOptions->SetScreenSize.Subscribe([this](float& w, float& h) { Options_SetScreenSize(w, h); });
  }
  if (m_hooks) {
    m_hooks->SetDebugBox(txtDebug);
    m_hooks->SetIndicator(Indicator::Rx, 0, shpRx);
    m_hooks->SetIndicator(Indicator::Tx, 0, shpTx);
    for (int i = 0; i < 3; ++i) m_hooks->SetIndicator(Indicator::Debug, i, shpDebug[static_cast<size_t>(i)]);
  }
  uctVNAControl1->SetVNAControl(MainVNAControl);
  if (MainVNAControl) {
    m_statusSub = MainVNAControl->SystemStatusEvent.Subscribe([this](int32_t s) { VNAControl_SystemStatus(s); });
    // Called once directly so the label shows the current status before any event fires.
    VNAControl_SystemStatus(MainVNAControl->SystemStatus());
  }
  Options_Update();
  m_loaded = true;
  AddLoadedForm(this);
  // Automatic connection runs last, after the widgets are hooked and the form is registered.
  if (AppOptions && AppOptions->PortAutoConnect) RescanDevices();
}

void frmMain::VNAControl_SystemStatus(int32_t status) {
  lblSystemStatus->setText(QString::fromStdString(clsVNAControl::SystemStatusText(status)));
}

void frmMain::RescanDevices() {
  try {
    // A port of 0 means no device was found; in that case a live connection is dropped.
    const int16_t port = ScanVnaDevices("");
    if (port != 0) {
      if (AppOptions && AppOptions->PortAutoConnect && MainVNAControl && !MainVNAControl->Connected() &&
          !tmrConnect->isActive()) {
        m_connectRetries = 0;
        SetComportNumber(port);
        tmrConnect->start(500);
      }
    } else if (MainVNAControl && MainVNAControl->Connected()) {
      MainVNAControl->Disconnect();
    }
  } catch (const Error& e) {
    ShowErrorReport(e.Number, e.Description, e.Source);
  }
}

void frmMain::tmrConnect_Timer() {
  try {
    if (ScanVnaDevices("") != 0) {
      tmrConnect->stop();
      // Connects only when the status is 0; any other status leaves the control as it is.
      if (MainVNAControl && MainVNAControl->SystemStatus() == 0) MainVNAControl->Connect();
    } else if (++m_connectRetries > 2) {
      tmrConnect->stop();
    }
  } catch (const Error& e) {
    // The timer stops before the report so the same error is not reported again on every tick.
    tmrConnect->stop();
    ShowErrorReport(e.Number, e.Description, e.Source);
  }
}

void frmMain::Show() {
  if (m_showMinimized) showMinimized();
  else show();
}

void frmMain::Unload() {
  if (!m_loaded) return;
  Form_Unload();
  close();
}

void frmMain::closeEvent(QCloseEvent* event) {
  // Form_Unload clears m_loaded, so after Unload the close() that lands here does not run it a
  // second time.
  if (m_loaded) Form_Unload();
  event->accept();
}

void frmMain::Form_Unload() {
  tmrConnect->stop();
  // The status feed and the control link are cut first, so no status event touches the window
  // while it is torn down.
  m_statusSub.Reset();
  uctVNAControl1->SetVNAControl(nullptr);
  // The window's placement and what the program's end saves go to the settings file in one change.
  IniSaveGroup settings;
  // The firmware window keeps its settings and lets go of the link before the program ends.
  ReleaseFirmwareWindow();
  SaveFormPlacement(this);
  m_loaded = false;
  RemoveLoadedForm(this);
  m_update.Reset();
  m_getSize.Reset();
  m_setSize.Reset();
  EndApplication();
}

void frmMain::cmdOptions_Click() {
  if (!AppOptions) return;
  // Created on the first click and kept, so later clicks reuse the same dialog.
  if (!m_optionsDialog) m_optionsDialog = std::make_unique<frmOptions>();
  // Held for the dialog's run: the program's end may release the options meanwhile.
  const std::shared_ptr<clsOptions> options = AppOptions;
  // A click while the dialog is already loaded does nothing.
  if (!m_optionsDialog->Loaded()) m_optionsDialog->GetOptions(*options);
}

void frmMain::Options_Update() {
  const bool debug = DebugModeOn();
  txtDebug->setVisible(debug);
  if (!debug) {
    shpRx->setVisible(false);
    shpTx->setVisible(false);
    for (QFrame* f : shpDebug) f->setVisible(false);
  }
  QString state = AppOptions && AppOptions->PortAutoConnect ? tr("Automatic connection on") : tr("Automatic connection off");
  if (AppOptions && AppOptions->TouchScreen) state += tr(", touch screen");
  if (debug) state += tr(", diagnostic mode");
  m_status->setText(state);
}

// Answers the options' size query with the window's current size in pixels.
void frmMain::Options_GetScreenSize(float& pixelWidth, float& pixelHeight) {
  pixelWidth = static_cast<float>(width());
  pixelHeight = static_cast<float>(height());
}

void frmMain::Options_SetScreenSize(float& pixelWidth, float& pixelHeight) {
  move(pos());
  // The sizes are truncated to whole pixels, so 1023.9 becomes 1023.
  resize(static_cast<int>(pixelWidth), static_cast<int>(pixelHeight));
}
