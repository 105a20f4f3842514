#include "dialer/dialer.h"

#include <string>

#include "config/config_file.h"
#include "dialer/directory.h"
#include "dialer/directory_file.h"
#include "dialer/directory_screen.h"
#include "dialer/messages.h"
#include "dialer/notice.h"
#include "dialer/save.h"
#include "tui/menus.h"
#include "tui/screen.h"

namespace {

void announce_cut_directory(const LoadReport& report) {
  if (!report.cut) return;
  show_notice("< Directory Too Long >",
              {"Only the first " + std::to_string(report.entries_loaded) + " entries of " + report.path +
                   " were loaded",
               "(the file has " + std::to_string(report.lines_in_file) + " lines).",
               "Saving writes only these entries: the rest would be lost."});
}

// Returns false when the user chose to save and the save failed: then the program stays.
bool save_before_exit() {
  DirectoryScreen& screen = directory_screen();
  if (!screen.directory_changed) return true;
  close_box(popup_menu(10, 28, changed_menu, &screen.menu_choice));
  if (screen.menu_choice != 1) return true;
  return save_directory();
}

}  // namespace

int dialer_run(const CommandLine& command_line) {
  LoadReport report;
  const std::string& file = command_line.directory_file;
  if (!load_directory(file.empty() ? nullptr : file.c_str(), report)) return 1;
  load_config();
  open_directory_screen();
  announce_cut_directory(report);

  DirectoryScreen& screen = directory_screen();
  for (;;) {
    while (screen.running) directory_screen_pass();
    if (save_before_exit()) break;
    screen.running = true;
  }

  directory_clear();
  set_video_mode(-1);
  clear_screen(0);
  set_cursor_shape(0x0707);
  return 0;
}
