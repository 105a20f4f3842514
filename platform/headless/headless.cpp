#include "platform/headless/headless.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <variant>

#include "platform/host/input_watch.h"
#include "platform/pc/clock.h"
#include "platform/pc/installed_host.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/mouse_driver.h"
#include "platform/pc/pump.h"
#include "platform/pc/video.h"
#include "platform/serial/serial_device.h"

namespace {

// Steps come this far apart in virtual time, longer than the Esc delay, so that a lone
// Esc typed as its own step is an Esc and not the start of the next step's sequence.
constexpr std::uint64_t kStepSpacingMs = 40;
// A wait without a limit and no step left: the virtual clock moves on by this much.
constexpr std::uint64_t kUntilInputStepMs = 100;
// A program that waits this long (virtual) with no scripted input left is stuck.
constexpr std::uint64_t kStuckAfterMs = 10ull * 60 * 1000;

using Step = std::variant<std::string, MouseReport, std::function<void()>>;

struct HeadlessState {
  HeadlessOptions options;
  std::deque<Step> steps;
  bool allow_idle = false;
  std::uint64_t now = 0;
  std::uint64_t last_step_at = 0;
  LocalTime base_date{2026, 12, 21, 0, 0, 0, 0};
  long base_second_of_day = 9 * 3600;  // the time of day at virtual 0
  std::uint64_t ms_per_time_read = 0;
  std::string stdout_text;
  int bells = 0;
  int frames = 0;
  bool too_small = false;
  int lends = 0;
  int last_wait_ms = 0;
  int wake_ups = 0;
};

HeadlessState state;

bool can_show(int mode) { return mode == 3 ? state.options.colour : mode == 2 && state.options.mono; }
bool take(int) { return state.options.mouse; }
void release() {}
void lend() { ++state.lends; }
void present(const Frame&) { ++state.frames; }

[[noreturn]] void abort_stuck() {
  std::fprintf(stderr, "headless: the program waits for input the test did not script\n%s", headless_dump().c_str());
  std::abort();
}

void run_step(Step& step, std::string& bytes) {
  if (auto* text = std::get_if<std::string>(&step)) {
    bytes += *text;
  } else if (auto* report = std::get_if<MouseReport>(&step)) {
    mouse_driver_report(*report);
  } else {
    std::get<std::function<void()>>(step)();
  }
}

bool read_input(int timeout_ms, std::string& bytes) {
  input_watch_glance();              // a test's fake modem is a real descriptor
  if (timeout_ms == 0) return true;  // a glance at the input; scripted input comes on waits
  state.last_wait_ms = timeout_ms;
  ++state.wake_ups;
  if (!state.steps.empty()) {
    state.now += kStepSpacingMs;
    state.last_step_at = state.now;
    Step step = std::move(state.steps.front());
    state.steps.pop_front();
    run_step(step, bytes);
    return true;
  }
  state.now += timeout_ms > 0 ? static_cast<std::uint64_t>(timeout_ms) : kUntilInputStepMs;
  if (!state.allow_idle && state.now - state.last_step_at > kStuckAfterMs) abort_stuck();
  return true;
}

bool shows_screen() { return !state.too_small; }
bool utf8() { return state.options.utf8; }
void bell() { ++state.bells; }
void write_stdout(std::string_view text) { state.stdout_text += text; }
std::uint64_t now_ms() { return state.now; }

// The wall clock runs on from the date and time set, across midnight into the next days.
LocalTime local_time() {
  state.now += state.ms_per_time_read;
  constexpr long kDay = 24 * 3600;
  const long elapsed = state.base_second_of_day + static_cast<long>(state.now / 1000);
  const long seconds = (elapsed % kDay + kDay) % kDay;
  const long whole_days = (elapsed - seconds) / kDay;
  using namespace std::chrono;
  const year_month_day date{
      sys_days{year_month_day{year{state.base_date.year}, month{static_cast<unsigned>(state.base_date.month)},
                              day{static_cast<unsigned>(state.base_date.day)}}} +
      days{whole_days}};
  LocalTime t = state.base_date;
  t.year = static_cast<int>(date.year());
  t.month = static_cast<int>(static_cast<unsigned>(date.month()));
  t.day = static_cast<int>(static_cast<unsigned>(date.day()));
  t.hour = static_cast<int>(seconds / 3600 % 24);
  t.minute = static_cast<int>(seconds / 60 % 60);
  t.second = static_cast<int>(seconds % 60);
  t.hundredths = static_cast<int>(state.now % 1000 / 10);
  return t;
}

const Host kHeadlessHost{can_show,     take, release, lend,         present, read_input,
                         shows_screen, utf8, bell,    write_stdout, now_ms,  local_time};

std::size_t cell_offset(int row, int column) {
  return static_cast<std::size_t>(((row - 1) * kScreenColumns + (column - 1)) * 2);
}

}  // namespace

void headless_install(const HeadlessOptions& options) {
  host_install(kHeadlessHost);
  video_set_mode(-1);
  state = HeadlessState{};
  state.options = options;
  keyboard_clear();
  mouse_driver_reset_state();
  pump_invalidate_frame();
  clock_restart();
  // No test reaches a serial device of the machine unless it names its own fake modem:
  // nothing can exist below /dev/null.
  for (int port = 0; port < kSerialPortCount; ++port) {
    serial_device_close(port);
    serial_device_override_path(port, "/dev/null/no-modem");
  }
  serial_device_override_console_list("");
}

void headless_type(std::string_view terminal_bytes) { state.steps.emplace_back(std::string(terminal_bytes)); }
void headless_mouse(const MouseReport& report) { state.steps.emplace_back(report); }
void headless_then(std::function<void()> step) { state.steps.emplace_back(std::move(step)); }
std::size_t headless_pending_steps() { return state.steps.size(); }
void headless_allow_idle(bool allow) { state.allow_idle = allow; }
void headless_set_too_small(bool too_small) { state.too_small = too_small; }

int headless_wake_ups() { return state.wake_ups; }

std::uint64_t headless_now_ms() { return state.now; }
void headless_advance_ms(std::uint64_t ms) { state.now += ms; }
void headless_set_clock_step_per_read(std::uint64_t ms) { state.ms_per_time_read = ms; }
void headless_set_local_time(int year, int month, int day, int hour, int minute, int second) {
  state.base_date = LocalTime{year, month, day, 0, 0, 0, 0};
  state.base_second_of_day = hour * 3600L + minute * 60L + second - static_cast<long>(state.now / 1000);
}

const std::string& headless_stdout() { return state.stdout_text; }
int headless_bells() { return state.bells; }
int headless_frames() { return state.frames; }
int headless_lends() { return state.lends; }
int headless_last_wait_ms() { return state.last_wait_ms; }

std::string headless_row(int row) {
  std::string text;
  for (int column = 1; column <= kScreenColumns; ++column) text += static_cast<char>(headless_char(row, column));
  return text;
}
std::uint8_t headless_char(int row, int column) { return video_cells()[cell_offset(row, column)]; }
std::uint8_t headless_attr(int row, int column) { return video_cells()[cell_offset(row, column) + 1]; }

std::string headless_dump() {
  std::string dump;
  for (int row = 1; row <= kScreenRows; ++row) {
    char label[8];
    std::snprintf(label, sizeof label, "%2d|", row);
    dump += label;
    for (char ch : headless_row(row))
      dump += (static_cast<unsigned char>(ch) < 0x20 || static_cast<unsigned char>(ch) >= 0x7F) ? '?' : ch;
    dump += "|\n";
  }
  return dump;
}
