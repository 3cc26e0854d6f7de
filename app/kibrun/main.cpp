// Kibrun: the on-screen keyboard program. Started by the user it shows its keyboard at once and
// ends when that closes; started by the bus for a client ("-Embedding") it shows nothing and serves
// clsUkv objects. It runs while a client holds an object or one of its windows is open.
#include <functional>
#include <memory>

#include <QApplication>
#include <QDBusConnection>
#include <QGuiApplication>
#include <QTimer>

#include "foundation/AppHooks.h"
#include "foundation/ui/QtAppHooks.h"
#include "keyboard/modKibrun.h"
#include "keyboard/ui/UkvServer.h"
#include "keyboard/ui/UkvWindows.h"
#include "keyboard/ui/X11Desktop.h"
#include "keyboard/ui/frmAlphaKeyboard.h"
#include "platform/Error.h"
#include "platform/qt/QtEventLoop.h"

namespace {

bool EmbeddingStart(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const QString a = QString::fromLocal8Bit(argv[i]);
    if (a.compare("-Embedding", Qt::CaseInsensitive) == 0 || a.compare("/Embedding", Qt::CaseInsensitive) == 0)
      return true;
  }
  return false;
}

// Runs a start step; a failure is reported, and repeated while the report asks for it.
bool Step(const char* source, const std::function<void()>& step) {
  for (;;) {
    try {
      step();
      return true;
    } catch (...) {
      const Error e = CurrentError(source);
      if (!Kibrun::ShowErrorReport(e.Number, e.Description, e.Source)) return false;
    }
  }
}

// X11 where Qt draws on X11; elsewhere (Wayland, offscreen) no other window is reached.
std::unique_ptr<Kibrun::IDesktop> DesktopOfThePlatform() {
  if (QGuiApplication::platformName() == "xcb")
    if (auto x11 = Kibrun::CreateX11Desktop()) return x11;
  return std::make_unique<Kibrun::NoDesktop>();
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QCoreApplication::setApplicationName("Kibrun");
  // The program ends by its own rule below, not with its last window.
  app.setQuitOnLastWindowClosed(false);
  QtEventLoop loop;
  SetEventLoop(&loop);
  QtAppHooks hooks;
  SetAppHooks(&hooks);
  const bool embedding = EmbeddingStart(argc, argv);
  int rc = 1;
  {
    std::unique_ptr<Kibrun::IDesktop> desktop;
    std::unique_ptr<Kibrun::UkvWindows> windows;
    std::unique_ptr<Kibrun::UkvServer> server;
    std::shared_ptr<Kibrun::frmAlphaKeyboard> shared;
    bool ok = Step("Main", [&] {
      Kibrun::InitGlobals();
      desktop = DesktopOfThePlatform();
      windows = std::make_unique<Kibrun::UkvWindows>(*desktop);
      server = std::make_unique<Kibrun::UkvServer>(QDBusConnection::sessionBus(), *windows);
    });
    if (ok) {
      // Checked once the handlers of a release or a close have all run.
      auto endWhenIdle = [&] {
        QTimer::singleShot(0, &app, [&] {
          if (server->Clients() == 0 && !windows->AnyOpen()) QCoreApplication::quit();
        });
      };
      server->OnLastRelease = endWhenIdle;
      // Started for clients, the program has none left once the bus is gone.
      if (embedding) server->OnBusLost = [] { QCoreApplication::quit(); };
      windows->WindowClosed = endWhenIdle;
      if (!server->Start()) {
        Kibrun::LogLine("the keyboard server could not take its name on the session bus");
        // Started for a client, there is nothing else to do.
        if (embedding) ok = false;
      }
      if (ok && !embedding)
        ok = Step("Main", [&] {
          shared = windows->NewAlphaKeyboard();
          shared->ShowNoActivate();
        });
    }
    if (ok) rc = app.exec();
    // Closing what is left tells nobody: the loop has ended.
    if (server) {
      server->OnLastRelease = nullptr;
      server->OnBusLost = nullptr;
    }
    if (windows) windows->WindowClosed = nullptr;
    shared.reset();
    server.reset();
    windows.reset();
  }
  SetAppHooks(nullptr);
  SetEventLoop(nullptr);
  return rc;
}
