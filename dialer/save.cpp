#include "dialer/save.h"

#include "dialer/messages.h"
#include "dialer/notice.h"
#include "directory/directory_disk.h"
#include "directory/directory_file.h"
#include "directory/directory_place.h"
#include "modem/call_clock.h"
#include "platform/cp437.h"
#include "platform/shared_file.h"
#include "platform/user_places.h"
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

// Takes in what another program saved to the file since it was read here; false when the
// user chose not to save.
bool take_in_disk_changes(const std::string& disk, DiskMerge& merge, bool& merged) {
  merge = merge_with_disk(disk);
  if (!merge.clashes.empty()) {
    const ClashAnswer answer = ask_about_clash(merge);
    if (answer == ClashAnswer::no_save) return false;
    if (answer == ClashAnswer::mine_only) return true;
  }
  LoadReport report;
  load_directory_bytes(merge.bytes, directory_file_path().c_str(), report);
  merged = true;
  return true;
}

void tell_what_was_merged(const DiskMerge& merge) {
  show_notice("< Merged With The File >",
              {shown_file() + " had been saved by another program since it was read.",
               "Taken in from there: " + entries_text(merge.taken_added) + " added, " +
                   entries_text(merge.taken_removed) + " deleted or changed.",
               "Kept from here on top: " + entries_text(merge.kept_added) + " added, " +
                   entries_text(merge.kept_removed) + " deleted or changed."});
}

}  // namespace

bool save_directory() {
  const std::string& path = directory_file_path();
  make_folders(folder_of(path));  // the user's data folder, on the first save
  SharedFileTurn turn(path);
  std::string disk;
  DiskMerge merge;
  bool merged = false;
  if (directory_disk_change(path, disk) == DiskChange::changed && !take_in_disk_changes(disk, merge, merged))
    return false;
  RegionHandle box = message_box(10, 27, saving_box);
  const SaveReport report = write_directory_file(path.c_str());
  if (report.ok) disk_state_written(path);
  pause_seconds(2);
  close_box(std::move(box));
  if (!report.ok) {
    show_notice("< Directory Not Saved >", {"The directory was not saved:", report.reason});
    return false;
  }
  shared_file_join(path);
  if (merged) tell_what_was_merged(merge);
  return true;
}
