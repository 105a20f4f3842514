#include "dialer/save.h"

#include <optional>

#include "dialer/messages.h"
#include "dialer/notice.h"
#include "dialer/vdir_directory.h"
#include "directory/directory.h"
#include "directory/directory_disk.h"
#include "directory/directory_file.h"
#include "directory/directory_place.h"
#include "directory/vdir/vdir.h"
#include "platform/pc/clock.h"
#include "platform/text/cp437.h"
#include "platform/files/file_paths.h"
#include "platform/files/shared_file.h"
#include "platform/files/user_places.h"
#include "tui/menus.h"

namespace {

constexpr const char* kClashMenu[] = {"< Changed Here And There >", "Keep both versions", "Save mine over it",
                                      "Do not save now", "< Choose One >", nullptr};

std::string entries_text(int count) { return std::to_string(count) + (count == 1 ? " entry" : " entries"); }

std::string shown_file() { return shown_path(directory_file_path()); }

// Entries the user changed that the other program changed or deleted too: both versions,
// only the user's, or no save.
enum class ClashAnswer { keep_both, mine_only, no_save };

ClashAnswer ask_about_clash(const DiskMerge& merge) {
  std::string example = merge.clashes.front().substr(0, 60);
  if (!is_ascii(example) && utf8_is_valid(example)) example = utf8_to_cp437(example);
  show_notice("< Changed On Disk >",
              {shown_file() + " was saved by another program since it was read,",
               "and " + entries_text(static_cast<int>(merge.clashes.size())) +
                   " you changed or deleted were changed there too, such as",
               "\"" + example + "\"."});
  std::int16_t choice = 0;
  close_box(popup_menu(10, 28, kClashMenu, &choice));
  if (choice == 1) return ClashAnswer::keep_both;
  return choice == 2 ? ClashAnswer::mine_only : ClashAnswer::no_save;
}

void tell_what_was_merged(const DiskMerge& merge) {
  show_notice("< Merged With The File >",
              {shown_file() + " had been saved by another program since it was read.",
               "Taken in from there: " + entries_text(merge.taken_added) + " added, " +
                   entries_text(merge.taken_removed) + " deleted or changed.",
               "Kept from here on top: " + entries_text(merge.kept_added) + " added, " +
                   entries_text(merge.kept_removed) + " deleted or changed."});
}

// One save in the making: what was asked about a change on disk, and what was merged.
struct SaveAttempt {
  std::optional<ClashAnswer> answer;
  std::string asked_about;  // the file's bytes the answer was given for
  DiskMerge merge;
  bool merged = false;
  SaveReport report{};
  RegionHandle box;  // the saving box, opened when the writing begins
};

enum class Step { written, ask };

// With the turn held: looks at the file, takes in another program's change unless it needs
// a question (then nothing is written, and the turn is given up for the question), writes.
Step write_with_turn(const std::string& path, SaveAttempt& attempt) {
  const SharedFileTurn turn(path);
  std::string disk;
  const bool changed = directory_disk_change(path, disk) == DiskChange::changed;
  if (changed && !(attempt.answer && disk == attempt.asked_about)) {
    attempt.answer.reset();
    attempt.merge = merge_with_disk(disk);
    if (!attempt.merge.clashes.empty()) {
      attempt.asked_about = std::move(disk);
      return Step::ask;
    }
  }
  if (changed && attempt.answer != ClashAnswer::mine_only) {
    LoadReport loaded;
    load_directory_bytes(attempt.merge.bytes, path.c_str(), loaded);
    if (attempt.merge.sort) sort_directory(1, directory().entry_count);
    attempt.merged = true;
  }
  attempt.box = message_box(10, 27, saving_box);
  attempt.report = write_directory_file(path.c_str());
  if (attempt.report.ok) disk_state_written(path);
  return Step::written;
}

}  // namespace

bool save_directory() {
  if (vdir_is_open()) return save_vdir_directory();
  const std::string& path = directory_file_path();
  make_folders(folder_of(path));  // the user's data folder, on the first save
  SaveAttempt attempt;
  // The file may change again while the user answers: it is looked at once more after.
  while (write_with_turn(path, attempt) == Step::ask) {
    attempt.answer = ask_about_clash(attempt.merge);
    if (attempt.answer == ClashAnswer::no_save) return false;
  }
  pause_seconds(2);
  close_box(std::move(attempt.box));
  if (!attempt.report.ok) {
    show_notice("< Directory Not Saved >", {"The directory was not saved:", attempt.report.reason});
    return false;
  }
  shared_file_join(path);
  if (attempt.merged) tell_what_was_merged(attempt.merge);
  return true;
}
