#pragma once
// The local date and time of day, as the PC's clock services report them.

struct LocalTime {
  int year, month, day;      // 4-digit year, 1-12, 1-31
  int hour, minute, second;  // 0-23, 0-59, 0-59
  int hundredths;
};
