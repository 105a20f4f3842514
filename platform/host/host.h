#pragma once
// What the platform needs from the machine under it: a real terminal (terminal.cpp)
// or the headless double of the tests (headless.cpp). Exactly one is installed
// (platform/pc/installed_host.h).
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/host/cell_memory.h"
#include "platform/host/time_of_day.h"

struct Host {
  // Can the mode (3 colour, 2 black and white) be shown? Decides set_video_mode's result.
  bool (*can_show)(int mode);
  // Take the terminal for video mode (alternate screen, raw input, mouse on); idempotent.
  // Returns whether mouse reporting is possible.
  bool (*take)(int mode);
  // Give the terminal back exactly as it was at start-up; idempotent.
  void (*release)();
  // The same for a child program that takes it next: keys typed ahead stay for the child.
  // take() gets it back afterwards.
  void (*lend)();
  // Push a frame; the host keeps what it showed last and writes only the difference.
  void (*present)(const Frame& frame);
  // Wait up to timeout_ms (0: don't wait) for input and append what arrived to bytes.
  // Returns false when the input is gone for good (hang-up).
  bool (*read_input)(int timeout_ms, std::string& bytes);
  // Whether the terminal is large enough to show the screen now; while it is not, input
  // does not act.
  bool (*shows_screen)();
  // Whether the terminal sends and shows UTF-8.
  bool (*utf8)();
  void (*bell)();
  // Real standard output, used outside video mode.
  void (*write_stdout)(std::string_view text);
  // Monotonic milliseconds, and the wall clock.
  std::uint64_t (*now_ms)();
  LocalTime (*local_time)();
};
