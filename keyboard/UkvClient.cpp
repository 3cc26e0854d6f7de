#include "keyboard/UkvClient.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include "automation/server/AutomationServer.h"
#include "foundation/AppFolders.h"
#include "platform/Error.h"

namespace {

// The remote server is gone or never answered (the runtime's own number for it).
constexpr int32_t kServerUnavailable = 462;

class UkvClient : public IKeyboardServer {
 public:
  explicit UkvClient(const QDBusConnection& bus) : m_proxy(UkvBus::Service, UkvBus::Path, UkvBus::Interface, bus) {}

  // The server lets the client's object go; the client leaving the bus does the same.
  ~UkvClient() override { m_proxy.call(QDBus::NoBlock, "Release"); }

  int32_t ScreenState() const override {
    QDBusReply<int> reply = m_proxy.call("ScreenState");
    return reply.isValid() ? reply.value() : m_last;
  }

  void SetScreenState(int32_t value) override {
    QDBusReply<void> reply = m_proxy.call("SetScreenState", value);
    if (!reply.isValid()) throw FromReply(reply.error(), "clsUkv.ScreenState");
    m_last = value;
  }

 private:
  // The server's own errors come as they were raised; a failure of the bus itself names the server.
  static Error FromReply(const QDBusError& error, const char* source) {
    if (error.name() == UkvBus::ErrorName) return ErrorFromText(error.message());
    return Error(kServerUnavailable, source,
                 "The keyboard server (Kibrun) is not available: " + error.message().toStdString());
  }

  mutable QDBusInterface m_proxy;
  int32_t m_last = 0;
};

// Starts the program by hand and waits (at most StartTimeoutMs) for its name on the bus.
bool StartByHand(const QDBusConnection& bus, const std::string& programFolder) {
  const QString program = QString::fromStdString(programFolder) + "Kibrun";
  if (!QFileInfo(program).isExecutable()) return false;
  QDBusServiceWatcher watcher(UkvBus::Service, bus, QDBusServiceWatcher::WatchForRegistration);
  QEventLoop wait;
  QObject::connect(&watcher, &QDBusServiceWatcher::serviceRegistered, &wait, &QEventLoop::quit);
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, &wait, &QEventLoop::quit);
  if (!QProcess::startDetached(program, {"-Embedding"})) return false;
  guard.start(UkvBus::StartTimeoutMs);
  // The name may have come before the watcher's first look.
  if (!bus.interface()->isServiceRegistered(UkvBus::Service).value()) wait.exec();
  return bus.interface()->isServiceRegistered(UkvBus::Service).value();
}

}  // namespace

std::shared_ptr<IKeyboardServer> CreateUkv(const QDBusConnection& bus, const std::string& programFolder) {
  if (!bus.isConnected()) return nullptr;
  QDBusConnectionInterface* daemon = bus.interface();
  if (!daemon) return nullptr;
  if (!daemon->isServiceRegistered(UkvBus::Service).value() && !daemon->startService(UkvBus::Service).isValid() &&
      !StartByHand(bus, programFolder))
    return nullptr;
  return std::make_shared<UkvClient>(bus);
}

std::shared_ptr<IKeyboardServer> CreateUkv() { return CreateUkv(QDBusConnection::sessionBus(), ProgramFolder()); }
