#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include "FakeWindows.h"
#include "automation/server/AutomationServer.h"
#include "keyboard/UkvClient.h"
#include "keyboard/ui/UkvServer.h"
#include "tests/automation/server/BusFixture.h"

using namespace Kibrun;

namespace {

// Collects the server's events on the client's thread.
class EventCatcher : public QObject {
  Q_OBJECT
 public:
  std::vector<int> states;
 public slots:
  void ScreenStateEvent(int state) { states.push_back(state); }
};

QDBusMessage Call(QDBusConnection& c, const QString& member, const QVariantList& args = {}) {
  QDBusMessage m = QDBusMessage::createMethodCall(UkvBus::Service, UkvBus::Path, UkvBus::Interface, member);
  m.setArguments(args);
  return c.call(m, QDBus::Block, 15000);
}

// Runs the client thread's loop until the catcher holds n events (or a long guard ends it).
void WaitForEvents(EventCatcher& catcher, size_t n) {
  QEventLoop loop;
  QTimer check, guard;
  QObject::connect(&check, &QTimer::timeout, [&] {
    if (catcher.states.size() >= n) loop.quit();
  });
  QObject::connect(&guard, &QTimer::timeout, [&] { loop.quit(); });
  check.start(1);
  guard.start(10000);
  if (catcher.states.size() < n) loop.exec();
}

struct UkvBusTest : ::testing::Test {
  UkvBusTest() : serverBus(bus.Connect("kibrun")), server(serverBus, windows) {
    EXPECT_TRUE(server.Start());
  }
  PrivateBus bus;
  QDBusConnection serverBus;
  FakeWindows windows;
  UkvServer server;
};

}  // namespace

TEST_F(UkvBusTest, ScreenStateShowsTheKeyboardAnnouncesItToThatClientAndLeavingClosesIt) {
  bool released = false;
  server.OnLastRelease = [&] { released = true; };
  RunClient(bus, [&](BusClient& c) {
    EventCatcher catcher;
    ASSERT_TRUE(c.Connection().connect(UkvBus::Service, UkvBus::Path, UkvBus::Interface, "ScreenStateEvent",
                                       &catcher, SLOT(ScreenStateEvent(int))));
    EXPECT_EQ(Call(c.Connection(), "SetScreenState", {3}).type(), QDBusMessage::ReplyMessage);
    WaitForEvents(catcher, 1);
    EXPECT_EQ(catcher.states, std::vector<int>{3});
    QDBusMessage r = Call(c.Connection(), "ScreenState");
    ASSERT_EQ(r.arguments().size(), 1);
    EXPECT_EQ(r.arguments()[0].toInt(), 3);
    // The stored values, each the client's own.
    Call(c.Connection(), "SetHwndOwner", {-77});
    Call(c.Connection(), "SetVisible", {true});
    EXPECT_EQ(Call(c.Connection(), "HwndOwner").arguments().value(0).toInt(), -77);
    EXPECT_TRUE(Call(c.Connection(), "Visible").arguments().value(0).toBool());
    EXPECT_FALSE(Call(c.Connection(), "WindowOnTop").arguments().value(0).toBool());
    // Another client has an object of its own and hears nothing of this one.
    RunClient(bus, [](BusClient& other) {
      EXPECT_EQ(Call(other.Connection(), "ScreenState").arguments().value(0).toInt(), 0);
      EXPECT_EQ(Call(other.Connection(), "HwndOwner").arguments().value(0).toInt(), 0);
    });
  });
  // The client left the bus: its keyboard closed and the server holds nothing.
  ASSERT_TRUE(ServeUntil([&] { return server.Clients() == 0 && released; }));
  EXPECT_EQ(windows.log, (std::vector<std::string>{"show keyboard", "unload keyboard"}));
}

TEST_F(UkvBusTest, GetStringIsAnsweredWhenTheEntryEnds) {
  windows.onEntry = [](FakeWindow& w) {
    QTimer::singleShot(0, qApp, [&w, caption = w.caption] {
      if (caption == "Cancel me") w.Cancel();
      else w.Enter(w.val + "!");
    });
  };
  RunClient(bus, [&](BusClient& c) {
    QDBusMessage r = Call(c.Connection(), "GetString", {QString("Name"), QString("abc")});
    ASSERT_EQ(r.type(), QDBusMessage::ReplyMessage) << r.errorMessage().toStdString();
    EXPECT_EQ(r.arguments().value(0).toString().toStdString(), "abc!");

    r = Call(c.Connection(), "GetString", {QString("Cancel me"), QString("")});
    ASSERT_EQ(r.type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(r.errorName().toStdString(), "org.torvan.Kibrun.Error");
    EXPECT_EQ(r.errorMessage().toStdString(), "80040457\tfrmAlpaKeyboard\tCanceled");
    Error e = ErrorFromText(r.errorMessage());
    EXPECT_EQ(e.Number, OE_Cancel);
    EXPECT_EQ(Call(c.Connection(), "ScreenState").arguments().value(0).toInt(), 0);
  });
  // Each entry had a fresh window, closed and released when it ended.
  EXPECT_EQ(windows.made.size(), 2u);
  for (auto& w : windows.made) EXPECT_TRUE(w.expired());
}

TEST_F(UkvBusTest, ClientLeavingDuringAnEntryCancelsIt) {
  int entries = 0;
  windows.onEntry = [&](FakeWindow&) { ++entries; };
  RunClient(bus, [&](BusClient& c) {
    QDBusMessage m = QDBusMessage::createMethodCall(UkvBus::Service, UkvBus::Path, UkvBus::Interface, "GetString");
    m.setArguments({QString("Cap"), QString("")});
    // Sent without waiting for the answer; the client then leaves.
    c.Connection().asyncCall(m);
    Call(c.Connection(), "Visible");  // the entry is open once this is answered
  });
  ASSERT_TRUE(ServeUntil([&] { return server.Clients() == 0; }));
  EXPECT_EQ(entries, 1);
  ASSERT_EQ(windows.made.size(), 1u);
  EXPECT_TRUE(windows.made[0].expired());
  EXPECT_EQ(windows.log, (std::vector<std::string>{"entry Cap", "unload keyboard"}));
}

TEST_F(UkvBusTest, ReleaseLetsTheObjectGo) {
  RunClient(bus, [&](BusClient& c) {
    Call(c.Connection(), "SetScreenState", {1});
    Call(c.Connection(), "SetHwndOwner", {5});
    EXPECT_EQ(Call(c.Connection(), "Release").type(), QDBusMessage::ReplyMessage);
    // A later call starts a fresh object.
    EXPECT_EQ(Call(c.Connection(), "ScreenState").arguments().value(0).toInt(), 0);
    EXPECT_EQ(Call(c.Connection(), "HwndOwner").arguments().value(0).toInt(), 0);
  });
  EXPECT_EQ(windows.log, (std::vector<std::string>{"show helper", "unload helper"}));
}

#include "UkvBusTest.moc"
