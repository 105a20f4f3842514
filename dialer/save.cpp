#include "dialer/save.h"

#include <optional>

#include "dialer/messages.h"
#include "dialer/notice.h"
#include "dialer/vdir_directory.h"
#include "directory/directory.h"
#include "directory/directory_copies.h"
#include "directory/directory_disk.h"
#include "directory/directory_file.h"
#include "directory/directory_place.h"
#include "directory/vdir/vdir.h"
#include "modem/call_clock.h"
#include "platform/files/file_paths.h"
#include "platform/files/shared_file.h"
#include "platform/files/user_places.h"
#include "platform/pc/clock.h"
#include "platform/pc/pump.h"
#include "platform/text/cp437.h"
#include "tui/menus.h"

namespace {

constexpr const char* kClashMenu[] = {"< Changed Here And There >",
                                      "Keep both versions",
                                      "Save mine over it",
                                      "Do not save now",
                                      "< Choose One >",
                                      nullptr};
constexpr const char* kTooManyMenu[] = {"< Too Many Entries >", "Save, the rest to a file", "Do not save now",
                                        "< Choose One >", nullptr};

std::string entries_text(std::size_t count) { return std::to_string(count) + (count == 1 ? " entry" : " entries"); }

std::string shown_file() { return shown_path(directory_file_path()); }

// "1 entry added, 2 entries changed", or "nothing".
std::string counts_text(const MergeCounts& counts) {
  std::string text;
  const auto part = [&text](int count, const char* what) {
    if (count == 0) return;
    if (!text.empty()) text += ", ";
    text += entries_text(static_cast<std::size_t>(count)) + " " + what;
  };
  part(counts.added, "added");
  part(counts.changed, "changed");
  part(counts.deleted, "deleted");
  return text.empty() ? "nothing" : text;
}

// Entries the user changed that the other program changed or deleted too: both versions,
// only the user's, or no save.
enum class ClashAnswer { keep_both, mine_only, no_save };

ClashAnswer ask_about_clash(const DiskMerge& merge) {
  std::string example = merge.clashes.front().substr(0, 60);
  if (!is_ascii(example) && utf8_is_valid(example)) example = utf8_to_cp437(example);
  const std::size_t count = merge.clashes.size();
  show_notice("< Changed On Disk >", {shown_file() + " was saved by another program since it was read,",
                                      "and " + entries_text(count) + " you changed " + (count == 1 ? "was" : "were") +
                                          " changed or deleted there too" + (count == 1 ? ":" : ", such as"),
                                      "\"" + example + "\".", "Every other change made there is kept either way."});
  std::int16_t choice = 0;
  close_box(popup_menu(10, 28, kClashMenu, &choice));
  if (choice == 1) return ClashAnswer::keep_both;
  return choice == 2 ? ClashAnswer::mine_only : ClashAnswer::no_save;
}

// The merged directory is longer than the list: save the entries that fit and put the rest
// in a file of their own, or save nothing. Never cut silently.
bool ask_about_too_many(std::size_t merged) {
  show_notice(
      "< Too Many Entries >",
      {"With what another program saved in " + shown_file() + ", the directory",
       "would have " + std::to_string(merged) + " entries; it holds " + std::to_string(kMaxEntries) + ".",
       "The last " + entries_text(merged - kMaxEntries) + " can go to " + shown_path(free_copy_name(kRestSuffix)) + ",",
       "or nothing is saved now."});
  std::int16_t choice = 0;
  close_box(popup_menu(10, 28, kTooManyMenu, &choice));
  return choice == 1;
}

// One save in the making: what was asked about a change on disk, and what was merged.
struct SaveAttempt {
  bool* unsaved = nullptr;  // the caller's flag of unsaved changes
  std::optional<ClashAnswer> answer;
  std::optional<bool> save_what_fits;
  std::string asked_about;  // the file's bytes the merge and the answers were for
  DiskMerge merge;
  bool merged = false;
  std::string rest_file;  // where the entries that did not fit went
  std::size_t rest = 0;
  SaveReport report{};
  RegionHandle box;  // the saving box, opened when the writing begins
};

enum class Step { written, ask_clash, ask_too_many };

// The entries the merge makes, with the answer given about a clash.
std::size_t merged_count(const SaveAttempt& attempt) {
  return (attempt.answer == ClashAnswer::mine_only ? attempt.merge.lines_mine : attempt.merge.lines).size();
}

// The merged entries become the directory; those beyond the list go to a file of their own
// first. False when that file could not be written (attempt.report says why).
bool take_in_merge(const std::string& path, SaveAttempt& attempt) {
  const bool mine_only = attempt.answer == ClashAnswer::mine_only;
  const DiskMerge& merge = attempt.merge;
  const std::size_t total = merged_count(attempt);
  if (total > static_cast<std::size_t>(kMaxEntries)) {
    std::string reason;
    attempt.rest_file = write_copy(kRestSuffix, merged_bytes(merge, mine_only, kMaxEntries, total), reason);
    if (attempt.rest_file.empty()) {
      attempt.report = {.ok = false, .reason = "the entries that do not fit could not be kept: " + reason};
      return false;
    }
    attempt.rest = total - kMaxEntries;
  }
  LoadReport loaded;
  load_directory_bytes(merged_bytes(merge, mine_only, 0, kMaxEntries), path.c_str(), loaded);
  if (merge.sort) sort_directory(1, directory().entry_count);
  attempt.merged = true;
  return true;
}

// Another program holds the turn to write the file: the user sees who, and that the save
// waits for it, rather than a screen that does not answer.
RegionHandle open_turn_wait_box(pid_t holder, const std::string& path) {
  RegionHandle box =
      open_notice("< Waiting For The File >",
                  {process_named(holder, "Another program"), "holds the turn to write " + shown_path(path) + ";",
                   "this save waits for it, " + std::to_string(kTurnWaitSeconds) + " seconds at most."},
                  "< Please wait... >");
  pump_flush_frame();  // the wait reads no keys, so nothing else would show the box
  return box;
}

// With the turn held: looks at the file, takes in another program's change unless it needs
// a question (then nothing is written, and the turn is given up for the question), writes.
Step write_with_turn(const std::string& path, SaveAttempt& attempt) {
  RegionHandle waiting;
  const SharedFileTurn turn(path, [&](pid_t holder) { waiting = open_turn_wait_box(holder, path); });
  if (waiting) close_box(std::move(waiting));
  std::string disk;
  const bool changed = directory_disk_change(path, disk) == DiskChange::changed;
  if (changed && disk != attempt.asked_about) {
    attempt.answer.reset();
    attempt.save_what_fits.reset();
    attempt.merge = merge_with_disk(disk);
    attempt.asked_about = std::move(disk);
  }
  if (changed) {
    if (!attempt.merge.clashes.empty() && !attempt.answer) return Step::ask_clash;
    if (merged_count(attempt) > static_cast<std::size_t>(kMaxEntries) && !attempt.save_what_fits)
      return Step::ask_too_many;
  }
  attempt.box = message_box(10, 27, saving_box);
  if (changed && !take_in_merge(path, attempt)) return Step::written;
  attempt.report = write_directory_file(path.c_str());
  if (attempt.report.ok) {
    disk_state_written(path);
    // On disk now: an ending while the saving box is still up has nothing to rescue.
    *attempt.unsaved = false;
  }
  return Step::written;
}

void tell_what_was_merged(const SaveAttempt& attempt) {
  MergeCounts taken = attempt.merge.taken;
  // The other program's versions of the entries in question that were left out.
  if (attempt.answer == ClashAnswer::mine_only)
    taken.changed -= std::min(taken.changed, attempt.merge.versions_left_out);
  const std::string said = shown_file() + " had been saved by another program since it was read.";
  const std::string from_there = "Taken in from there: " + counts_text(taken) + ".";
  const std::string from_here = "Kept from here on top: " + counts_text(attempt.merge.kept) + ".";
  if (attempt.rest == 0) return show_notice("< Merged With The File >", {said, from_there, from_here});
  show_notice("< Merged With The File >",
              {said, from_there, from_here,
               entries_text(attempt.rest) + " did not fit: " + (attempt.rest == 1 ? "it is" : "they are") + " in " +
                   shown_path(attempt.rest_file) + "."});
}

}  // namespace

bool save_directory(bool& unsaved) {
  if (vdir_is_open()) return save_vdir_directory();
  const std::string& path = directory_file_path();
  make_folders(folder_of(path));  // the user's data folder, on the first save
  remove_copy_leftovers();
  SaveAttempt attempt;
  attempt.unsaved = &unsaved;
  // The file may change again while the user answers: it is looked at once more after.
  for (Step step; (step = write_with_turn(path, attempt)) != Step::written;) {
    if (step == Step::ask_clash) {
      attempt.answer = ask_about_clash(attempt.merge);
      if (attempt.answer == ClashAnswer::no_save) return false;
    } else {
      attempt.save_what_fits = ask_about_too_many(merged_count(attempt));
      if (!*attempt.save_what_fits) return false;
    }
  }
  pause_seconds(2);
  close_box(std::move(attempt.box));
  if (!attempt.report.ok) {
    show_notice("< Directory Not Saved >", {"The directory was not saved:", attempt.report.reason});
    return false;
  }
  shared_file_join(path);
  if (attempt.merged) tell_what_was_merged(attempt);
  return true;
}
