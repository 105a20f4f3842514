#include "modem/call_clock.h"

#include <array>
#include <cstdint>
#include <cstdio>

#include "platform/pc/clock.h"

namespace {

std::string two_digit_triple(int a, int b, int c, const char* tail) {
  std::array<char, 32> text{};
  std::snprintf(text.data(), text.size(), "%02u:%02u:%02u %s", static_cast<unsigned>(a), static_cast<unsigned>(b),
                static_cast<unsigned>(c), tail);
  return text.data();
}

int hour_before(int hour) { return hour == 0 ? 23 : hour - 1; }

}  // namespace

TimeOfDay read_time() {
  const LocalTime now = clock_local_time();
  return TimeOfDay{now.hour, now.minute, now.second};
}

CalendarDate read_date() {
  const LocalTime now = clock_local_time();
  return CalendarDate{now.month, now.day, now.year};
}

DateAndTime read_date_and_time() {
  const LocalTime now = clock_local_time();
  return DateAndTime{CalendarDate{now.month, now.day, now.year}, TimeOfDay{now.hour, now.minute, now.second}};
}

std::string clock_text(const TimeOfDay& time) {
  int hour = time.hour;
  if (hour == 0) hour = 12;
  if (hour > 12) hour -= 12;
  // The suffix comes from the unchanged hour: 0 gives 12 AM and 12 gives 12 PM.
  return two_digit_triple(hour, time.minute, time.second, time.hour >= 12 ? "PM" : "AM");
}

std::string elapsed_text(const TimeOfDay& start, const TimeOfDay& end) {
  int h2 = end.hour, m2 = end.minute, s2 = end.second;
  if (s2 < start.second) {
    s2 += 60;
    if (m2 > 0) {
      --m2;
    } else {
      // Borrowing from minute 0 takes an hour too: from 23:59:50 to 00:00:10 the end becomes
      // 23:59:70, which gives 00:00:20. Minute 59 never needs the second borrow below.
      m2 = 59;
      h2 = hour_before(h2);
    }
  }
  if (m2 < start.minute) {
    m2 += 60;
    h2 = hour_before(h2);
  }
  if (h2 < start.hour) h2 += 24;
  return two_digit_triple(h2 - start.hour, m2 - start.minute, s2 - start.second, "");
}
