/*
 * Finds the rescue copies beside the directory file, names them in a box and lets the user open or
 * compare the first in the sorted list. The list and that copy's bytes are read once, before the
 * menu, and both choices work on those bytes. Comparing leads back to the menu, while opening or
 * declining ends the offer. For the comparison both sides become lists of text lines, so plain
 * string equality decides what differs.
 */
#include "dialer/rescue_found.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dialer/directory_screen.h"
#include "dialer/notice.h"
#include "directory/directory.h"
#include "directory/directory_copies.h"
#include "directory/directory_disk.h"
#include "directory/directory_file.h"
#include "directory/directory_place.h"
#include "platform/files/file_paths.h"
#include "platform/files/user_places.h"
#include "platform/text/cp437.h"
#include "tui/menus.h"

namespace {

constexpr const char* kRescueMenu[] = {"< Rescue Copies >",  "Open the newest", "Compare it with the directory",
                                       "Go on without them", "< Choose One >",  nullptr};
constexpr std::size_t kMostNamed = 4;
constexpr std::size_t kMostExamples = 2;

struct Copy {
  std::string path;
  std::time_t modified;
  int number;  // 1 for .save, 2 for .save.2 ...
};

struct DirClose {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

// 1 for "", the number for ".N", 0 for anything else.
int copy_number(std::string_view rest) {
  if (rest.empty()) return 1;
  // One to three digits after the dot, the first not 0, can pass: ".12" gives 12, while ".", ".02"
  // and ".1234" give 0. The limit also keeps the sum below from overflowing.
  if (rest.size() < 2 || rest.size() > 4 || rest[0] != '.' || rest[1] == '0') return 0;
  int number = 0;
  for (const char c : rest.substr(1)) {
    if (std::isdigit(static_cast<unsigned char>(c)) == 0) return 0;
    number = number * 10 + (c - '0');
  }
  return number;
}

// The regular files (not links) named as rescue copies of the directory file, newest first.
std::vector<Copy> rescue_copies() {
  const std::string& file = directory_file_path();
  const std::string folder = folder_of(file);
  const std::string prefix = file_name_of(file) + kRescueSuffix;
  std::vector<Copy> copies;
  const std::unique_ptr<DIR, DirClose> dir(::opendir(folder.c_str()));
  if (!dir) return copies;
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string_view name = entry->d_name;
    // The prefix alone is not enough: "telvanto.dir.saved" passes here too, and is dropped below
    // because copy_number gives 0 for the remaining "d".
    if (!name.starts_with(prefix)) continue;
    const int number = copy_number(name.substr(prefix.size()));
    if (number == 0) continue;
    // The path is spelled as the directory file's own is: a file given as "telvanto.dir" leads to
    // "telvanto.dir.save", one given as "./telvanto.dir" to "./telvanto.dir.save".
    const std::string path =
        folder == "." && !file.starts_with("./") ? std::string(name) : folder + "/" + std::string(name);
    struct stat info {};
    // lstat looks at a link itself, not its target, so links fail the regular-file test; a copy
    // removed since readdir named it is skipped too.
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    copies.push_back({path, info.st_mtime, number});
  }
  std::sort(copies.begin(), copies.end(), [](const Copy& a, const Copy& b) {
    // st_mtime counts whole seconds, so two copies can tie; the higher number then goes first,
    // because rescues try the numbers upward from 1: .save.3 comes before .save.2.
    return a.modified != b.modified ? a.modified > b.modified : a.number > b.number;
  });
  return copies;
}

std::string when(std::time_t time) {
  std::tm local{};
  ::localtime_r(&time, &local);
  char text[32];
  return std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local) > 0 ? std::string(text) : std::string();
}

std::string entries_text(std::size_t count) { return std::to_string(count) + (count == 1 ? " entry" : " entries"); }

// The copy's entry lines as a save writes them: no line end, no trailing blanks.
std::vector<std::string> lines_of(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < bytes.size();) {
    // Without a further line feed, find gives npos and min turns that into the end of the bytes. A
    // closing line feed adds no empty line: "A\nB" and "A\nB\n" both give two lines.
    const std::size_t end = std::min(bytes.find('\n', at), bytes.size());
    std::string_view line = bytes.substr(at, end - at);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.remove_suffix(1);
    lines.emplace_back(line);
    at = end + 1;
  }
  return lines;
}

std::vector<std::string> directory_lines() {
  std::vector<std::string> lines;
  for (const auto& entry : directory().entries) {
    std::string line;
    append_entry_as_saved(line, *entry);
    lines.push_back(std::move(line));
  }
  return lines;
}

