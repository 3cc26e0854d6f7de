// The value classes over a private bus: the server in this thread, the client in another.
#include <cmath>
#include <memory>

#include <QDBusObjectPath>
#include <QDBusVariant>

#include <gtest/gtest.h>

#include "automation/axroCalibrations.h"
#include "automation/axroTraceSet.h"
#include "automation/server/AutomationServer.h"
#include "automation/server/ValueClasses.h"
#include "tests/automation/server/BusFixture.h"

namespace {

// Each test gets its own daemon, a server offering the value classes, and the server's connection
// on this thread.
class BusTest : public ::testing::Test {
 protected:
  BusTest() {
    // The classes are in place before the server attaches, so they are there before any client can
    // call.
    AddValueClasses(server);
    serverConn = std::make_unique<QDBusConnection>(bus.Connect("server"));
    // Attach's result is kept rather than checked here, and each test asserts it first.
    attached = server.Attach(*serverConn);
  }
  // The server's named connection closes before the members go. bus is declared first, so the
  // daemon is stopped only after the server is destroyed.
  ~BusTest() override { QDBusConnection::disconnectFromBus(serverConn->name()); }

  PrivateBus bus;
  AutomationServer server;
  std::unique_ptr<QDBusConnection> serverConn;
  bool attached = false;
};

TEST_F(BusTest, ServesTheFactoryUnderTheBusName) {
  ASSERT_TRUE(attached);
  EXPECT_TRUE(server.OwnsBusName());
  RunClient(bus, [](BusClient& c) {
    EXPECT_TRUE(c.Create("CreateIQ").startsWith("/org/torvan/Torvan/axroIQ/"));
    EXPECT_TRUE(c.Create("CreateIQData").startsWith("/org/torvan/Torvan/axroIQData/"));
    EXPECT_TRUE(c.Create("CreateTraceChannels").startsWith("/org/torvan/Torvan/axroTraceChannels/"));
    // Classes clients may not create have no factory method.
    QDBusMessage r = c.Call("/org/torvan/Torvan", "CreateTraceChannel");
    EXPECT_EQ(r.errorName().toStdString(), "org.freedesktop.DBus.Error.UnknownMethod");
  });
}

TEST_F(BusTest, SquareRootsReadBackThroughTheBus) {
  ASSERT_TRUE(attached);
  RunClient(bus, [](BusClient& c) {
    const QString data = c.Create("CreateIQData");
    c.Ok(data, "SetIValues", {Doubles({0, -3})});
    c.Ok(data, "SetQValues", {Doubles({2, -4})});
    QVariantList r = c.Ok(data, "SqRoot");
    ASSERT_EQ(r.size(), 1);
    const QString root = ToPath(r[0]);
    // SqRoot returns a new object instead of changing data.
    EXPECT_NE(root, data);
    // sqrt(j2) = 1 + j1 and sqrt(-3 - j4) = 1 - j2 (principal roots: real part not negative).
    const std::vector<double> i = ToDoubles(c.Ok(root, "GetIValues").value(0));
    const std::vector<double> q = ToDoubles(c.Ok(root, "GetQValues").value(0));
    ASSERT_EQ(i.size(), 2u);
    ASSERT_EQ(q.size(), 2u);
    EXPECT_NEAR(i[0], 1, 1e-12);
    EXPECT_NEAR(q[0], 1, 1e-12);
    EXPECT_NEAR(i[1], 1, 1e-12);
    EXPECT_NEAR(q[1], -2, 1e-12);
    // A value of the result, handed out as an axroIQ of its own.
    const QString v = ToPath(c.Ok(root, "Value", {1}).value(0));
    EXPECT_TRUE(v.startsWith("/org/torvan/Torvan/axroIQ/"));
    // Value counts from 0, so index 1 is the second root, 1 - j2, whose Q is -2.
    EXPECT_NEAR(c.Ok(v, "QVal").value(0).toDouble(), -2, 1e-12);
  });
}

TEST_F(BusTest, ModelErrorsArriveWithNumberSourceAndDescription) {
  ASSERT_TRUE(attached);
  RunClient(bus, [](BusClient& c) {
    const QString data = c.Create("CreateIQData");
    // With the single value -4 + j0, SqRoot fails with number 5, where 0 + j2 in the test above
    // succeeds.
    c.Ok(data, "SetIValues", {Doubles({-4})});
    c.Ok(data, "SetQValues", {Doubles({0})});
    QDBusMessage r = c.Call(data, "SqRoot");
    ASSERT_EQ(r.type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(r.errorName().toStdString(), "org.torvan.Torvan.Error");
    // The error text is number, source and description joined by tabs, the same text Fails turns
    // into an Error.
    const QStringList parts = r.errorMessage().split('\t');
    ASSERT_EQ(parts.size(), 3) << r.errorMessage().toStdString();
    EXPECT_EQ(parts[0], "5");
    EXPECT_FALSE(parts[1].isEmpty());
    EXPECT_FALSE(parts[2].isEmpty());
    // An index outside the arrays.
    const Error e = c.Fails(data, "IValue", {7});
    // The arrays hold one value, so index 7 is out of range and gives 9.
    EXPECT_EQ(e.Number, 9);
  });
}

TEST_F(BusTest, ItemOfAnEmptyCollection) {
  ASSERT_TRUE(attached);
  RunClient(bus, [](BusClient& c) {
    const QString ch = c.Create("CreateTraceChannels");
    EXPECT_EQ(c.Ok(ch, "Count").value(0).toInt(), 0);
    // On an empty list a position, whole or real, gives 9, a text key gives 5, and a value that
    // cannot be a key gives 13.
    struct Case {
      const char* what;
      QVariant key;
      int32_t number;
    } cases[] = {
        {"position 0", QVariant(0), 9},
        {"position 1", QVariant(1), 9},
        {"position as a real", QVariant(1.0), 9},
        {"a key", QVariant(QString("S11")), 5},
        {"a Boolean", QVariant(true), 13},
        {"an array", Doubles({1}), 13},
    };
    for (const Case& k : cases) {
      // The key travels as a D-Bus variant, so the server sees its type as well as its value.
      const Error e = c.Fails(ch, "Item", {QVariant::fromValue(QDBusVariant(k.key))});
      EXPECT_EQ(e.Number, k.number) << k.what;
      EXPECT_EQ(e.Source, "axroTraceChannels.Item") << k.what;
    }
    // Enumerating still works when there is nothing to enumerate.
    EXPECT_TRUE(c.Ok(ch, "NewEnum").value(0).isValid());
  });
}

TEST_F(BusTest, BadInputIsRefusedWithTheRunTimesErrors) {
  ASSERT_TRUE(attached);
  RunClient(bus, [](BusClient& c) {
    const QString iq = c.Create("CreateIQ");
    const QString data = c.Create("CreateIQData");
    struct Case {
      const char* what;
      QString path;
      QString member;
      QVariantList args;
      int32_t number;
    } cases[] = {
        {"a text for a Long", data, "SetSize", {QString("3")}, 13},
        {"a missing argument", data, "SetSize", {}, 13},
        {"an extra argument", iq, "Amp", {1}, 13},
        {"nothing where an object is required", iq, "Add", {PathArg("/")}, 91},
        {"an unknown path as argument", iq, "Add", {PathArg("/org/torvan/Torvan/axroIQ/4711")}, 97},
        {"an object of another class", iq, "Add", {PathArg(data)}, 97},
        {"a path outside the tree", iq, "Add", {PathArg("/org/example/axroIQ/0")}, 97},
        {"a call on an unknown path", "/org/torvan/Torvan/axroIQ/4711", "Amp", {}, 97},
        {"a call on an unknown class", "/org/torvan/Torvan/axroNothing/0", "Amp", {}, 97},
    };
    // Wrong types or argument counts give 13, the null path "/" gives 91, and a path naming no
    // live object of the expected class gives 97, whether it is passed as an argument or called
    // directly.
    for (const Case& k : cases) {
      const Error e = c.Fails(k.path, k.member, k.args);
      EXPECT_EQ(e.Number, k.number) << k.what;
    }
    // The value is still there and still answers.
    EXPECT_EQ(c.Ok(iq, "Amp").value(0).toDouble(), 0);
    EXPECT_EQ(c.Ok(data, "Size").value(0).toInt(), 0);
  });
}

TEST_F(BusTest, ReleaseGivesBackOneHold) {
  ASSERT_TRUE(attached);
  RunClient(bus, [](BusClient& c) {
    const QString ch = c.Create("CreateTraceChannels");
    const QString iq = c.Create("CreateIQ");
    c.Ok(iq, "SetIVal", {3.0});
    // Neg hands out a new object, so releasing iq leaves v1 with -3. After the release iq's path
    // answers 91, like a null object, even for a second Release.
    const QString v1 = ToPath(c.Ok(iq, "Neg").value(0));
    c.Ok(iq, "Release");
    const Error gone = c.Fails(iq, "IVal");
    EXPECT_EQ(gone.Number, 91);
    EXPECT_EQ(c.Fails(iq, "Release").Number, 91);
    // What it handed out lives on.
    EXPECT_EQ(c.Ok(v1, "IVal").value(0).toDouble(), -3.0);
    c.Ok(v1, "Release");
    c.Ok(ch, "Release");
  });
  // Every hold the client took was given back, so nothing stays registered.
  EXPECT_EQ(server.Registry().Count(), 0u);
  EXPECT_EQ(server.Registry().ClientHolds(), 0);
}

TEST_F(BusTest, AClientLeavingTheBusDropsItsHolds) {
  ASSERT_TRUE(attached);
  int emptied = 0;
  // Counts NothingHeld signals: the registry empties once when the client leaves, not once for
  // each object it held.
  auto sub = server.Registry().NothingHeld.Subscribe([&] { ++emptied; });
  // The client releases nothing, and its holds go only because RunClient closes its connection.
  RunClient(bus, [](BusClient& c) {
    c.Create("CreateIQ");
    const QString data = c.Create("CreateIQData");
    c.Ok(data, "SetIValues", {Doubles({1, 2})});
    c.Ok(data, "SetQValues", {Doubles({3, 4})});
    c.Ok(data, "Neg");
  });
  // The drop comes after the client has gone, so this thread keeps serving until the registry is
  // empty.
  EXPECT_TRUE(ServeUntil([&] { return server.Registry().Count() == 0; }));
  EXPECT_EQ(server.Registry().ClientHolds(), 0);
  EXPECT_EQ(emptied, 1);
}

TEST_F(BusTest, ASnapshotHeldByTheProgramIsWalkedByTheClient) {
  ASSERT_TRUE(attached);
  // Before any client exists, the program builds a set with trace 1, a channel S11 holding a
  // three-value data set under Return, a FREQ parameter, and calibrations keyed by caption.
  auto set = std::make_shared<axroTraceSet>();
  auto trace = std::make_shared<axroTrace>();
  trace->SetTraceNumber(1);
  set->Traces()->Add(trace);
  auto channel = std::make_shared<axroTraceChannel>();
  channel->SetName("S11");
  trace->Channels()->Add(channel, channel->Name());
  auto ret = axroIQData::New();
  ret->SetSize(3);
  channel->DataSet()->Add(ret, "Return");
  static_cast<axroCollection<axroParameter>&>(*trace->Parameters()).Add(std::make_shared<axroParameter>(), "FREQ");
  auto cals = std::make_shared<axroCalibrations>();
  auto cal = std::make_shared<axroCalibration>();
  cal->SetIndex(1);
  cal->SetCaption("Port 1 / Open");
  cals->Add(cal, cal->Caption());
  // Registered as held by the program, and the returned paths are given to the client.
  const QString setPath = QString::fromStdString(server.Registry().HoldByProgram("axroTraceSet", set));
  const QString calsPath = QString::fromStdString(server.Registry().HoldByProgram("axroCalibrations", cals));
  auto key = [](const QVariant& v) { return QVariant::fromValue(QDBusVariant(v)); };
  RunClient(bus, [&](BusClient& c) {
    const QString traces = ToPath(c.Ok(setPath, "Traces").value(0));
    EXPECT_EQ(c.Ok(traces, "Count").value(0).toInt(), 1);
    // Collection positions count from 1 here, so Item(1) is the only trace. A calibration list of
    // one item answers Item(2) with 9 below.
    const QString t = ToPath(c.Ok(traces, "Item", {key(1)}).value(0));
    EXPECT_EQ(c.Ok(t, "TraceNumber").value(0).toInt(), 1);
    const QString channels = ToPath(c.Ok(t, "Channels").value(0));
    // The trace keeps one channel list: handed out again, it has the same path.
    EXPECT_EQ(ToPath(c.Ok(t, "Channels").value(0)), channels);
    // Text keys match without regard to case: s11 finds S11, and freq below finds FREQ.
    const QString ch = ToPath(c.Ok(channels, "Item", {key(QString("s11"))}).value(0));
    EXPECT_EQ(c.Ok(ch, "Name").value(0).toString(), "S11");
    const QString data = ToPath(c.Ok(ToPath(c.Ok(ch, "DataSet").value(0)), "Item", {key(QString("Return"))}).value(0));
    EXPECT_EQ(c.Ok(data, "Size").value(0).toInt(), 3);
    // A parameter snapshot takes its puts.
    const QString par = ToPath(c.Ok(ToPath(c.Ok(t, "Parameters").value(0)), "Item", {key(QString("freq"))}).value(0));
    // Puts through the parameter's path reach the program's own object, which is checked after the
    // client has left.
    c.Ok(par, "SetSteps", {100});
    EXPECT_EQ(c.Ok(par, "Steps").value(0).toInt(), 100);
    c.Ok(par, "SetSweepValueList", {Doubles({1e6, 2e6})});
    EXPECT_EQ(ToDoubles(c.Ok(par, "SweepValueList").value(0)), (std::vector<double>{1e6, 2e6}));
    const QString cp = ToPath(c.Ok(calsPath, "Item", {key(1)}).value(0));
    EXPECT_EQ(c.Ok(cp, "Caption").value(0).toString(), "Port 1 / Open");
    EXPECT_EQ(c.Fails(calsPath, "Item", {key(2)}).Number, 9);
    // The program's holds are not the client's to give back.
    EXPECT_EQ(c.Fails(setPath, "Release").Number, 91);
  });
  // The client's holds went with it; the program's stay.
  EXPECT_TRUE(ServeUntil([&] { return server.Registry().ClientHolds() == 0; }));
  // Only the two objects the program holds remain, and everything handed out to the client is
  // gone.
  EXPECT_EQ(server.Registry().Count(), 2u);
  // Walking did not replace entries: Return is still the object the program added.
  EXPECT_EQ(channel->DataSet()->Item("Return"), ret);
  EXPECT_EQ(trace->Parameters()->Item(1)->Steps(), 100);
}

TEST_F(BusTest, IntrospectionAnswersWithTheClassInterface) {
  ASSERT_TRUE(attached);
  RunClient(bus, [](BusClient& c) {
    const QString data = c.Create("CreateIQData");
    // Built by hand because Call would send the call under the class interface instead of
    // Introspectable.
    QDBusMessage m = QDBusMessage::createMethodCall(kAutomationBusName, data, "org.freedesktop.DBus.Introspectable",
                                                    "Introspect");
    QDBusMessage r = c.Connection().call(m, QDBus::Block, 15000);
    ASSERT_EQ(r.type(), QDBusMessage::ReplyMessage) << r.errorMessage().toStdString();
    const QString xml = r.arguments().value(0).toString();
    EXPECT_TRUE(xml.contains("<interface name=\"org.torvan.Torvan.axroIQData\">"));
    EXPECT_TRUE(xml.contains("<method name=\"SqRoot\">"));
    // The closing quote keeps axroIQData from matching, so this checks that no axroIQ interface
    // appears.
    EXPECT_FALSE(xml.contains("org.torvan.Torvan.axroIQ\""));
  });
}

TEST_F(BusTest, ASecondInstanceDoesNotQueueForTheName) {
  ASSERT_TRUE(attached);
  // The second server attaches on a connection of its own but does not get the name and does not
  // wait in a queue for it.
  AutomationServer second;
  auto conn = bus.Connect("second");
  ASSERT_TRUE(second.Attach(conn));
  EXPECT_FALSE(second.OwnsBusName());
  EXPECT_TRUE(server.OwnsBusName());
  // Giving the name up lets the next one have it; nobody was waiting in a queue.
  server.ReleaseBusName();
  EXPECT_FALSE(server.OwnsBusName());
  QDBusConnection::disconnectFromBus(conn.name());
}

}  // namespace
