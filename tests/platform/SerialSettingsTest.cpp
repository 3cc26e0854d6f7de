/*
 * Checks BuildSerialState, which reads a mode text of key=value pairs into a termios-style
 * SerialState, and the mapping between port numbers and device node names. Each settings test
 * starts from a cooked state so it can see which bits the text sets and clears: 7 data bits, even
 * parity, two stop bits at 9600. A text that fails must return EINVAL and leave that state as it
 * was.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include <termios.h>

#include "platform/PortEnumerator.h"
#include "platform/SerialPort.h"

namespace {

constexpr uint32_t kBother = 0010000;  // termios2 "other rate" marker
// Mask of the rate bits in c_cflag, which include the marker bit.
constexpr uint32_t kCbaud = 0010017;

// A state with line editing, echo, signals, CR mapping, XON flow control and output processing all
// on.
SerialState Cooked() {
  SerialState s;
  s.c_lflag = ICANON | ECHO | ISIG;
  s.c_iflag = ICRNL | IXON;
  s.c_oflag = OPOST;
  s.c_cflag = CS7 | PARENB | CSTOPB | 0000015;  // B9600
  s.c_ispeed = s.c_ospeed = 9600;
  s.c_cc[VMIN] = 1;
  return s;
}

TEST(SerialSettings, TheInstrumentLineIsRaw256000Baud8N1) {
  SerialState s = Cooked();
  ASSERT_EQ(BuildSerialState("baud=256000 parity=N data=8 stop=1", s), 0);
  EXPECT_EQ(s.c_ospeed, 256000u);
  EXPECT_EQ(s.c_ispeed, 256000u);
  // 256000 has no standard rate constant, so the rate bits hold the marker and the speed fields
  // carry the number.
  EXPECT_EQ(s.c_cflag & kCbaud, kBother);
  EXPECT_EQ(s.c_cflag & CSIZE, static_cast<uint32_t>(CS8));
  EXPECT_EQ(s.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
  EXPECT_NE(s.c_cflag & CLOCAL, 0u);
  EXPECT_NE(s.c_cflag & CREAD, 0u);
  EXPECT_EQ(s.c_lflag & (ICANON | ECHO | ISIG), 0u);
  EXPECT_EQ(s.c_iflag & (ICRNL | IXON), 0u);
  EXPECT_EQ(s.c_oflag & OPOST, 0u);
  // VMIN and VTIME of 0 make reads return at once with whatever is waiting.
  EXPECT_EQ(s.c_cc[VMIN], 0);
  EXPECT_EQ(s.c_cc[VTIME], 0);
}

TEST(SerialSettings, KeysAndValuesInAnyCase) {
  struct Case {
    const char* text;
    uint32_t cflagMask, cflag, iflagMask, iflag;
  };
  const uint32_t parity = PARENB | PARODD | CMSPAR;
  const Case cases[] = {
      {"PARITY=e", parity, PARENB, 0, 0},
      {"parity=O", parity, PARENB | PARODD, 0, 0},
      {"parity=m", parity, PARENB | PARODD | CMSPAR, 0, 0},
      {"parity=s", parity, PARENB | CMSPAR, 0, 0},
      {"Data=7  stop=2", CSIZE | CSTOPB, CS7 | CSTOPB, 0, 0},
      {"data=5 stop=1.5", CSIZE | CSTOPB, CS5 | CSTOPB, 0, 0},
      {"xon=on", 0, 0, IXON | IXOFF, IXON | IXOFF},
      {"octs=on", CRTSCTS, CRTSCTS, 0, 0},
      {"rts=hs dtr=on to=off odsr=off idsr=off", CRTSCTS, CRTSCTS, 0, 0},
      {"", CSIZE | parity, CS8, 0, 0},
  };
  for (const Case& c : cases) {
    SerialState s = Cooked();
    ASSERT_EQ(BuildSerialState(c.text, s), 0) << c.text;
    EXPECT_EQ(s.c_cflag & c.cflagMask, c.cflag) << c.text;
    EXPECT_EQ(s.c_iflag & c.iflagMask, c.iflag) << c.text;
    EXPECT_EQ(s.c_ospeed, 9600u) << c.text;  // no baud key keeps the rate
  }
}

TEST(SerialSettings, ATextThatDoesNotParseLeavesTheStateAsItWas) {
  for (const char* bad : {"baud=0", "baud=fast", "baud=", "baud", "=9600", "speed=9600", "parity=X",
                          "data=9", "data=4", "stop=3", "stop=1.5", "xon=yes", "baud=9600 bogus"}) {
    SerialState s = Cooked();
    EXPECT_EQ(BuildSerialState(bad, s), EINVAL) << bad;
    EXPECT_EQ(s.c_lflag, Cooked().c_lflag) << bad;
    EXPECT_EQ(s.c_cflag, Cooked().c_cflag) << bad;
  }
}

TEST(PortNumbers, EachNumberNamesOneDeviceNode) {
  struct Case {
    const char* node;
    int32_t number;
  };
  // ttyACM n is number n+1, ttyUSB n is 101+n and ttyS n is 201+n. ttyACM100, a leading zero, a
  // missing number and other names give 0.
  const Case cases[] = {{"ttyACM0", 1},   {"ttyACM4", 5},    {"ttyACM99", 100}, {"ttyUSB0", 101},
                        {"ttyUSB12", 113}, {"ttyS0", 201},    {"ttyS31", 232},   {"ttyACM100", 0},
                        {"ttyACM", 0},     {"ttyACM01", 0},   {"ttyAMA0", 0},    {"ttyACMx", 0},
                        {"pts", 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(PortNumberOfNode(c.node), c.number) << c.node;
    if (c.number > 0) {
      EXPECT_EQ(NodeOfPortNumber(c.number), c.node) << c.node;
    }
  }
  for (int32_t none : {0, -1, 301, 32767}) EXPECT_EQ(NodeOfPortNumber(none), "") << none;
  // Device paths are built under the roots given here, so port 3, node ttyACM2, becomes
  // /fake/dev/ttyACM2.
  ScopedDeviceRoots roots(DeviceRoots{"/fake/sys", "/fake/dev"});
  EXPECT_EQ(PortDevicePath(3), "/fake/dev/ttyACM2");
  // Port 0 has no node, so it gets no path.
  EXPECT_EQ(PortDevicePath(0), "");
}

}  // namespace
