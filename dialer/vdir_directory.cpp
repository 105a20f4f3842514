/*
 * Chooses and opens a folder of cards, and turns what the vdir calls report into boxes and
 * questions. The opening still writes its failure to the console, so its report waits in one
 * file-wide variable until announce_vdir_directory shows it on the screen. A save passes two
 * callbacks that put each conflict to the user, then judges the outcome from the report. The sync
 * it may start is not waited for; show_sync_news looks for its end when called.
 */
#include "dialer/vdir_directory.h"

#include <cstdlib>
#include <ctime>
#include <optional>

#include "dialer/calls.h"
#include "dialer/messages.h"
#include "dialer/notice.h"
#include "dialer/title_bar.h"
#include "directory/directory_place.h"
#include "directory/vdir/vdir.h"
#include "directory/vdir/vdir_sync.h"
#include "directory/vdir/vdir_watch.h"
#include "platform/files/user_places.h"
#include "platform/pc/clock.h"
#include "platform/pc/console.h"
#include "platform/text/cp437.h"
#include "platform/text/printable_text.h"
#include "tui/menus.h"

namespace {

constexpr const char* kVdirVariable = "TELVANTO_VDIR";

// Choices count from 1 below the title, as ask_about_clash reads them: 1 mine, 2 theirs, 3 both.
// Moving a line here changes what an answer does.
constexpr const char* kClashMenu[] = {"< Changed Here And There >", "Keep mine",      "Keep theirs",
                                      "Keep both numbers",          "< Choose One >", nullptr};
constexpr const char* kNameClashMenu[] = {"< Changed Here And There >", "Keep mine", "Keep theirs", "< Choose One >",
                                          nullptr};
VdirOpenReport opened;  // what the start found, for its boxes

constexpr const char* kGoneMenu[] = {"< Card Removed >", "Write it again", "Let it go", "< Choose One >", nullptr};

// Text from the cards, for a box: CP437 where it is UTF-8, cut to fit.
std::string shown(std::string text, std::size_t most = 60) {
  // Converted before it is measured, since CP437 has one byte per character and a cut in UTF-8
  // could split one. With most at 40, a text of 45 keeps 37 and gets three dots; most must be at
  // least 3.
  if (!is_ascii(text) && utf8_is_valid(text)) text = utf8_to_cp437(text);
  text = printable_text(text);
  return text.size() > most ? text.substr(0, most - 3) + "..." : text;
}

std::string plural(int count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

void announce_unreadable(const VdirOpenReport& report) {
  if (report.unreadable.empty()) return;
  const VdirUnreadable& first = report.unreadable.front();
  const int more = static_cast<int>(report.unreadable.size()) - 1;
  show_notice("< Cards Not Read >",
              {shown(first.file) + " could not be read:", shown(first.reason),
               more > 0 ? "and " + plural(more, "other card", "other cards") + " neither." : std::string(),
               "They are not shown, and telvanto never writes them."});
}

void announce_cut(const VdirOpenReport& report) {
  if (!report.cut) return;
  show_notice("< Directory Full >", {"The cards hold more numbers than the directory's 19999 entries:",
                                     "the rest are not shown. Their cards stay as they are."});
}

ClashChoice ask_about_clash(const CardClash& clash) {
  const std::string theirs =
      clash.theirs.empty() ? std::string("(removed there)") : "\"" + shown(clash.theirs, 40) + "\"";
  const std::string mine = clash.mine.empty() ? std::string("(deleted here)") : "\"" + shown(clash.mine, 40) + "\"";
  show_notice("< Changed On Disk >", {std::string("Another program changed this card's ") +
                                          (clash.number ? "number" : "name") + " since it was read.",
                                      "Here: " + mine, "There: " + theirs});
  // Anything but 1, or 3 for a number, means theirs, a choice left at 0 included.
  std::int16_t choice = 0;
  close_box(popup_menu(10, 28, clash.number ? kClashMenu : kNameClashMenu, &choice));
  if (choice == 1) return ClashChoice::mine;
  if (choice == 3 && clash.number) return ClashChoice::both;
  return ClashChoice::theirs;
}

bool ask_about_gone(const std::string& file, const std::string& name) {
  show_notice("< Card Removed >", {"Another program removed the card of \"" + shown(name, 40) + "\"",
                                   "(" + shown(file) + ") since it was read; it has changes here."});
  std::int16_t choice = 0;
  close_box(popup_menu(10, 28, kGoneMenu, &choice));
  return choice == 1;
}

}  // namespace

std::string vdir_to_open(const std::string& argument) {
  // The first source that is set decides alone: an argument or a variable naming no folder gives
  // "" and the later ones are not tried. An empty variable counts as unset.
  if (!argument.empty()) return is_vdir_folder(argument) ? argument : std::string();
  if (const char* setting = std::getenv(kVdirVariable); setting != nullptr && *setting != '\0')
    return is_vdir_folder(setting) ? std::string(setting) : std::string();
  const std::string fallback = default_directory_file();
  return is_vdir_folder(fallback) ? fallback : std::string();
}

bool open_vdir_directory(const std::string& folder) {
  VdirOpenReport report;
  if (!vdir_open(folder, report)) {
    console_write("Can't open folder\n");
    return false;
  }
  set_directory_file_path(report.folder);
  vdir_watch_start(report.folder);
  // Comes last because the move gives away the report whose folder the two calls above read. A
  // failed open returns before all three.
  opened = std::move(report);
  return true;
}

void announce_vdir_directory() {
  announce_unreadable(opened);
  announce_cut(opened);
}

bool save_vdir_directory() {
  RegionHandle box = message_box(10, 27, saving_box);
  const VdirSaveReport report = vdir_save(
      [&](const CardClash& clash) {
        // Takes the saving box down before the question. close_box gets the same handle again at a
        // second question and after the save, so it must accept one already given up.
        close_box(std::move(box));
        return ask_about_clash(clash);
      },
      [&](const std::string& file, const std::string& name) {
        close_box(std::move(box));
        return ask_about_gone(file, name);
      });
  pause_seconds(2);
  close_box(std::move(box));
  // Comes before the check for rows without a number, so the cards written are synced even when
  // the save then returns false because of such rows.
  if (report.ok && vdir_sync_start(vdir_sync_command())) show_on_title_bar("syncing");
  if (!report.ok) {
    show_notice("< Directory Not Saved >", {"Some cards were not saved:", shown(report.reason, 70)});
    return false;
  }
  if (report.without_number > 0) {
    show_notice("< Rows Not Saved >", {plural(report.without_number, "new row holds", "new rows hold") +
                                           " no number: a card is made of a row with a number.",
                                       "They stay on the screen until they get one or are deleted."});
    return false;
  }
  if (report.merged > 0)
    show_notice("< Merged With The Folder >",
                {"Another program had changed " + plural(report.merged, "card", "cards") + " since they were read:",
                 "their changes and yours are both in them now."});
  return true;
}

void show_sync_news() {
  const std::optional<VdirSyncEnd> end = vdir_sync_ended();
  if (!end) return;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char clock[8];
  std::strftime(clock, sizeof clock, "%H:%M", &local);
  // The time and its blank take 6 of the 20 columns, so a text over 14 characters keeps 11 and
  // ends in three dots.
  show_on_title_bar(shown(std::string(clock) + " " + vdir_sync_text(*end), 20));
}
