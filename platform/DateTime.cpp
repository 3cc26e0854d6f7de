/*
 * Converts between Unix time and DateValue day counts through local calendar fields, using integer
 * civil-date arithmetic on a March-based year.
 */
#include "platform/DateTime.h"

#include <chrono>
#include <cmath>

namespace {
// Days from 30 December 1899 to 1 January 1970, so Unix day 0 maps to 25569.
constexpr int64_t kDaysFrom1899To1970 = 25569;

// Days from 1970-01-01 to a civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Counting years from March puts the leap day last; 1970-01-01 becomes year 1969, day 306 of it,
  // and yields 0.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}
}  // namespace

// Midnight of 1970-01-01 local time gives 25569.0, and noon gives 25569.5.
DateValue DateFromUnix(std::time_t t, int32_t milliseconds) {
  std::tm tm{};
  localtime_r(&t, &tm);
  int64_t days = DaysFromCivil(tm.tm_year + 1900, static_cast<unsigned>(tm.tm_mon + 1), static_cast<unsigned>(tm.tm_mday));
  double secs = tm.tm_hour * 3600.0 + tm.tm_min * 60.0 + tm.tm_sec + milliseconds / 1000.0;
  return static_cast<double>(days + kDaysFrom1899To1970) + secs / 86400.0;
}

std::time_t UnixFromDate(DateValue d) {
  // floor keeps the time fraction non-negative for days before 1899; a fraction rounding to 86400
  // seconds gives hour 24, which mktime carries into the next day.
  double dayPart = std::floor(d);
  int64_t secs = std::llround((d - dayPart) * 86400.0);
  int64_t days = static_cast<int64_t>(dayPart) - kDaysFrom1899To1970;
  // Civil date from days since 1970.
  int64_t z = days + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t y = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned dd = doy - (153 * mp + 2) / 5 + 1;
  const unsigned mm = mp < 10 ? mp + 3 : mp - 9;
  std::tm tm{};
  tm.tm_year = static_cast<int>(y + (mm <= 2) - 1900);
  tm.tm_mon = static_cast<int>(mm - 1);
  tm.tm_mday = static_cast<int>(dd);
  tm.tm_hour = static_cast<int>(secs / 3600);
  tm.tm_min = static_cast<int>((secs / 60) % 60);
  tm.tm_sec = static_cast<int>(secs % 60);
  // -1 lets mktime decide whether daylight saving applies.
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

DateValue NowDate() {
  using namespace std::chrono;
  auto now = system_clock::now();
  auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count();
  // Whole seconds go through localtime; the milliseconds are added back as part of the fraction.
  return DateFromUnix(static_cast<std::time_t>(ms / 1000), static_cast<int32_t>(ms % 1000));
}

double SecondsSinceMidnight() {
  using namespace std::chrono;
  auto now = system_clock::now();
  auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count();
  std::time_t t = static_cast<std::time_t>(ms / 1000);
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm.tm_hour * 3600.0 + tm.tm_min * 60.0 + tm.tm_sec + static_cast<double>(ms % 1000) / 1000.0;
}
