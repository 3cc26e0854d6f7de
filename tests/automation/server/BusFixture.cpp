/*
 * Runs an automation server and its clients against a dbus-daemon started just for one fixture.
 * PrivateBus launches the daemon as a child process and keeps the address it prints, and Connect
 * opens uniquely named connections to it. RunClient puts the client on a thread of its own while
 * the calling thread runs ServeUntil, so that a server attached in the calling thread can answer
 * the client's blocking calls. BusClient picks the interface from the path and turns replies into
 * test expectations.
 */
#include "tests/automation/server/BusFixture.h"

#include <atomic>
#include <cstdlib>
#include <thread>

#include <QCoreApplication>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include "automation/server/AutomationServer.h"
#include "tests/support/ChildProcess.h"

void BusApp() {
  // Built once on the first call and never deleted, so every fixture shares the one application.
  // argc and argv are static because QCoreApplication keeps referring to them for as long as it
  // exists.
  static QCoreApplication* app = [] {
    static int argc = 1;
    static char name[] = "torvan-bus-test";
    static char* argv[] = {name, nullptr};
    return new QCoreApplication(argc, argv);
  }();
  (void)app;
  RegisterAutomationTypes();
}

PrivateBus::PrivateBus() {
  BusApp();
  // --nofork keeps the daemon as this child so Stop can end it, and --print-address=1 writes the
  // bus address to standard output, where the next line reads it.
  m_daemon = std::make_unique<ChildProcess>(std::vector<std::string>{
      "/usr/bin/dbus-daemon", std::string("--config-file=") + TORVAN_SESSION_CONF, "--nofork", "--print-address=1"});
  std::string line = m_daemon->Read(true, 10000);
  // The printed address ends with a newline, and only the text before it is kept as the address.
  if (auto nl = line.find('\n'); nl != std::string::npos) line.resize(nl);
  m_address = line;
}

PrivateBus::~PrivateBus() {
  if (m_daemon) m_daemon->Stop(5000);
}

QDBusConnection PrivateBus::Connect(const std::string& what) const {
  // connectToBus hands back the existing connection when a name is reused, so a counter shared by
  // all buses makes each name new: Connect("client") gives client0, then client1.
  static std::atomic<int> n{0};
  return QDBusConnection::connectToBus(QString::fromStdString(m_address),
                                       QString::fromStdString(what) + QString::number(n++));
}

QString BusClient::InterfaceOfPath(const QString& path) {
  // For /org/torvan/Torvan/axroIQ/3 the split gives "", org, torvan, Torvan, axroIQ and 3: six
  // parts, with the class at index 4. The root path has only four parts and falls back to the
  // factory interface.
  const QStringList parts = path.split('/');
  if (parts.size() == 6) return "org.torvan.Torvan." + parts[4];
  return kFactoryInterface;
}

QDBusMessage BusClient::Call(const QString& path, const QString& member, const QVariantList& args) {
  QDBusMessage m = QDBusMessage::createMethodCall(kAutomationBusName, path, InterfaceOfPath(path), member);
  m.setArguments(args);
  return m_conn.call(m, QDBus::Block, 15000);
}

QVariantList BusClient::Ok(const QString& path, const QString& member, const QVariantList& args) {
  QDBusMessage r = Call(path, member, args);
  EXPECT_EQ(r.type(), QDBusMessage::ReplyMessage)
      << member.toStdString() << ": " << r.errorName().toStdString() << " " << r.errorMessage().toStdString();
  return r.arguments();
}

Error BusClient::Fails(const QString& path, const QString& member, const QVariantList& args) {
  QDBusMessage r = Call(path, member, args);
  EXPECT_EQ(r.type(), QDBusMessage::ErrorMessage) << member.toStdString();
  EXPECT_EQ(r.errorName().toStdString(), kAutomationErrorName) << r.errorMessage().toStdString();
  return ErrorFromText(r.errorMessage());
}

QString BusClient::Create(const QString& create) {
  QVariantList r = Ok("/org/torvan/Torvan", create);
  // A failed call yields an empty path rather than an index out of range.
  return r.isEmpty() ? QString() : ToPath(r[0]);
}

bool ServeUntil(const std::function<bool()>& done, int guardMs) {
  QEventLoop loop;
  bool guarded = false;
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [&] {
    guarded = true;
    loop.quit();
  });
  guard.start(guardMs);
  // Checked after every pass of the loop: events of the bus come in as posted events.
  QTimer check;
  QObject::connect(&check, &QTimer::timeout, [&] {
    if (done()) loop.quit();
  });
  check.start(1);
  // A condition that already holds returns at once, without a pass of the loop.
  if (!done()) loop.exec();
  return !guarded;
}

void RunClient(const PrivateBus& bus, const std::function<void(BusClient&)>& fn) {
  std::atomic<bool> finished{false};
  std::thread client([&] {
    {
      BusClient c(bus.Connect("client"));
      EXPECT_TRUE(c.Connection().isConnected());
      if (c.Connection().isConnected()) fn(c);
      // Closing the named connection makes the bus see the client leave, which is what drops its
      // holds on the server.
      QDBusConnection::disconnectFromBus(c.Connection().name());
    }
    finished = true;
  });
  const bool served = ServeUntil([&] { return finished.load(); }, 60000);
  client.join();
  EXPECT_TRUE(served) << "the client did not finish";
}

QVariant Doubles(const std::vector<double>& v) { return QVariant::fromValue(QList<double>(v.begin(), v.end())); }

std::vector<double> ToDoubles(const QVariant& v) {
  // qdbus_cast also unpacks an array that arrives still wrapped in a QDBusArgument, which is how
  // reply arguments come.
  const QList<double> l = qdbus_cast<QList<double>>(v);
  return std::vector<double>(l.begin(), l.end());
}

QVariant PathArg(const QString& path) { return QVariant::fromValue(QDBusObjectPath(path)); }

QString ToPath(const QVariant& v) { return qvariant_cast<QDBusObjectPath>(v).path(); }