// The lines of `a` that `b` lacks (as many times as a has them more often).
std::vector<std::string> only_in(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  // The keys are views into the strings of a and b, which must stay unchanged while the map is
  // used.
  std::unordered_map<std::string_view, int> in_b;
  for (const std::string& line : b) ++in_b[line];
  std::vector<std::string> only;
  for (const std::string& line : a) {
    // Each match uses up one occurrence in b, and a line b lacks starts at 0. With "X" three times
    // in a and once in b, the first is matched and the other two are returned.
    if (int& n = in_b[line]; n > 0) --n;
    else only.push_back(line);
  }
  return only;
}

// For the box: CP437 as the screen shows it, at most 60 characters.
std::string shown_entry(const std::string& line) {
  std::string text = line.substr(0, 60);
  if (!is_ascii(text) && utf8_is_valid(text)) text = utf8_to_cp437(text);
  return "\"" + text + "\"";
}

void add_examples(std::vector<std::string>& lines, const std::vector<std::string>& entries) {
  for (std::size_t i = 0; i < entries.size() && i < kMostExamples; ++i) lines.push_back("  " + shown_entry(entries[i]));
}

// Lines are matched whole, so an entry edited on one side counts on both: its old text as only in
// one, its new text as only in the other. Neither side is altered.
void compare(const Copy& copy, const std::string& bytes) {
  const std::vector<std::string> saved = lines_of(bytes);
  const std::vector<std::string> here = directory_lines();
  const std::vector<std::string> only_copy = only_in(saved, here);
  const std::vector<std::string> only_here = only_in(here, saved);
  std::vector<std::string> lines = {shown_path(copy.path) + " against " + shown_path(directory_file_path()) + ":"};
  lines.push_back(entries_text(only_copy.size()) + " only in the copy" + (only_copy.empty() ? "," : ", such as"));
  add_examples(lines, only_copy);
  lines.push_back(entries_text(only_here.size()) + " only in the directory" + (only_here.empty() ? "." : ", such as"));
  add_examples(lines, only_here);
  show_notice("< Rescue Copy Compared >", lines);
}

void open_copy(const Copy& copy, const std::string& bytes) {
  disk_state_keep_bytes();  // a save still compares with the directory file as it was read
  LoadReport loaded;
  load_directory_bytes(bytes, copy.path.c_str(), loaded);
  open_directory_screen();  // the copy's entries, from the top
  // Marks the opened entries as unsaved, so that rescue_unsaved_directory writes them out again if
  // the program is made to end before a save.
  directory_screen().directory_changed = true;
  show_notice("< Rescue Copy Opened >",
              {"The entries of " + shown_path(copy.path) + " are here now (" +
                   entries_text(static_cast<std::size_t>(loaded.entries_loaded)) + ").",
               "F9 saves them to " + shown_path(directory_file_path()) + "; the copy stays where it is."});
}

std::vector<std::string> naming_lines(const std::vector<Copy>& copies) {
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < copies.size() && i < kMostNamed; ++i)
    lines.push_back("  " + shown_path(copies[i].path) + "   " + when(copies[i].modified));
  if (copies.size() > kMostNamed) lines.push_back("  and " + std::to_string(copies.size() - kMostNamed) + " older");
  return lines;
}

}  // namespace

void offer_rescue_copies() {
  const std::vector<Copy> copies = rescue_copies();
  if (copies.empty()) return;
  const bool one = copies.size() == 1;
  std::vector<std::string> lines = {one ? "Unsaved changes were rescued to this copy when telvanto ended:"
                                        : "Unsaved changes were rescued to these copies, newest first:"};
  for (std::string& line : naming_lines(copies)) lines.push_back(std::move(line));
  lines.emplace_back("Nothing is taken in unless you choose it, and no copy is removed.");
  show_notice("< Rescue Copies Found >", lines);
  std::string bytes;
  // A failed read is only remembered here and told once the user picks a choice that needs the
  // bytes; going on without the copies shows no error.
  const bool readable = read_directory_copy(copies.front().path, bytes);
  for (;;) {
    std::int16_t choice = 0;
    close_box(popup_menu(10, 28, kRescueMenu, &choice));
    if (choice != 1 && choice != 2) return;
    if (!readable) {
      show_notice("< Rescue Copy Unreadable >", {shown_path(copies.front().path) + " cannot be read."});
      return;
    }
    if (choice == 1) return open_copy(copies.front(), bytes);
    compare(copies.front(), bytes);
  }
}
