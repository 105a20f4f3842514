#include "platform/pc/exit.h"

#include <cstdlib>

#include "platform/pc/console.h"
#include "platform/pc/video.h"
#include "platform/serial/serial_device.h"
#include "platform/signals/signals.h"

namespace {

RescueHook rescue = nullptr;
LineHangUp line_hang_up = nullptr;
bool ending = false;

// The line first: a modem left off hook holds the telephone line (and runs up the bill).
void hang_up_line_once() {
  const LineHangUp hook = line_hang_up;
  line_hang_up = nullptr;
  signals_set_crash_hook(nullptr);
  if (hook != nullptr) hook();
}

// The terminal is still held, so the line is kept until it has been given back. No ending
// signal (the second hang-up of a closed window, say) cuts the hang-up, the rescue or the
// restore short.
std::string run_rescue_once() {
  signals_hold_endings();
  ending = true;
  hang_up_line_once();
  const RescueHook hook = rescue;
  rescue = nullptr;
  return hook != nullptr ? hook() : std::string{};
}

void give_terminal_back(const std::string& line) {
  serial_device_close_all();  // their lock files go with them
  video_set_mode(-1);
  if (!line.empty()) console_write(line);
}

}  // namespace

void platform_set_rescue(RescueHook hook) { rescue = hook; }
// A crash cannot run the hang-up's own code (the program's state may be what broke): the
// serial device sends the one it was armed with.
void platform_set_line_hang_up(LineHangUp hook) {
  line_hang_up = hook;
  signals_set_crash_hook(hook != nullptr ? serial_device_crash_hang_up : nullptr);
}
bool platform_ending() { return ending; }

void platform_exit(int code) {
  give_terminal_back(run_rescue_once());
  std::exit(code);
}

void platform_end_by_signal(int sig) {
  give_terminal_back(run_rescue_once());
  signals_end_now(sig);
}
