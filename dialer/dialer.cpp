#include "dialer/dialer.h"

#include <string>
#include <vector>

#include "config/settings/config_file.h"
#include "dialer/calls.h"
#include "dialer/dialer_settings.h"
#include "dialer/directory_screen.h"
#include "dialer/incoming_call.h"
#include "dialer/messages.h"
#include "dialer/notice.h"
#include "dialer/number_link.h"
#include "dialer/rescue.h"
#include "dialer/rescue_found.h"
#include "dialer/save.h"
#include "dialer/vdir_directory.h"
#include "directory/directory.h"
#include "directory/directory_copies.h"
#include "directory/directory_file.h"
#include "directory/directory_place.h"
#include "modem/call_log.h"
#include "platform/files/file_paths.h"
#include "platform/files/shared_file.h"
#include "platform/files/user_places.h"
#include "platform/pc/exit.h"
#include "tui/input.h"
#include "tui/menus.h"
#include "tui/screen.h"

namespace {

// "20005 lines"; a file of fewer lines than the list holds was cut by its long lines, which
// each continue as several entries.
std::string lines_text(long lines) {
  std::string text = std::to_string(lines) + (lines == 1 ? " line" : " lines");
  if (lines <= kMaxEntries) text += lines == 1 ? ", which makes more entries" : ", which make more entries";
  return text;
}

void announce_cut_directory(const LoadReport& report) {
  if (!report.cut) return;
  if (report.memory_ran_out) {
    show_notice("< Out Of Memory >", {"Memory ran out while " + report.path + " was loaded:",
                                      "only its first " + std::to_string(report.entries_loaded) + " entries are here.",
                                      "Saving writes only these entries: the rest would be lost."});
    return;
  }
  show_notice("< Directory Too Long >", {"Only the first " + std::to_string(report.entries_loaded) + " entries of " +
                                             report.path + " were loaded",
                                         "(the file has " + lines_text(report.lines_in_file) + ").",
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

// The user's data or config folder is another user's (or others may write to it): the
// current folder's files are used instead, and the user is told why.
void announce_folder_not_used(const char* title, const std::string& folder, const std::string& refusal,
                              const std::string& instead) {
  if (refusal.empty()) return;
  show_notice(
      title, {shown_path(folder) + " was not used, as", refusal + ":", "it could hold another user's files.", instead});
}

void announce_folders_not_used() {
  if (directory_file_path() == kDirectoryFileName)
    announce_folder_not_used("< Data Folder Not Used >", user_data_folder(), data_folder_refusal(),
                             "The directory is telvanto.dir in the current folder.");
  announce_folder_not_used("< Settings Folder Not Used >", user_config_folder(), config_folder_refusal(),
                           "The settings are tvconfig.dat in the current folder, else the defaults.");
}

// Other telvantos on the same file: their saves and this one's are merged, but the user
// should know before editing. Another program that holds the lock is named as what it is:
// it neither saves nor merges, but a save here waits for it.
void announce_other_users(const std::vector<pid_t>& others) {
  if (others.empty()) return;
  const std::string file = shown_path(directory_file_path());
  if (others.size() == 1 && process_name(others.front()) != "telvanto") {
    show_notice("< Directory Locked >", {process_named(others.front(), "Another program") + " holds " +
                                             file_name_of(shared_file_lock_path(directory_file_path())) + ",",
                                         "the lock that telvanto takes on " + file + " while it has it open.",
                                         "It is no telvanto, so it saves nothing here; while it holds the",
                                         "lock, each save here waits " + std::to_string(kTurnWaitSeconds) +
                                             " seconds for it, then goes ahead."});
    return;
  }
  constexpr std::size_t kMostNamed = 3;
  std::string names;
  for (std::size_t i = 0; i < others.size() && i < kMostNamed; ++i)
    names += (i == 0 ? "" : ", ") + process_named(others[i], i == 0 ? "Another program" : "another program");
  if (others.size() > kMostNamed) names += " and " + std::to_string(others.size() - kMostNamed) + " more";
  show_notice("< Directory Open Twice >",
              {names + (others.size() == 1 ? " has " : " have ") + file + " open too.",
               "A save here first takes in what it saved; an entry changed in", "both is a question."});
}

// Whether the program may end. Only "Forget it" lets the changes go; a cancelled question
// (Esc, the right button, F1) is no answer, and a failed save keeps them too: the user is
// back at the directory screen with the changes.
bool save_before_exit() {
  DirectoryScreen& screen = directory_screen();
  if (!screen.directory_changed) return true;
  close_box(popup_menu(10, 28, changed_menu, &screen.menu_choice));
  if (screen.menu_choice == 2) return true;
  return screen.menu_choice == 1 && save_directory(screen.directory_changed);
}

}  // namespace

int dialer_run(const CommandLine& command_line) {
  LoadReport report{};
  const std::string& file = command_line.directory_file;
  const std::string folder = vdir_to_open(file);
  if (!folder.empty() ? !open_vdir_directory(folder) : !load_directory(file.empty() ? nullptr : file.c_str(), report))
    return 1;
  set_call_log_folder(folder_of(directory_file_path()));
  if (folder.empty()) remove_copy_leftovers();
  const std::vector<pid_t> others = shared_file_other_users(directory_file_path());
  if (!report.new_file && folder.empty()) shared_file_join(directory_file_path());
  platform_set_rescue(rescue_unsaved_directory);
  load_config();
  start_modem();
  input_serve_behind_waits(serve_incoming_calls);  // a caller shows whatever box is open
  open_directory_screen();
  announce_cut_directory(report);
  announce_long_lines(report);
  announce_folders_not_used();
  announce_new_directory(report);
  announce_other_users(others);
  if (folder.empty()) offer_rescue_copies();
  if (!folder.empty()) announce_vdir_directory();
  if (!command_line.number_link.empty()) open_number_link(command_line.number_link);

  DirectoryScreen& screen = directory_screen();
  for (;;) {
    while (screen.running) directory_screen_pass();
    if (save_before_exit()) break;
    screen.running = true;
  }

  input_serve_behind_waits(nullptr);
  platform_set_rescue(nullptr);  // the user has decided what to keep
  shared_file_leave();
  directory_clear();
  stop_modem();
  set_video_mode(-1);
  clear_screen(0);
  set_cursor_shape(0x0707);
  return 0;
}
