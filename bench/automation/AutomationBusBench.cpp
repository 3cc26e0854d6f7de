// What a client waits for on the bus: one 10,001-point GetIValues from an axroIQData, over a
// private dbus-daemon, the server serving on a thread of its own as the program's loop does.
// Most of the time is the daemon's: its allocator hands each 80 kB message's memory back to the
// system and faults it in again. The second run starts the daemon with glibc told to keep freed
// memory (as Torvan's own main does for itself), to show what the bus costs without that.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QEventLoop>
#include <QThread>

#include "automation/server/AutomationServer.h"
#include "automation/server/ValueClasses.h"
#include "tests/support/ChildProcess.h"

namespace {

constexpr int kPoints = 10001;

struct Bus {
  std::unique_ptr<ChildProcess> daemon;
  std::string address;
  QThread* serving = nullptr;
  QEventLoop* loop = nullptr;
  std::atomic<bool> ready{false};

  explicit Bus(bool daemonKeepsMemory) {
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
    RegisterAutomationTypes();
    const char* before = std::getenv("GLIBC_TUNABLES");
    const std::string saved = before ? before : "";
    if (daemonKeepsMemory)
      ::setenv("GLIBC_TUNABLES", "glibc.malloc.trim_threshold=67108864:glibc.malloc.mmap_threshold=33554432", 1);
    daemon = std::make_unique<ChildProcess>(std::vector<std::string>{
        "/usr/bin/dbus-daemon", std::string("--config-file=") + TORVAN_SESSION_CONF, "--nofork", "--print-address=1"});
    if (before) ::setenv("GLIBC_TUNABLES", saved.c_str(), 1);
    else ::unsetenv("GLIBC_TUNABLES");
    address = daemon->Read(true, 10000);
    if (auto nl = address.find('\n'); nl != std::string::npos) address.resize(nl);
    serving = QThread::create([this] {
      AutomationServer server;
      AddValueClasses(server);
      QDBusConnection conn = QDBusConnection::connectToBus(QString::fromStdString(address), "bench-server");
      server.Attach(conn);
      QEventLoop l;
      loop = &l;
      ready = true;
      l.exec();
      QDBusConnection::disconnectFromBus("bench-server");
    });
    serving->start();
    while (!ready) QThread::yieldCurrentThread();
  }
  ~Bus() {
    QMetaObject::invokeMethod(loop, [l = loop] { l->quit(); }, Qt::QueuedConnection);
    serving->wait();
    delete serving;
    daemon->Stop(5000);
  }
};

QDBusMessage Call(QDBusConnection& c, const QString& path, const QString& iface, const QString& member,
                  const QVariantList& args = {}) {
  QDBusMessage m = QDBusMessage::createMethodCall(kAutomationBusName, path, iface, member);
  m.setArguments(args);
  return c.call(m, QDBus::Block, 10000);
}

void BM_GetIValuesOverTheBus(benchmark::State& state) {
  Bus bus(state.range(0) != 0);
  QDBusConnection client = QDBusConnection::connectToBus(QString::fromStdString(bus.address), "bench-client");
  const QDBusMessage created = Call(client, "/org/torvan/Torvan", kFactoryInterface, "CreateIQData");
  if (created.type() != QDBusMessage::ReplyMessage) {
    state.SkipWithError("no factory on the bus");
    return;
  }
  const QString path = qvariant_cast<QDBusObjectPath>(created.arguments().value(0)).path();
  const QString iface = "org.torvan.Torvan.axroIQData";
  QList<double> values(kPoints);
  for (int k = 0; k < kPoints; ++k) values[k] = 0.5 * k;
  Call(client, path, iface, "SetIValues", {QVariant::fromValue(values)});
  for (auto _ : state) {
    const QDBusMessage r = Call(client, path, iface, "GetIValues");
    const QList<double> got = qdbus_cast<QList<double>>(r.arguments().value(0));
    if (got.size() != kPoints || got.back() != 0.5 * (kPoints - 1)) {
      state.SkipWithError("wrong values");
      break;
    }
    benchmark::DoNotOptimize(got.data());
  }
  QDBusConnection::disconnectFromBus("bench-client");
}
// Argument 0: the daemon as installed; 1: the daemon keeping its freed memory.
BENCHMARK(BM_GetIValuesOverTheBus)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
