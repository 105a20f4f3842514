#include "platform/pc/pump.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/pc/exit.h"
#include "platform/pc/installed_host.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/mouse_driver.h"
#include "platform/pc/video.h"
#include "platform/signals/signals.h"
#include "platform/terminal/key_decoder.h"

namespace {

constexpr int kDefaultEscapeDelayMs = 25;
constexpr std::uint64_t kBusyFrameIntervalMs = 16;  // about 60 frames a second while busy
constexpr int kMouseOnlyPollLimit = 16;
constexpr int kMouseOnlyWaitMs = 10;

KeyDecoder decoder;
std::vector<DecodedInput> decoded;
std::string arrived;
Frame shown_frame;
bool shown_valid = false;
std::uint64_t last_frame_ms = 0;
int mouse_polls_without_wait = 0;
std::uint64_t last_read_ms = ~0ull;
unsigned shown_mode_serial = 0;
std::uint64_t wake_at_ms = 0;  // 0: no timer
unsigned idle_count = 0;

// While the terminal cannot show the screen (too small), the user cannot see what a key or
// a click would do: they are dropped. Releases and focus still count, so no button stays
// held.
bool acts_while_hidden(const DecodedInput& input) {
  return input.kind == DecodedInput::Kind::Mouse &&
         (input.mouse.kind == MouseReport::Kind::Release || input.mouse.kind == MouseReport::Kind::FocusOut);
}

// Ctrl-Z as the terminal sends it in raw mode: 0x1A with the scan code of Z. A typed "→"
// gives the same CP437 byte without one.
bool is_suspend_key(const DecodedInput& input) {
  return input.kind == DecodedInput::Kind::Key && input.key.ascii == 0x1A && input.key.scan == 0x2C;
}

void deliver_decoded() {
  const bool shown = host().shows_screen();
  for (const DecodedInput& input : decoded) {
    if (is_suspend_key(input) && signals_suspend()) continue;
    if (!shown && !acts_while_hidden(input)) continue;
    if (input.kind == DecodedInput::Kind::Key) {
      mouse_driver_key_typed();
      keyboard_push(input.key, input.origin);
    } else if (input.kind == DecodedInput::Kind::Unshowable) {
      host().bell();
    } else {
      mouse_driver_report(input.mouse);
    }
  }
  decoded.clear();
}

// A signal sent to end the program was noted by its handler; here, outside the handler,
// the program can still put unsaved work somewhere safe before it ends.
void end_if_signalled() {
  if (const int sig = signals_take_pending_end(); sig != 0) platform_end_by_signal(sig);
}

void read_host(int timeout_ms) {
  end_if_signalled();
  arrived.clear();
  const bool alive = host().read_input(timeout_ms, arrived);
  const std::uint64_t now = host().now_ms();
  last_read_ms = now;
  // An Esc whose wait ran out before these bytes came is a key of its own.
  key_decoder_expire(decoder, now, pump_escape_delay_ms(), decoded);
  if (!arrived.empty()) key_decoder_feed(decoder, arrived, now, decoded);
  deliver_decoded();
  end_if_signalled();            // the poll was cut short by the signal
  if (!alive) platform_exit(1);  // the terminal hung up: nobody is left to answer
}

Frame current_frame() {
  Frame frame;
  frame.cells = video_cells();
  frame.cursor_row = video_cursor_row();
  frame.cursor_column = video_cursor_column();
  frame.cursor_shape = video_cursor_shape();
  frame.mono = video_bios_mode() == 2;
  return frame;
}

bool same_frame(const Frame& a, const Frame& b) {
  return a.cells == b.cells && a.cursor_row == b.cursor_row && a.cursor_column == b.cursor_column &&
         a.cursor_shape == b.cursor_shape && a.mono == b.mono;
}

// The shorter of two waits, where a negative one has no limit.
int shorter_wait(int a, int b) {
  if (a < 0) return b;
  if (b < 0) return a;
  return std::min(a, b);
}

int timer_wait_ms() {
  if (wake_at_ms == 0) return -1;
  const std::uint64_t now = host().now_ms();
  if (now >= wake_at_ms) return 0;
  return static_cast<int>(std::min<std::uint64_t>(wake_at_ms - now, 60'000));
}

}  // namespace

int pump_escape_delay_ms() {
  static const int delay = [] {
    const char* value = std::getenv("ESCDELAY");
    if (value == nullptr || *value == '\0') return kDefaultEscapeDelayMs;
    char* end = nullptr;
    const long ms = std::strtol(value, &end, 10);
    if (*end != '\0' || ms < 0) return kDefaultEscapeDelayMs;
    return static_cast<int>(std::min(ms, 5000L));
  }();
  return delay;
}

void pump_flush_frame() {
  if (!video_owns_terminal()) return;
  if (video_mode_serial() != shown_mode_serial) {  // a new mode: the terminal was taken anew
    shown_mode_serial = video_mode_serial();
    shown_valid = false;
  }
  Frame frame = current_frame();
  last_frame_ms = host().now_ms();
  if (shown_valid && same_frame(frame, shown_frame)) return;
  host().present(frame);
  shown_frame = frame;
  shown_valid = true;
}

void pump_invalidate_frame() { shown_valid = false; }

void pump_input() {
  if (!video_owns_terminal() || platform_ending()) return;
  end_if_signalled();
  decoder.utf8 = host().utf8();
  // The input layer asks several times per pass; within the millisecond of the last read
  // the terminal has nothing new worth a system call.
  if (host().now_ms() != last_read_ms) read_host(0);
  if (host().now_ms() - last_frame_ms >= kBusyFrameIntervalMs) pump_flush_frame();
}

void pump_idle(int max_wait_ms) {
  if (!video_owns_terminal() || platform_ending()) return;
  ++idle_count;
  mouse_polls_without_wait = 0;
  pump_flush_frame();
  int wait = max_wait_ms;
  wait = shorter_wait(wait, key_decoder_wait_ms(decoder, host().now_ms(), pump_escape_delay_ms()));
  // A timer that has passed ends a wait for input at once; a short wait it leaves alone.
  const int timer = timer_wait_ms();
  if (max_wait_ms < 0 || timer > 0) wait = shorter_wait(wait, timer);
  read_host(wait);
  // Only a wait for input uses the timer up: the short waits of a busy loop (a pause) pass
  // its time without showing anything, and the next wait for input ends at once.
  if (max_wait_ms < 0 && wake_at_ms != 0 && host().now_ms() >= wake_at_ms) wake_at_ms = 0;
}

void pump_wake_at(std::uint64_t host_ms) {
  if (wake_at_ms == 0 || host_ms < wake_at_ms) wake_at_ms = std::max<std::uint64_t>(host_ms, 1);
}

unsigned pump_idle_count() { return idle_count; }

void pump_keyboard_query() {
  mouse_polls_without_wait = 0;
  pump_input();
}

void pump_mouse_query() {
  pump_input();
  if (++mouse_polls_without_wait > kMouseOnlyPollLimit) pump_idle(kMouseOnlyWaitMs);
}
