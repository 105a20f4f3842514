#pragma once
// Incoming calls as a modem with caller ID reports them: RING lines, and between them the
// report's lines ("DATE = 0704", "TIME = 1405", "NMBR = 6175550102", "NAME = DOE JANE", or
// "MESG = " with the message as sent on the line, in hex). Bytes in, news out; nothing here
// answers the call.
#include <cstdint>
#include <string>
#include <string_view>

struct CallerReport {
  std::string date;    // "mmdd" as reported
  std::string time;    // "hhmm"
  std::string number;  // digits only
  std::string name;
  char absent = 0;                // 'P' when the number is withheld, 'O' when it is out of area or unknown
  char name_absent = 0;           // the same for the name ("NAME = P")
  bool has_number_field = false;  // NMBR (or the message's number) has come
};

// A number, a name or the reason for their absence has come.
bool has_caller_report(const CallerReport& report);

enum class CallerLine { other, ring, field };

// What one received line (without its line end) says; a field fills its part of `report`.
CallerLine read_caller_line(std::string_view line, CallerReport& report);

// Decodes a MESG value: the single-message (0x04) or multiple-message (0x80) form with its
// date and time, number or the reason it is absent, and name. False when it is neither or
// cut short; the report is then unchanged.
bool decode_caller_message(std::string_view hex, CallerReport& report);

// A run of RINGs is one call; it ends this long after its last RING or report line (the
// gap between rings is about 4 s).
inline constexpr std::uint32_t kRingRunEndMs = 6000;

struct CallerWatch {
  std::string partial;  // the line received so far
  bool in_call = false;
  bool logged = false;
  std::uint32_t last_heard_ms = 0;
  CallerReport report;
};

enum class CallerNews {
  none,
  ring,    // a RING (the first of a run, or a later one)
  report,  // the number (or why there is none) has come
  ended,   // the run is over: the call was answered elsewhere or the caller gave up
};

// Takes one received byte; news when it completes a line that carries some.
CallerNews caller_watch_byte(CallerWatch& watch, char byte, std::uint32_t now_ms);
// The run's end when it is due at now_ms; the watch is then ready for the next call.
CallerNews caller_watch_time(CallerWatch& watch, std::uint32_t now_ms);
// When caller_watch_time has news to give next (0: no call is on).
std::uint32_t caller_watch_due_ms(const CallerWatch& watch);
