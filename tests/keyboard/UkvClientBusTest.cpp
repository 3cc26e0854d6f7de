#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include <signal.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QObject>

#include "foundation/AppFolders.h"
#include "keyboard/UkvClient.h"
#include "platform/Error.h"
#include "tests/automation/server/BusFixture.h"
#include "tests/support/ChildProcess.h"

namespace {

// Collects the keyboard server's events.
class StateCatcher : public QObject {
  Q_OBJECT
 public:
  std::vector<int> states;
 public slots:
  void ScreenStateEvent(int state) { states.push_back(state); }
};

// Whether the process runs (a process that ended but was not yet waited for does not).
bool Running(uint pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  const size_t close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

// A dbus-daemon of its own whose configuration activates nothing.
struct BusWithoutActivation {
  BusWithoutActivation() {
    daemon = std::make_unique<ChildProcess>(std::vector<std::string>{
        "/usr/bin/dbus-daemon", std::string("--config-file=") + TORVAN_NOACTIVATION_CONF, "--nofork",
        "--print-address=1"});
    address = daemon->Read(true, 10000);
    if (auto nl = address.find('\n'); nl != std::string::npos) address.resize(nl);
  }
  ~BusWithoutActivation() { daemon->Stop(5000); }
  std::unique_ptr<ChildProcess> daemon;
  std::string address;
};

// The bus starts the program; the client's states reach it and its leaving ends the program.
void ServesAndEndsWithItsClient(QDBusConnection c, const std::string& programFolder, std::vector<int> sets,
                                std::vector<int> expected) {
  StateCatcher catcher;
  ASSERT_TRUE(c.connect(UkvBus::Service, UkvBus::Path, UkvBus::Interface, "ScreenStateEvent", &catcher,
                        SLOT(ScreenStateEvent(int))));
  std::shared_ptr<IKeyboardServer> ukv = CreateUkv(c, programFolder);
  ASSERT_NE(ukv, nullptr);
  const uint pid = c.interface()->servicePid(UkvBus::Service).value();
  ASSERT_GT(pid, 0u);
  EXPECT_TRUE(Running(pid));
  for (int state : sets) {
    ukv->SetScreenState(state);
    EXPECT_EQ(ukv->ScreenState(), state);
  }
  ASSERT_TRUE(ServeUntil([&] { return catcher.states.size() >= expected.size(); }));
  EXPECT_EQ(catcher.states, expected);
  // Torvan lets it go: the keyboard closes and the program, holding nothing more, ends.
  ukv.reset();
  EXPECT_TRUE(ServeUntil([&] { return !Running(pid); })) << "Kibrun " << pid << " is still running";
  EXPECT_FALSE(c.interface()->isServiceRegistered(UkvBus::Service).value());
}

}  // namespace

TEST(UkvClientBus, TheBusStartsTheKeyboardProgramForTheClient) {
  // The bus starts programs with its own environment: no screen for the keyboard here.
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  PrivateBus bus;
  // No program of its own to fall back on: the bus must start it.
  ServesAndEndsWithItsClient(bus.Connect("torvan"), "/nonexistent/", {3}, {3});
}

TEST(UkvClientBus, TheProgramStartedForClientsEndsWithTheBus) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  auto bus = std::make_unique<PrivateBus>();
  QDBusConnection c = bus->Connect("torvan");
  // Started, but no client has made an object yet.
  ASSERT_TRUE(c.interface()->startService(UkvBus::Service).isValid());
  const uint pid = c.interface()->servicePid(UkvBus::Service).value();
  ASSERT_GT(pid, 0u);
  bus.reset();
  EXPECT_TRUE(ServeUntil([&] { return !Running(pid); })) << "Kibrun " << pid << " is still running";
}

TEST(UkvClientBus, WithoutActivationTheClientStartsTheProgramItself) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  BusApp();
  BusWithoutActivation bus;
  ASSERT_FALSE(bus.address.empty());
  // The program started by hand joins the session bus of its environment.
  ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.address.c_str(), 1);
  QDBusConnection c = QDBusConnection::connectToBus(QString::fromStdString(bus.address), "torvan-by-hand");
  ASSERT_TRUE(c.isConnected());
  EXPECT_EQ(CreateUkv(c, "/nonexistent/"), nullptr) << "no service and no program: none";
  // Helper to keyboard closes the pad first, which is announced too.
  ServesAndEndsWithItsClient(c, ProgramFolder(), {1, 3, 0}, {1, 0, 3, 0});
}

TEST(UkvClientBus, AServerGoneIsAnErrorOfTheClient) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  BusApp();
  BusWithoutActivation bus;
  ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.address.c_str(), 1);
  QDBusConnection c = QDBusConnection::connectToBus(QString::fromStdString(bus.address), "torvan-gone");
  std::shared_ptr<IKeyboardServer> ukv = CreateUkv(c, ProgramFolder());
  ASSERT_NE(ukv, nullptr);
  const uint pid = c.interface()->servicePid(UkvBus::Service).value();
  ASSERT_GT(pid, 0u);
  // The program this test started is ended from outside.
  ::kill(static_cast<pid_t>(pid), SIGKILL);
  ASSERT_TRUE(ServeUntil([&] { return !c.interface()->isServiceRegistered(UkvBus::Service).value(); }));
  try {
    ukv->SetScreenState(3);
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.Number, 462);
    EXPECT_EQ(e.Source, "clsUkv.ScreenState");
    EXPECT_NE(e.Description.find("Kibrun"), std::string::npos) << e.Description;
  }
}

#include "UkvClientBusTest.moc"
