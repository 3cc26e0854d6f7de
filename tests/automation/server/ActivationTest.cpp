// Activation through the build's .service file: the bus starts the program for automation, and the
// program ends by itself once nothing is held.
#include <cstdlib>
#include <fstream>
#include <string>

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QDBusConnectionInterface>

#include <gtest/gtest.h>

#include "automation/server/AutomationServer.h"
#include "tests/automation/server/BusFixture.h"

namespace {

// Waits, up to guardMs, for the process to end: a pidfd becomes readable when it does.
bool Ended(uint32_t pid, int guardMs) {
  const int fd = static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
  if (fd < 0) return errno == ESRCH;
  pollfd p{fd, POLLIN, 0};
  const bool ended = ::poll(&p, 1, guardMs) == 1;
  ::close(fd);
  return ended;
}

std::string CommandLineOf(uint32_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline");
  std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (char& c : s)
    if (c == '\0') c = ' ';
  return s;
}

class ActivationTest : public ::testing::Test {
 protected:
  // The program the bus starts has no screen and nobody to answer a box.
  void SetUp() override { ::setenv("QT_QPA_PLATFORM", "offscreen", 1); }
};

// Starts the program by a call and returns its process id, with the path it created.
uint32_t Activate(BusClient& c, QString& data) {
  QDBusConnectionInterface* bus = c.Connection().interface();
  EXPECT_FALSE(bus->isServiceRegistered(kAutomationBusName).value()) << "an instance is running already";
  data = c.Create("CreateIQData");
  EXPECT_TRUE(data.startsWith("/org/torvan/Torvan/axroIQData/"));
  const uint32_t pid = bus->servicePid(kAutomationBusName).value();
  EXPECT_NE(pid, 0u);
  EXPECT_EQ(CommandLineOf(pid), std::string(TORVAN_PROGRAM) + " -Embedding ");
  return pid;
}

TEST_F(ActivationTest, ACallStartsTheProgramAndTheLastReleaseEndsIt) {
  PrivateBus bus;
  RunClient(bus, [](BusClient& c) {
    QString data;
    const uint32_t pid = Activate(c, data);
    if (pid == 0) return;
    c.Ok(data, "SetIValues", {Doubles({0})});
    c.Ok(data, "SetQValues", {Doubles({2})});
    const QString root = ToPath(c.Ok(data, "SqRoot").value(0));
    EXPECT_NEAR(ToDoubles(c.Ok(root, "GetIValues").value(0)).at(0), 1, 1e-12);
    c.Ok(root, "Release");
    EXPECT_FALSE(Ended(pid, 0)) << "one object is still held";
    c.Ok(data, "Release");
    EXPECT_TRUE(Ended(pid, 20000));
  });
}

TEST_F(ActivationTest, AClientThatLeavesEndsTheProgram) {
  PrivateBus bus;
  uint32_t pid = 0;
  RunClient(bus, [&](BusClient& c) {
    QString data;
    pid = Activate(c, data);
  });
  ASSERT_NE(pid, 0u);
  EXPECT_TRUE(Ended(pid, 20000));
}

}  // namespace
