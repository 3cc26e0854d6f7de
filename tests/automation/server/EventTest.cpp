// Events leave the program as signals of the object's interface, with their arguments by value.
#include <memory>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QObject>

#include <gtest/gtest.h>

#include "automation/axroIQ.h"
#include "automation/server/AutomationServer.h"
#include "tests/automation/server/BusFixture.h"

namespace {

class SignalCatcher : public QObject {
  Q_OBJECT
 public:
  int count = 0;
  int traceNr = 0;
  int nrTraces = 0;
 public slots:
  void onDataChange(int a, int b) {
    ++count;
    traceNr = a;
    nrTraces = b;
  }
};

TEST(AutomationEvents, ASignalReachesASubscribedClient) {
  PrivateBus bus;
  AutomationServer server;
  QDBusConnection serverConn = bus.Connect("server");
  ASSERT_TRUE(server.Attach(serverConn));
  const std::string path = server.Registry().HoldByProgram("axroIQ", axroIQ::New());
  QDBusConnection client = bus.Connect("client");
  SignalCatcher catcher;
  ASSERT_TRUE(client.connect(QString(), QString::fromStdString(path), "org.torvan.Torvan.axroIQ", "evtDataChange",
                             &catcher, SLOT(onDataChange(int, int))));
  // The match rule is in place once a round trip through the daemon has returned.
  client.interface()->isServiceRegistered(kAutomationBusName);
  server.EmitEvent(path, "axroIQ", "evtDataChange", {3, 4});
  EXPECT_TRUE(ServeUntil([&] { return catcher.count > 0; }));
  EXPECT_EQ(catcher.count, 1);
  EXPECT_EQ(catcher.traceNr, 3);
  EXPECT_EQ(catcher.nrTraces, 4);
  QDBusConnection::disconnectFromBus(client.name());
  QDBusConnection::disconnectFromBus(serverConn.name());
}

}  // namespace

#include "EventTest.moc"
