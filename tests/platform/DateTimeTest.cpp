/*
 * Checks conversion between Unix seconds and day numbers whose fraction is the time of day, and
 * that the current date agrees with seconds since midnight.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "platform/DateTime.h"

namespace {

class DateTimeUtc : public ::testing::Test {
 protected:
  // Forces UTC for each test and afterwards restores TZ, or unsets it if it was absent, so the
  // expected day numbers do not depend on the machine's zone.
  void SetUp() override {
    const char* tz = std::getenv("TZ");
    m_saved = tz ? tz : "";
    m_had = tz != nullptr;
    setenv("TZ", "UTC", 1);
    tzset();
  }
  void TearDown() override {
    if (m_had) setenv("TZ", m_saved.c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }
  std::string m_saved;
  bool m_had = false;
};

TEST_F(DateTimeUtc, DayNumbersCountFromTheLastDayOf1899) {
  EXPECT_DOUBLE_EQ(DateFromUnix(0), 25569.0);          // 1970-01-01
  // 43200 seconds is half of 86400, hence the .5.
  EXPECT_DOUBLE_EQ(DateFromUnix(43200), 25569.5);      // noon
  EXPECT_DOUBLE_EQ(DateFromUnix(951782400), 36585.0);  // 2000-02-29
  // A quarter day past 36585 is 6 hours after that midnight.
  EXPECT_EQ(UnixFromDate(36585.25), 951782400 + 6 * 3600);
  EXPECT_EQ(UnixFromDate(DateFromUnix(1765800000)), 1765800000);
}

TEST(DateTime, NowAndTimeOfDayAgree) {
  double d = NowDate();
  double s = SecondsSinceMidnight();
  EXPECT_GT(d, 45000.0);
  // This test has no fixture, so it runs in local time; the day fraction times 86400 must agree
  // with seconds since midnight within 2 seconds.
  EXPECT_NEAR((d - std::floor(d)) * 86400.0, s, 2.0);
}

}  // namespace
