#include "app/torvan/TorvanServices.h"

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include "automation/server/AutomationHost.h"
#include "control/modVNACom.h"
#include "drawing/cGDIpToken.h"
#include "foundation/modMain.h"
#include "graph/clsDisplayChannel.h"
#include "keyboard/UkvClient.h"
#include "shell/ui/frmAbout.h"
#include "shell/ui/frmMain.h"

TorvanServices::TorvanServices(QtAppHooks* hooks) : m_hooks(hooks) {}

// The link stack runs on the program's event loop, so it goes before the loop does.
TorvanServices::~TorvanServices() { ReleaseVnaLink(); }

std::shared_ptr<IGdipToken> TorvanServices::CreateGdipToken() { return std::make_shared<cGDIpToken>(); }

void TorvanServices::InitVnaLink() { ::InitVnaLink(); }

void TorvanServices::DisconnectVnaLink() { ::DisconnectVnaLink(); }

IMainForm& TorvanServices::MainForm() {
  if (!m_main) m_main = std::make_unique<frmMain>(m_hooks);
  return *m_main;
}

IAboutForm& TorvanServices::AboutForm() {
  if (!m_about) m_about = std::make_unique<frmAbout>();
  return *m_about;
}

std::shared_ptr<IKeyboardServer> TorvanServices::CreateKeyboardServer() { return CreateUkv(); }

namespace {
int g_signalPipe[2] = {-1, -1};
bool g_terminationRequested = false;
QPointer<QSocketNotifier> g_signalNotifier;
constexpr int kTerminationSignals[] = {SIGTERM, SIGINT, SIGHUP};

// Ends the open modal boxes one after the other (an inner one first) as if cancelled, then closes
// the main window; a program still starting sees the request when its start returns.
void EndForTermination(TorvanServices& services) {
  if (QWidget* modal = QApplication::activeModalWidget()) {
    if (auto* box = qobject_cast<QMessageBox*>(modal)) box->done(QMessageBox::Cancel);
    else if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
    else modal->close();
    // The box's own loop returns first; what lies beneath is ended on the next round.
    QTimer::singleShot(0, QCoreApplication::instance(), [&services] { EndForTermination(services); });
    return;
  }
  if (services.MainWindow() && services.MainWindow()->Loaded()) services.MainWindow()->close();
  else QCoreApplication::quit();
}

void OnSignal(int) {
  const char c = 1;
  ssize_t r = ::write(g_signalPipe[1], &c, 1);  // the only safe thing to do here
  (void)r;
}
}  // namespace

void CloseOnTerminationSignals(TorvanServices& services) {
  g_terminationRequested = false;
  if (g_signalNotifier) return;
  if (g_signalPipe[0] < 0 && ::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  g_signalNotifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(g_signalNotifier, &QSocketNotifier::activated, [&services] {
    char buf[16];
    while (::read(g_signalPipe[0], buf, sizeof buf) > 0) {
    }
    g_terminationRequested = true;
    EndForTermination(services);
  });
  struct sigaction sa{};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  for (int sig : kTerminationSignals) ::sigaction(sig, &sa, nullptr);
}

void StopClosingOnTerminationSignals() {
  struct sigaction sa{};
  sa.sa_handler = SIG_DFL;
  sigemptyset(&sa.sa_mask);
  for (int sig : kTerminationSignals) ::sigaction(sig, &sa, nullptr);
  delete g_signalNotifier.data();
}

bool TerminationRequested() { return g_terminationRequested; }

int RunTorvan(TorvanServices& services) {
  // The measurement engine makes its display channels through this; it cannot see graph/ itself.
  InstallDisplayChannelFactory();
  Main();
  AutomationHost automation;
  if (!ApplicationEnded() && !TerminationRequested()) {
    automation.Start({StartedAsAutomationServer,
                      [&services] { return services.MainWindow() && services.MainWindow()->Loaded(); },
                      [] {
                        EndApplication();
                        QCoreApplication::quit();
                      }});
  }
  const bool running = !ApplicationEnded() && !TerminationRequested() &&
                       ((services.MainWindow() && services.MainWindow()->Loaded()) || StartedAsAutomationServer);
  int rc = 1;
  if (running) rc = QCoreApplication::exec();
  EndApplication();
  return rc;
}
