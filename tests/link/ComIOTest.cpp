// The serial port object against a real pseudo-terminal. A pseudo-terminal accepts the line
// setting (any rate through termios2, stop bits; it keeps 8 data bits and no parity), the
// queued-byte count, purge, break and exclusive open; it has no modem lines: reading them gives
// all lines off, setting DTR or RTS is refused with "Inappropriate ioctl for device".
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "foundation/AppHooks.h"
#include "link/clsComIO.h"
#include "platform/Error.h"
#include "platform/PortEnumerator.h"
#include "tests/support/FakeHooks.h"
#include "tests/support/ScopedOptions.h"
#include "tests/support/TempDir.h"

namespace {

using Bytes = std::vector<uint8_t>;
// Every fixture opens with this setting, and it is also what a fresh port reports as PortSettings.
// A rate of 256000 is not a classic termios speed, so the pseudo-terminal only shows it when the
// rate is set as a plain number.
const std::string kSettings = "baud=256000 parity=N data=8 stop=1";

// Waits for the kernel to carry bytes across the terminal.
bool WaitFor(const std::function<bool()>& done, int ms = 2000) {
  // Polls done every 200 µs until it holds or the deadline passes, and returns false on timeout.
  // With the default 2000 ms, that is up to about 10000 polls before giving up.
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

// A pseudo-terminal: the test plays the instrument on the master side; a second descriptor on
// the port side only watches its input queue.
class Pty {
 public:
  // Errors from these calls are not checked. The master is made non-blocking so that reads in Take
  // return at once when nothing has come, instead of stalling the polling loop. cfmakeraw lets
  // bytes cross unaltered. The watcher is a second open of the port side, used only for FIONREAD
  // and the line-setting query, so it never consumes data the port should read.
  Pty() {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    grantpt(master);
    unlockpt(master);
    char name[128];
    ptsname_r(master, name, sizeof name);
    path = name;
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    termios raw{};
    tcgetattr(master, &raw);
    cfmakeraw(&raw);
    tcsetattr(master, TCSANOW, &raw);
    watcher = open(name, O_RDWR | O_NOCTTY | O_NONBLOCK);
  }
  // The watcher is closed first, and CloseMaster skips a master that is already closed.
  ~Pty() {
    if (watcher >= 0) close(watcher);
    CloseMaster();
  }
  // Setting -1 keeps the destructor from closing the descriptor twice after a test has closed the
  // master to make the port vanish.
  void CloseMaster() {
    if (master >= 0) close(master);
    master = -1;
  }
  // The whole buffer must go in one write: the master is non-blocking, so a full queue would give
  // a short count and fail the assertion.
  void Send(const Bytes& b) const { ASSERT_EQ(write(master, b.data(), b.size()), static_cast<ssize_t>(b.size())); }
  // Stays -1 if the ioctl fails, which never equals a count a test waits for.
  int Queued() const {
    int n = -1;
    ioctl(watcher, FIONREAD, &n);
    return n;
  }
  bool WaitQueued(int n) const {
    return WaitFor([&] { return Queued() == n; });
  }
  // Gathers reads until at least n bytes or 2 s have passed, so it can return more than n, or
  // fewer on timeout; callers compare the whole result.
  Bytes Take(size_t n) const {
    Bytes got;
    WaitFor([&] {
      uint8_t buf[4096];
      ssize_t r = read(master, buf, sizeof buf);
      if (r > 0) got.insert(got.end(), buf, buf + r);
      return got.size() >= n;
    });
    return got;
  }
  // Reads the line setting through the watcher into SerialState, whose c_ispeed and c_ospeed hold
  // the rate as a number, e.g. 256000.
  SerialState State() const {
    SerialState s;
    ioctl(watcher, _IOR('T', 0x2A, SerialState), &s);
    return s;
  }

  int master = -1;
  int watcher = -1;
  std::string path;
};

// The error number, source and message the port last recorded.
struct Recorded {
  int32_t number;
  std::string source, message;
};
// CommGetError2 returns the number and fills source and message through its arguments.
Recorded Last(const clsComIO& io) {
  Recorded r;
  r.number = io.CommGetError2(r.source, r.message);
  return r;
}

class ComIO : public ::testing::Test {
 protected:
  // The device path must be set before CommOpen, so that port 1 opens the pseudo-terminal rather
  // than a numbered device node. ASSERT stops the test if the open fails.
  void SetUp() override {
    io.SetDevicePath(pty.path);
    ASSERT_EQ(io.CommOpen(1, kSettings), 0);
  }
  Pty pty;
  clsComIO io;
};

TEST_F(ComIO, OpensWithTheLineSettingAndChangesItOnlyThroughCommSet) {
  EXPECT_TRUE(io.PortOpen());
  SerialState s = pty.State();
  EXPECT_EQ(s.c_ospeed, 256000u);
  EXPECT_EQ(s.c_ispeed, 256000u);
  EXPECT_EQ(s.c_cflag & CSIZE, static_cast<uint32_t>(CS8));
  EXPECT_EQ(s.c_cflag & (PARENB | CSTOPB), 0u);
  EXPECT_EQ(s.c_lflag & (ICANON | ECHO), 0u);

  // SetPortSettings only stores the text, and the line stays at 256000 until CommSet applies it.
  io.SetPortSettings("baud=9600 parity=E data=7 stop=2");
  EXPECT_EQ(pty.State().c_ospeed, 256000u);
  ASSERT_EQ(io.CommSet(io.PortSettings()), 0);
  s = pty.State();
  EXPECT_EQ(s.c_ospeed, 9600u);
  EXPECT_NE(s.c_cflag & CSTOPB, 0u);
  // A pseudo-terminal keeps 8 data bits without parity whatever it is asked for.
  EXPECT_EQ(s.c_cflag & (CSIZE | PARENB), static_cast<uint32_t>(CS8));

  // A setting that cannot be parsed returns EINVAL, records its source, and leaves the line at
  // 9600.
  EXPECT_EQ(io.CommSet("baud=fast"), EINVAL);
  EXPECT_EQ(Last(io).source, "CommSet (BuildCommDCB)");
  EXPECT_EQ(pty.State().c_ospeed, 9600u);
}

TEST_F(ComIO, ReadsOnlyWhatIsQueuedWithoutWaiting) {
  Bytes data = {9, 9};
  // Nothing is queued, so 0 is returned and the buffer keeps its old contents.
  EXPECT_EQ(io.CommReadB(data, 0), 0);
  EXPECT_EQ(data, (Bytes{9, 9}));

  pty.Send({1, 2, 3, 4, 5});
  ASSERT_TRUE(pty.WaitQueued(5));
  // A count of 3 takes 3 of the 5 bytes and leaves 2 queued; a count of 0 then takes all that is
  // queued.
  EXPECT_EQ(io.CommReadB(data, 3), 3);
  EXPECT_EQ(data, (Bytes{1, 2, 3}));
  EXPECT_EQ(pty.Queued(), 2);
  EXPECT_EQ(io.CommReadB(data, 0), 2);
  EXPECT_EQ(data, (Bytes{4, 5}));
}

TEST_F(ComIO, TextReadsTakeAtMost1024LatinOneCharacters) {
  pty.Send(Bytes(2000, 'x'));
  ASSERT_TRUE(pty.WaitQueued(2000));
  std::string text;
  // 5000 is asked for but at most 1024 are taken: of 2000 bytes sent, 976 stay queued.
  EXPECT_EQ(io.CommRead(text, 5000), 1024);
  EXPECT_EQ(text, std::string(1024, 'x'));
  EXPECT_EQ(pty.Queued(), 976);
  io.CommFlush();

  pty.Send({0x41, 0xE9});
  ASSERT_TRUE(pty.WaitQueued(2));
  // Byte 0xE9 arrives as its UTF-8 form C3 A9. The result counts characters (2), not output bytes
  // (3).
  EXPECT_EQ(io.CommRead(text, 10), 2);
  EXPECT_EQ(text, "A\xC3\xA9");
}

TEST_F(ComIO, WritesReachTheOtherEnd) {
  EXPECT_EQ(io.CommWriteB(Bytes{0xAB, 0x00, 0xFF}), 3);
  // The UTF-8 text is sent as Latin-1: "é!" is three bytes in, two out (E9 21), and 2 is returned.
  EXPECT_EQ(io.CommWrite("\xC3\xA9!"), 2);
  EXPECT_EQ(pty.Take(5), (Bytes{0xAB, 0x00, 0xFF, 0xE9, '!'}));
  EXPECT_EQ(io.CommWriteB(Bytes{}), 0);
}

TEST_F(ComIO, AWriteTheOtherEndDoesNotTakeEndsAtTheTimeout) {
  io.SetWriteTimeout(50);
  // No one reads the master, so the terminal's buffer fills and the write stops after 50 ms with
  // only part of 1 MiB sent.
  const Bytes big(1 << 20, 0x55);
  int32_t written = io.CommWriteB(big);
  EXPECT_GT(written, 0);
  EXPECT_LT(written, static_cast<int32_t>(big.size()));
}

TEST_F(ComIO, FlushDiscardsWhatIsQueued) {
  pty.Send({1, 2, 3});
  ASSERT_TRUE(pty.WaitQueued(3));
  EXPECT_EQ(io.CommFlush(), 0);
  EXPECT_EQ(pty.Queued(), 0);
  Bytes data;
  EXPECT_EQ(io.CommReadB(data, 0), 0);
}

TEST_F(ComIO, APortIsOpenedOnceOnly) {
  // A second open on the same object returns -1 without touching the device. Another object is
  // refused with EBUSY by the exclusive open, and succeeds once the first has closed.
  EXPECT_EQ(io.CommOpen(1, kSettings), -1);
  Recorded r = Last(io);
  EXPECT_EQ(r.source, "CommOpen");
  EXPECT_EQ(r.message, "Port in use.");

  clsComIO other;
  other.SetDevicePath(pty.path);
  EXPECT_EQ(other.CommOpen(1, kSettings), EBUSY);
  EXPECT_FALSE(other.PortOpen());
  EXPECT_EQ(Last(other).source, "CommOpen (Connect)");
  EXPECT_EQ(Last(other).message, "Device or resource busy");

  EXPECT_EQ(io.CommClose(), 0);
  EXPECT_FALSE(io.PortOpen());
  EXPECT_EQ(other.CommOpen(1, kSettings), 0);
}

// Which line each number drives, seen through the port's output-line seam.
TEST_F(ComIO, LineNumbersDriveBreakDtrAndRts) {
  std::vector<std::pair<clsComIO::OutputLine, bool>> driven;
  // The seam replaces the real line call, so the mapping can be checked where a pseudo-terminal
  // refuses DTR and RTS. Numbers map 1 to Break, 2 to DTR and 3 to RTS. Number 0 is refused with
  // EINVAL before the seam is reached, which is why only four calls are recorded.
  io.SetOutputLine = [&](clsComIO::OutputLine l, bool on) {
    driven.emplace_back(l, on);
    return 0;
  };
  using L = clsComIO::OutputLine;
  EXPECT_EQ(io.CommSetLine2(2, true), 0);
  EXPECT_EQ(io.CommSetLine2(3, false), 0);
  EXPECT_EQ(io.CommSetLine2(1, true), 0);
  EXPECT_EQ(io.CommSetLine2(3, true), 0);
  EXPECT_EQ(io.CommSetLine2(0, true), EINVAL);
  EXPECT_EQ(driven, (std::vector<std::pair<L, bool>>{{L::Dtr, true}, {L::Rts, false}, {L::Break, true}, {L::Rts, true}}));
  // A failure of the line is the port's failure, recorded.
  io.SetOutputLine = [](clsComIO::OutputLine, bool) { return EIO; };
  EXPECT_EQ(io.CommSetLine2(2, false), EIO);
  EXPECT_EQ(Last(io).source, "CommSetLine (EscapeCommFunction)");
}

TEST_F(ComIO, ModemLinesAsAPseudoTerminalHasThem) {
  int32_t line = -1;
  // A pseudo-terminal has no modem lines, so the line word is 0 and CTS reads off.
  EXPECT_EQ(io.CommGetLine(line), 0);
  EXPECT_EQ(line, 0);
  bool cts = true;
  EXPECT_EQ(io.CommGetLine2(ModemStatus::CtsOn, cts), 0);
  EXPECT_FALSE(cts);
  EXPECT_EQ(io.CommSetLine2(1, true), 0);  // break on, off
  EXPECT_EQ(io.CommSetLine2(1, false), 0);

  EXPECT_EQ(io.CommSetLine2(2, true), ENOTTY);
  EXPECT_EQ(Last(io).source, "CommSetLine (EscapeCommFunction)");
  EXPECT_EQ(Last(io).message, "Inappropriate ioctl for device");
  // Number 4 is out of range and is refused with EINVAL, as 0 is.
  EXPECT_EQ(io.CommSetLine2(4, true), EINVAL);
  EXPECT_EQ(Last(io).message, "Invalid argument");
}

TEST_F(ComIO, AVanishedPortFailsReadsWritesAndModemStatus) {
  // Closing the master hangs up the port side. Reads, modem queries and writes then fail with EIO,
  // and the read message adds the error flags. CommClose still returns 0 and leaves the port
  // closed.
  pty.CloseMaster();
  Bytes data;
  EXPECT_EQ(io.CommReadB(data, 0), -1);
  Recorded r = Last(io);
  EXPECT_EQ(r.number, EIO);
  EXPECT_EQ(r.source, "CommRead (ClearCommError)");
  EXPECT_EQ(r.message, "Input/output error  COMM Error Flags = 0");
  int32_t line = 0;
  EXPECT_EQ(io.CommGetLine(line), EIO);
  EXPECT_EQ(Last(io).source, "CommReadCD (GetCommModemStatus)");
  EXPECT_EQ(io.CommWriteB(Bytes{1}), -1);
  EXPECT_EQ(Last(io).source, "CommWrite (WriteFile)");
  EXPECT_EQ(io.CommClose(), 0);
  EXPECT_FALSE(io.PortOpen());
}

TEST_F(ComIO, DebugIndicatorsShowReadsWritesAndModemQueries) {
  // Records changes of the Debug indicators only and passes every call on to FakeHooks.
  struct Leds : FakeHooks {
    void SetIndicatorColour(Indicator which, int index, uint32_t colour) override {
      if (which == Indicator::Debug) changes.emplace_back(index, colour);
      FakeHooks::SetIndicatorColour(which, index, colour);
    }
    std::vector<std::pair<int, uint32_t>> changes;
  } leds;
  ScopedOptions options(true);
  Bytes data;
  int32_t line = 0;
  io.CommReadB(data, 0);
  io.CommWriteB(Bytes{1});
  io.CommGetLine(line);
  // Indicator 0 marks a read, 1 a write and 2 a modem query. Each is set to 0x0000FF for the call
  // and back to 0 after it.
  const std::vector<std::pair<int, uint32_t>> expected = {{0, 0x0000FF}, {0, 0}, {1, 0x0000FF},
                                                          {1, 0},        {2, 0x0000FF}, {2, 0}};
  EXPECT_EQ(leds.changes, expected);
}

TEST(ComIOClosed, AMissingDeviceIsNotConnected) {
  TempDir dir;
  // Both roots point into an empty folder, so no device node exists for port 5 or port 0. The open
  // returns 2, the number GetSystemMessage gives as "No such file or directory", but it is
  // recorded as "Port is not connected".
  ScopedDeviceRoots roots(DeviceRoots{dir.File("sys"), dir.Path()});
  clsComIO io;
  for (int16_t port : {int16_t(5), int16_t(0)}) {
    EXPECT_EQ(io.CommOpen(port, kSettings), 2) << port;
    std::string text;
    EXPECT_EQ(io.CommGetError(text), 2);
    EXPECT_EQ(text, "Error (2): CommOpen (Connect) - Port is not connected");
    EXPECT_FALSE(io.PortOpen());
  }
  io.SetDevicePath("/nonexistent/ttyACM0");
  EXPECT_EQ(io.CommOpen(1, kSettings), 2);

  try {
    // Through the property, the same failure is raised as an Error whose number is offset by
    // ObjectErrorBase.
    io.SetPortOpen(true);
    FAIL() << "no error raised";
  } catch (const Error& e) {
    EXPECT_EQ(e.Number, ObjectErrorBase + 2);
    EXPECT_EQ(e.Source, "CommOpen (Connect)");
    EXPECT_EQ(e.Description, "Port is not connected");
  }
}

TEST(ComIOClosed, OperationsOnAClosedPortFailThroughTheirResults) {
  clsComIO io;
  Bytes data;
  // With no descriptor, read and flush fail with EBADF. Close and SetPortOpen(false) succeed, and
  // the defaults show through the getters.
  EXPECT_EQ(io.CommReadB(data, 0), -1);
  EXPECT_EQ(Last(io).number, EBADF);
  EXPECT_EQ(Last(io).source, "CommRead (ClearCommError)");
  EXPECT_EQ(io.CommFlush(), EBADF);
  EXPECT_EQ(io.CommClose(), 0);
  io.SetPortOpen(false);
  EXPECT_EQ(io.PortSettings(), "baud=256000 parity=N data=8 stop=1");
  EXPECT_EQ(io.PortNumber(), 1);
  EXPECT_EQ(io.RxBufferSize(), 1024);
  EXPECT_EQ(clsComIO::GetSystemMessage(2), "No such file or directory");
}

TEST(ComIOClosed, PortNumbersOpenTheirDeviceNodes) {
  Pty pty;
  TempDir dir;
  // Port 5 opens ttyACM4 under the device root: the node number is one less than the port number.
  std::filesystem::create_symlink(pty.path, dir.File("ttyACM4"));
  ScopedDeviceRoots roots(DeviceRoots{dir.File("sys"), dir.Path()});
  clsComIO io;
  io.SetPortNumber(5);
  io.SetPortOpen(true);
  EXPECT_TRUE(io.PortOpen());
  EXPECT_EQ(io.CommWriteB(Bytes{7}), 1);
  EXPECT_EQ(pty.Take(1), Bytes{7});
  io.SetPortOpen(false);
  EXPECT_FALSE(io.PortOpen());
}

}  // namespace
