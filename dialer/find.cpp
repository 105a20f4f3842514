#include "dialer/find.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "contacts/home_region.h"
#include "contacts/numbers_kept.h"
#include "directory/directory.h"
#include "platform/host/cell_memory.h"
#include "tui/lineedit.h"
#include "tui/menus.h"
#include "tui/screen.h"
#include "tui/theme.h"

namespace {

constexpr int kBoxRow = 10;
constexpr int kBoxColumn = (80 - (kFindWidth + 4)) / 2 + 1;  // centred, the shadow included
constexpr int kFieldRow = kBoxRow + 2;
constexpr int kFieldColumn = kBoxColumn + 2;

constexpr char kFieldBlanks[kFindWidth + 1] = "                                        ";
static_assert(sizeof kFieldBlanks == kFindWidth + 1);
constexpr const char* kFindBox[] = {"< Find >", " ", kFieldBlanks, " ", "< Enter finds, Esc closes >", nullptr};

// The field keeps its text from one find to the next.
std::array<char, kFindWidth + 1> field = [] {
  std::array<char, kFindWidth + 1> blank{};
  blank.fill(' ');
  blank[kFindWidth] = '\0';
  return blank;
}();

constexpr std::array<char, 256> kFolded = [] {
  std::array<char, 256> table{};
  for (int byte = 0; byte < 256; ++byte)
    table[static_cast<std::size_t>(byte)] = static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte + ('a' - 'A') : byte);
  return table;
}();

// A-Z as a-z, every other byte as it is: the sort's way of ignoring case.
void fold_into(std::string_view text, char* out) {
  for (char ch : text) *out++ = kFolded[static_cast<unsigned char>(ch)];
}

// The text to look for, folded, and the character of it that the search looks out for: the
// first that is not a blank, since blank-padded entries have blanks almost everywhere.
struct Needle {
  std::string_view folded;
  std::size_t anchor;
};

Needle needle_of(std::string_view folded) {
  const std::size_t anchor = folded.find_first_not_of(' ');
  return {folded, anchor == std::string_view::npos ? 0 : anchor};
}

bool matches_at(const char* at, std::string_view folded) {
  for (std::size_t k = 0; k < folded.size(); ++k) {
    if (kFolded[static_cast<unsigned char>(at[k])] != folded[k]) return false;
  }
  return true;
}

// Whether the entry holds the text where the anchor is the byte `byte`, as it is.
bool holds_with_anchor(const char* entry, char byte, const Needle& needle) {
  const char* const first = entry + needle.anchor;  // the anchor of a text starting at column 1
  const char* const last = entry + (kLineWidth - needle.folded.size()) + needle.anchor;
  for (const char* at = first; at <= last; ++at) {
    at = static_cast<const char*>(std::memchr(at, byte, static_cast<std::size_t>(last - at) + 1));
    if (at == nullptr) return false;
    if (matches_at(at - needle.anchor, needle.folded)) return true;
  }
  return false;
}

// The library's memchr finds the places where the anchor stands, in either case, far faster
// than folding every byte of every entry.
bool holds(const DirectoryLine& line, const Needle& needle) {
  const char lower = needle.folded[needle.anchor];
  const char upper = lower >= 'a' && lower <= 'z' ? static_cast<char>(lower - 'a' + 'A') : lower;
  return holds_with_anchor(line.text.data(), lower, needle) ||
         (upper != lower && holds_with_anchor(line.text.data(), upper, needle));
}

// A text of digits, a plus and the marks between them ("0301234567", "+49 30 1234567") is
// a number to find as well, in whatever form the entry writes it.
bool is_number_text(std::string_view text) {
  if (text.find_first_of("0123456789") == std::string_view::npos) return false;
  return text.find_first_not_of("0123456789 +()-./") == std::string_view::npos;
}

std::string field_text() {
  std::string_view text(field.data(), kFindWidth);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return std::string(text);
}

// Edits the field in the highlight colours until Enter, Esc or the right button.
KeyCode edit_field() {
  const Theme& theme = theme_current();
  const std::int16_t color = set_text_color(theme.highlight_text_color);
  const std::int32_t background = set_background_color(theme.highlight_background);
  KeyCode key = 0;
  do {
    set_text_position(kFieldRow, kFieldColumn);
    key = edit_line(field.data());
  } while (key != kEnter && key != kEsc);  // Tab, the function keys, Up and Down go on editing
  set_text_color(color);
  set_background_color(background);
  set_cursor_shape(kCursorHidden);
  return key;
}

}  // namespace

int find_entry(std::string_view text, int from) {
  const DirectoryList& list = directory();
  const int count = list.entry_count;
  if (count == 0) return -1;
  if (text.empty() || text.size() > kLineWidth) return -1;
  std::array<char, kLineWidth> folded;
  fold_into(text, folded.data());
  const Needle needle = needle_of({folded.data(), text.size()});
  std::optional<NumberKey> number;
  if (is_number_text(text)) number = number_key_of(text, home_region());
  const int first = from + 1 < count ? std::max(from + 1, 0) : 0;
  for (int step = 0; step < count; ++step) {
    const int k = (first + step) % count;
    const DirectoryLine& line = *list.entries[static_cast<std::size_t>(k)];
    if (holds(line, needle) || (number && entry_holds_number(line, *number))) return k;
  }
  return -1;
}

std::optional<std::string> ask_find_text() {
  const TextPosition position = get_text_position();
  RegionHandle box = message_box(kBoxRow, kBoxColumn, kFindBox);
  const KeyCode key = edit_field();
  close_box(std::move(box));
  set_text_position(position.row, position.column);
  if (key != kEnter) return std::nullopt;
  return field_text();
}
