#include "dialer/incoming_call.h"

#include "contacts/home_region.h"
#include "contacts/numbers_kept.h"
#include "dialer/calls.h"
#include "dialer/title_bar.h"
#include "directory/directory.h"
#include "directory/directory_file.h"
#include "directory/line_name_and_digits.h"
#include "modem/call_clock.h"
#include "modem/call_history.h"
#include "modem/call_log.h"
#include "modem/caller_id.h"
#include "modem/com_port.h"
#include "modem/lines/line.h"
#include "platform/pc/clock.h"

namespace {

CallerWatch watch;
// The caller's entry at the time of the report, and its name as the log holds it: the entry
// may be edited or deleted while it rings.
int matched_entry = -1;
std::string matched_name_in_log;
// When the call's first RING (or report line) came: the record's start.
DateAndTime first_ring{};

bool bar_may_follow = false;
int bar_entry = -1;  // the caller's entry the bar is to go to, -1 for none

std::string_view entry_line(int index) {
  return {directory().entries[static_cast<std::size_t>(index)]->text.data(), kLineWidth};
}

std::string caller_text(const CallerReport& report) {
  if (matched_entry >= 0) {
    std::string name = shown_name(entry_line(matched_entry));
    return name.empty() ? report.number : name;
  }
  if (!report.number.empty()) return report.number;
  if (!report.name.empty()) return report.name;
  const char absent = report.absent != 0 ? report.absent : report.name_absent;
  return absent == 'P' ? "Private" : "Unknown";
}

// The record's name is the one a timed call on the entry writes, so the entry's calls
// find it; a caller not in the directory goes in under the reported name, else what the
// title bar showed.
std::string name_to_log(const CallerReport& report) {
  if (matched_entry >= 0) return entry_name_in_log(*directory().entries[static_cast<std::size_t>(matched_entry)]);
  const LogEncoding encoding = directory_file_is_utf8() ? LogEncoding::utf8 : LogEncoding::cp437;
  return in_log_encoding(report.name.empty() ? caller_text(report) : report.name, encoding);
}

void log_the_call() {
  if (watch.logged) return;
  watch.logged = true;
  log_incoming_call(matched_entry >= 0 ? matched_name_in_log : name_to_log(watch.report), watch.report.number,
                    first_ring);
}

// Returns whether the bar should move.
bool act_on(CallerNews news) {
  switch (news) {
    case CallerNews::none: return false;
    case CallerNews::ring:
      if (!has_caller_report(watch.report)) show_on_title_bar("RING");
      else log_the_call();  // a ring after the report: it is all there is to know
      return false;
    case CallerNews::report:
      matched_entry = watch.report.number.empty() ? -1 : caller_entry(watch.report.number);
      if (matched_entry >= 0) matched_name_in_log = name_to_log(watch.report);
      show_on_title_bar(caller_text(watch.report));
      return matched_entry >= 0;
    case CallerNews::ended:
      log_the_call();
      show_on_title_bar("");  // the title bar as it was, the file's name on it included
      matched_entry = -1;
      return false;
  }
  return false;
}

}  // namespace

void serve_incoming_calls() {
  // The clock is read only while something came or a call is on: idle, nothing is read.
  if (com_rx_waiting() == 0 && !watch.in_call) return;
  const std::uint32_t now = clock_millis();
  bool move = false;
  while (com_rx_waiting() != 0) {
    const char byte = static_cast<char>(com_read_byte());
    modem_byte_between_dials(byte);
    const bool was_in_call = watch.in_call;
    const CallerNews news = caller_watch_byte(watch, byte, now);
    if (!was_in_call && watch.in_call) first_ring = read_date_and_time();
    move = act_on(news) || move;
  }
  act_on(caller_watch_time(watch, now));  // the end of a call moves nothing
  if (watch.in_call) clock_wake_at(caller_watch_due_ms(watch));
  if (move && bar_may_follow) bar_entry = matched_entry;
}

void let_callers_take_the_bar(bool allowed) {
  bar_may_follow = allowed;
  if (!allowed) bar_entry = -1;
}

bool take_caller_bar_move(int& entry) {
  if (bar_entry < 0) return false;
  entry = bar_entry;
  bar_entry = -1;
  return true;
}

// A line's caller comes whole (number and name together), and its end is reported: no
// run of rings is timed.
bool serve_line_caller(int& entry) {
  LineCaller caller;
  const LineCallerNews news = line_take_caller(caller);
  if (news == LineCallerNews::none) return false;
  if (news == LineCallerNews::ended) {
    if (watch.report.has_number_field) act_on(CallerNews::ended);
    watch = CallerWatch{};
    return false;
  }
  watch = CallerWatch{};
  watch.report.number = caller.number;
  watch.report.name = caller.name;
  watch.report.absent = caller.number.empty() ? 'P' : '\0';
  watch.report.has_number_field = true;
  const bool move = act_on(CallerNews::report);
  if (move) entry = matched_entry;
  return move;
}

int caller_entry(std::string_view reported_digits) {
  return entry_with_number(number_key_of(reported_digits, home_region()));
}
