#include "app/torvan/TorvanServices.h"

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>

#include "automation/server/AutomationHost.h"
#include "control/modVnaLink.h"
#include "drawing/cGDIpToken.h"
#include "foundation/modMain.h"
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

void OnSignal(int) {
  const char c = 1;
  ssize_t r = ::write(g_signalPipe[1], &c, 1);  // the only safe thing to do here
  (void)r;
}
}  // namespace

void CloseOnTerminationSignals(TorvanServices& services) {
  if (g_signalPipe[0] >= 0 || ::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, [&services] {
    char buf[16];
    while (::read(g_signalPipe[0], buf, sizeof buf) > 0) {
    }
    if (services.MainWindow() && services.MainWindow()->Loaded()) services.MainWindow()->close();
    else QCoreApplication::quit();
  });
  struct sigaction sa{};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(sig, &sa, nullptr);
}

int RunTorvan(TorvanServices& services) {
  Main();
  AutomationHost automation;
  if (!ApplicationEnded()) {
    automation.Start({StartedAsAutomationServer,
                      [&services] { return services.MainWindow() && services.MainWindow()->Loaded(); },
                      [] {
                        EndApplication();
                        QCoreApplication::quit();
                      }});
  }
  const bool running = !ApplicationEnded() && ((services.MainWindow() && services.MainWindow()->Loaded()) ||
                                               StartedAsAutomationServer);
  int rc = 1;
  if (running) rc = QCoreApplication::exec();
  EndApplication();
  return rc;
}
