#include "dialer/setup_program.h"

#include <string>

#include "dialer/calls.h"
#include "dialer/dialer_settings.h"
#include "dialer/messages.h"
#include "dialer/notice.h"
#include "platform/pc/child.h"
#include "platform/pc/console.h"
#include "platform/pc/key_services.h"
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

int start_configuration_program() {
  keyboard_flush();  // typed before tvconfig had the terminal: meant for neither program
  const int status = child_run(kConfigurationProgram);
  if (status < 0) report_spawn_error();
  else take_over_new_settings();
  return status;
}

// tvconfig prints why on the screen it gives back, where the dialer's screen covers it at
// once.
void report_settings_not_saved(int status) {
  if (status <= 0) return;
  show_notice("< Settings Not Saved >", {"tvconfig ended with a failure (exit status " + std::to_string(status) + "):",
                                         "the settings were not saved."});
}
