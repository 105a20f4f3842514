#include "dialer/setup_program.h"

#include "config/config_file.h"
#include "dialer/calls.h"
#include "dialer/messages.h"
#include "platform/child.h"
#include "platform/console.h"
#include "tui/input.h"
#include "tui/menus.h"
#include "tui/screen.h"

namespace {

constexpr const char* kConfigurationProgram = "tvconfig";

void report_spawn_error() {
  console_write("\a\a\a");
  RegionHandle box = message_box(10, 18, spawn_error_box);
  wait_input();
  close_box(std::move(box));
}

// The port of the settings used so far closes; load_config sets the video mode again, which
// clears the screen, and reads the new record; the modem starts on the new settings.
void take_over_new_settings() {
  stop_modem();
  load_config();
  start_modem();
}

}  // namespace

void start_configuration_program() {
  if (child_run(kConfigurationProgram) < 0)
    report_spawn_error();
  else
    take_over_new_settings();
}
