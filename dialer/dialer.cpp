#include "dialer/dialer.h"

#include <string>

#include "dialer/dialer_settings.h"
#include "dialer/calls.h"
#include "directory/directory.h"
#include "directory/directory_file.h"
#include "directory/directory_place.h"
#include "dialer/directory_screen.h"
#include "dialer/messages.h"
#include "dialer/notice.h"
#include "dialer/rescue.h"
#include "dialer/save.h"
#include "dialer/vdir_directory.h"
#include "modem/call_log.h"
#include "platform/pc/exit.h"
#include "platform/files/file_paths.h"
#include "platform/files/shared_file.h"
#include "platform/files/user_places.h"
#include "tui/menus.h"
#include "tui/screen.h"

namespace {

void announce_cut_directory(const LoadReport& report) {
  if (!report.cut) return;
  if (report.memory_ran_out) {
    show_notice("< Out Of Memory >",
                {"Memory ran out while " + report.path + " was loaded:",
                 "only its first " + std::to_string(report.entries_loaded) + " entries are here.",
                 "Saving writes only these entries: the rest would be lost."});
    return;
  }
  show_notice("< Directory Too Long >",
              {"Only the first " + std::to_string(report.entries_loaded) + " entries of " + report.path +
                   " were loaded",
               "(the file has " + std::to_string(report.lines_in_file) + " lines).",
               "Saving writes only these entries: the rest would be lost."});
}

void announce_long_lines(const LoadReport& report) {
  if (report.long_lines == 0) return;
  const bool one = report.long_lines == 1;
  show_notice("< Lines Too Long >",
              {std::to_string(report.long_lines) + (one ? " line of " : " lines of ") + report.path +
                   (one ? " was" : " were") + " longer than 80 characters;",
               one ? "it now continues as the next entries." : "each now continues as the next entries.",
               "Saving writes each part as a line of its own."});
}

void announce_new_directory(const LoadReport& report) {
  if (!report.new_file) return;
  show_notice("< New Directory >", {"No directory file was found, so this directory starts empty.",
                                    "F9 saves it to " + shown_path(report.path) + "."});
}

// Another telvanto on the same file: its saves and this one's are merged, but the user
// should know before editing.
void announce_other_user(pid_t other) {
  if (other == 0) return;
  std::string name = process_name(other);
  if (name.empty()) name = "Another program";
  show_notice("< Directory Open Twice >",
              {name + " (process " + std::to_string(other) + ") has " + shown_path(directory_file_path()) +
                   " open too.",
               "A save here first takes in what it saved; an entry changed in",
               "both is a question."});
}

// Whether the program may end. Only "Forget it" lets the changes go; a cancelled question
// (Esc, the right button, F1) is no answer, and a failed save keeps them too: the user is
// back at the directory screen with the changes.
bool save_before_exit() {
  DirectoryScreen& screen = directory_screen();
  if (!screen.directory_changed) return true;
  close_box(popup_menu(10, 28, changed_menu, &screen.menu_choice));
  if (screen.menu_choice == 2) return true;
  return screen.menu_choice == 1 && save_directory();
}

}  // namespace

int dialer_run(const CommandLine& command_line) {
  LoadReport report{};
  const std::string& file = command_line.directory_file;
  const std::string folder = vdir_to_open(file);
  if (!folder.empty() ? !open_vdir_directory(folder) : !load_directory(file.empty() ? nullptr : file.c_str(), report))
    return 1;
  set_call_log_folder(folder_of(directory_file_path()));
  const pid_t other = shared_file_other_user(directory_file_path());
  if (!report.new_file && folder.empty()) shared_file_join(directory_file_path());
  platform_set_rescue(rescue_unsaved_directory);
  load_config();
  start_modem();
  open_directory_screen();
  announce_cut_directory(report);
  announce_long_lines(report);
  announce_new_directory(report);
  announce_other_user(other);
  if (!folder.empty()) announce_vdir_directory();

  DirectoryScreen& screen = directory_screen();
  for (;;) {
    while (screen.running) directory_screen_pass();
    if (save_before_exit()) break;
    screen.running = true;
  }

  platform_set_rescue(nullptr);  // the user has decided what to keep
  shared_file_leave();
  directory_clear();
  stop_modem();
  set_video_mode(-1);
  clear_screen(0);
  set_cursor_shape(0x0707);
  return 0;
}
