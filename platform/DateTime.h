#pragma once

#include <cstdint>
#include <ctime>

// Date-time values as the data files store them: days since 30 December 1899 (local time),
// the time of day as the fraction.
using DateValue = double;

DateValue DateFromUnix(std::time_t t, int32_t milliseconds = 0);   // local calendar time
std::time_t UnixFromDate(DateValue d);                             // whole seconds, local
DateValue NowDate();
// Seconds since local midnight with fractions (the original's timer of the day).
double SecondsSinceMidnight();
