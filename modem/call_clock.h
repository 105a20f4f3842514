#pragma once
// The time routines of the call timer: the local time and date, the 12-hour clock text,
// the elapsed time between two times of day.
#include <string>

struct TimeOfDay {
  int hour, minute, second;  // 0-23, 0-59, 0-59
};
struct CalendarDate {
  int month, day, year;  // 1-12, 1-31, four digits
};

struct DateAndTime {
  CalendarDate date;
  TimeOfDay time;
};

TimeOfDay read_time();
CalendarDate read_date();
// Both from one reading of the clock: a record begun at midnight never mixes two days.
DateAndTime read_date_and_time();

// "hh:mm:ss AM" or "... PM": hour 0 shows as 12, hours 13 to 23 as 1 to 11.
std::string clock_text(const TimeOfDay& time);
// "hh:mm:ss " from start to end, across midnight; 24 hours or more wrap around.
std::string elapsed_text(const TimeOfDay& start, const TimeOfDay& end);
