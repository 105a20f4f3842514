#include "dialer/time_log_box.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "dialer/dialer_settings.h"
#include "modem/call_clock.h"
#include "modem/lines/line.h"
#include "platform/pc/clock.h"
#include "platform/pc/key_services.h"
#include "tui/input.h"
#include "tui/menus.h"
#include "tui/mouse.h"
#include "tui/screen.h"

namespace {

constexpr int kBoxRow = 5;
constexpr int kBoxColumn = 7;
constexpr int kLeftColumn = 9;
constexpr int kClockColumn = 26;
// The widest text that stays inside the box from column 9 (its 64 columns of body).
constexpr std::size_t kBoxTextWidth = 64;

const std::string kBlankLine(64, ' ');
const std::string kShadeLine(64, '\xB1');

const char* const time_log_box[] = {"<Time Log>",
                                    kBlankLine.c_str(),
                                    kShadeLine.c_str(),
                                    " ",
                                    " ",
                                    " ",
                                    " ",
                                    " ",
                                    " ",
                                    " ",
                                    " ",
                                    " ",
                                    " ",
                                    "< Press any key or mouse button to stop clock...>",
                                    nullptr};

const char* const log_error_box[] = {
    "< ERROR DETECTED >", " ", "  The call log telvanto.log cannot be written  ", " ", "<Press any key...>", nullptr};

void write_at(int row, int column, std::string_view text) {
  set_text_position(row, column);
  out_text(text);
}

bool button_down() {
  std::int16_t buttons = 0, column = 0, row = 0;
  mouse_get_state(buttons, column, row);
  return (buttons & 3) != 0;
}

// The modem that was there when the clock started went away (unplugged): said once, in the
// box's free row.
void tell_if_modem_gone(bool& modem_was_there) {
  const int port = dialer_config().com_port;
  if (!modem_was_there || line_is_open(port)) return;
  modem_was_there = false;
  write_at(17, kLeftColumn, "The modem on COM" + std::to_string(port + 1) + " went away (unplugged?).");
}

// Rewrites the two time lines each pass, until a key (consumed, not looked at) or a button
// that was down at the start of a pass. The wait for a key ends when the second changes.
void run_clock(const TimeOfDay& start) {
  bool modem_was_there = line_is_open(dialer_config().com_port);
  for (;;) {
    tell_if_modem_gone(modem_was_there);
    const bool held = button_down();
    if (bios_key_waiting()) {
      const bool pasted = dos_key_origin() != KeyOrigin::typed;
      bios_read_key();
      if (!pasted) return;  // a paste is no key: the clock runs on
    }
    const TimeOfDay now = read_time();
    write_at(13, kClockColumn, "The time is now " + clock_text(now));
    write_at(15, kClockColumn, "Time elapsed: " + elapsed_text(start, now));
    if (held) return;
  }
}

void report_unwritable_log() {
  RegionHandle box = message_box(9, 15, log_error_box);
  wait_input();
  close_box(std::move(box));
}

}  // namespace

int call_log(std::string_view name, std::string_view digits, LogEncoding encoding) {
  return call_log_written(name, in_log_encoding(name, encoding), digits);
}

int call_log_written(std::string_view name, std::string_view name_in_log, std::string_view digits) {
  CallLogFile log;
  if (!log.is_open()) {
    report_unwritable_log();
    return -1;
  }
  set_call_record_problem("");
  RegionHandle box = message_box(kBoxRow, kBoxColumn, time_log_box);
  const DateAndTime now = read_date_and_time();
  const std::string date = log_date_line(now.date);
  write_at(6, kLeftColumn, date);
  const TimeOfDay start = now.time;
  const std::string start_clock = clock_text(start);
  // The start goes in at once, so that a call cut short by a crash is still on record; a
  // start that did not fit is tried again with the end, in case the disk has room by then.
  const std::string start_record = call_record_start(date, name_in_log, start_clock, digits, log.line_end());
  const off_t record_from = log.size();
  const bool started = log.append(start_record);

  write_at(8, kLeftColumn, "Calling: " + std::string(name));
  write_at(9, kLeftColumn, digits.substr(0, kBoxTextWidth));
  write_at(11, kClockColumn, "Time call started: " + start_clock);
  pause_seconds(1);
  run_clock(start);

  const TimeOfDay end = read_time();
  const std::string end_record = call_record_end(clock_text(end), elapsed_text(start, end), log.line_end());
  const bool logged = started ? log.append(end_record) : log.append(start_record + end_record);
  if (!logged && started) log.take_back(record_from, start_record.size());
  wait_input();
  close_box(std::move(box));
  if (!logged) {
    set_call_record_problem(std::strerror(log.error()));
    log.close();
    return -1;
  }
  return log.close();
}
