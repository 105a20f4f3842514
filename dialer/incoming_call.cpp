#include "dialer/incoming_call.h"

#include "contacts/home_region.h"
#include "contacts/numbers_kept.h"
#include "dialer/calls.h"
#include "directory/directory.h"
#include "directory/directory_file.h"
#include "modem/call_history.h"
#include "modem/call_log.h"
#include "modem/caller_id.h"
#include "modem/com_port.h"
#include "platform/pc/clock.h"

namespace {

CallerWatch watch;
// The caller's entry at the time of the report, and its name as the log holds it: the entry
// may be edited or deleted while it rings.
int matched_entry = -1;
std::string matched_name_in_log;

std::string_view entry_line(int index) {
  return {directory().entries[static_cast<std::size_t>(index)]->text.data(), kLineWidth};
}

std::string caller_text(const CallerReport& report) {
  if (matched_entry >= 0) {
    std::string name = shown_name(entry_line(matched_entry));
    return name.empty() ? report.number : name;
  }
  if (!report.number.empty()) return report.number;
  return report.absent == 'P' ? "Private" : "Unknown";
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
  log_incoming_call(matched_entry >= 0 ? matched_name_in_log : name_to_log(watch.report), watch.report.number);
}

// Returns whether the bar should move.
bool act_on(CallerNews news) {
  switch (news) {
    case CallerNews::none: return false;
    case CallerNews::ring:
      if (!watch.report.has_number_field) show_on_title_bar("RING");
      else log_the_call();  // a ring after the report: it is all there is to know
      return false;
    case CallerNews::report:
      matched_entry = watch.report.number.empty() ? -1 : caller_entry(watch.report.number);
      if (matched_entry >= 0) matched_name_in_log = name_to_log(watch.report);
      show_on_title_bar(caller_text(watch.report));
      return matched_entry >= 0;
    case CallerNews::ended:
      log_the_call();
      show_on_title_bar("");
      matched_entry = -1;
      return false;
  }
  return false;
}

}  // namespace

bool serve_incoming_call(int& entry) {
  // The clock is read only while something came or a call is on: idle, nothing is read.
  if (com_rx_waiting() == 0 && !watch.in_call) return false;
  const std::uint32_t now = clock_millis();
  bool move = false;
  while (com_rx_waiting() != 0) {
    const char byte = static_cast<char>(com_read_byte());
    modem_byte_between_dials(byte);
    const CallerNews news = caller_watch_byte(watch, byte, now);
    move = act_on(news) || move;
  }
  act_on(caller_watch_time(watch, now));  // the end of a call moves nothing
  if (watch.in_call) clock_wake_at(caller_watch_due_ms(watch));
  if (move) entry = matched_entry;
  return move;
}

int caller_entry(std::string_view reported_digits) {
  return entry_with_number(number_key_of(reported_digits, home_region()));
}

std::string shown_name(std::string_view line) {
  std::size_t end = 0;
  while (end < line.size() && line[end] != '\0' && (line[end] < '0' || line[end] > '9')) ++end;
  std::string_view name = line.substr(0, end);
  constexpr std::string_view kAround = " ()+-./";
  const std::size_t first = name.find_first_not_of(kAround);
  if (first == std::string_view::npos) return {};
  return std::string(name.substr(first, name.find_last_not_of(kAround) - first + 1));
}
