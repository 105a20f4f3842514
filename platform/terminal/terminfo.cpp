/*
 * Turns a compiled terminfo entry into a few yes-or-no abilities and a colour count. A name is
 * looked up folder by folder, the first non-empty file is read whole, and its bytes are cut into
 * views of the boolean, number and string-offset sections. Abilities are then read from those
 * views by fixed index. A view is valid while the file's bytes live, so the result holds plain
 * values. Failure at any step gives a default result whose `found` is false.
 */
#include "platform/terminal/terminfo.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/host/environment.h"

namespace {

// Octal, as the format's documentation has it: 0432 is 0x011A, stored low byte first as 1A 01.
constexpr int kLegacyMagic = 0432;  // numbers of 16 bits
constexpr int kWideMagic = 01036;   // numbers of 32 bits
constexpr std::size_t kHeaderBytes = 12;
constexpr std::size_t kLargestEntry = 1 << 16;

// Indexes in each section, in terminfo's fixed order.
constexpr int kBackColorErase = 28;     // booleans
constexpr int kMaxColors = 13;          // numbers
constexpr int kChangeScrollRegion = 3;  // strings
constexpr int kCursorAddress = 10;
constexpr int kDeleteLine = 22;
constexpr int kEnterCaMode = 28;
constexpr int kExitCaMode = 40;
constexpr int kInsertLine = 53;
constexpr int kParmDeleteLine = 106;
constexpr int kParmInsertLine = 110;
constexpr int kScrollForward = 129;
constexpr int kScrollReverse = 130;

// Low byte first whatever the machine's own order. The cast to 16 signed bits makes FF FF come out
// as -1 and FE FF as -2, the absent and cancelled marks. The caller checks that at + 1 is inside
// the bytes.
int short_at(std::string_view bytes, std::size_t at) {
  const auto low = static_cast<unsigned char>(bytes[at]);
  const auto high = static_cast<unsigned char>(bytes[at + 1]);
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(low | high << 8));
}

int int_at(std::string_view bytes, std::size_t at) {
  std::uint32_t value = 0;
  // Runs from the highest byte, at + 3, down to `at`, so the lowest byte is shifted in last.
  for (std::size_t k = 4; k-- > 0;) value = value << 8 | static_cast<unsigned char>(bytes[at + k]);
  return static_cast<std::int32_t>(value);
}

// The sections of an entry; a negative number or string offset is absent (-1) or cancelled (-2).
struct Sections {
  std::string_view booleans;  // a byte each
  std::string_view numbers;   // two bytes each, or four in the 32-bit format
  std::size_t number_bytes = 2;
  std::string_view offsets;  // two bytes per string capability
  bool flag(int index) const {
    const auto at = static_cast<std::size_t>(index);
    // An entry may stop before the later capabilities, so an index past the end means absent. The
    // test is for exactly 1, since a cancelled boolean holds another non-zero value.
    return at < booleans.size() && booleans[at] == 1;
  }
  int number(int index) const {
    const std::size_t at = static_cast<std::size_t>(index) * number_bytes;
    if (at + number_bytes > numbers.size()) return -1;
    return number_bytes == 4 ? int_at(numbers, at) : short_at(numbers, at);
  }
  bool has(int index) const {
    const std::size_t at = static_cast<std::size_t>(index) * 2;
    // The offset's sign is enough here: the string it points to is never looked at.
    return at + 2 <= offsets.size() && short_at(offsets, at) >= 0;
  }
};

bool sections_of(std::string_view bytes, Sections& sections) {
  if (bytes.size() < kHeaderBytes) return false;
  const int magic = short_at(bytes, 0);
  if (magic != kLegacyMagic && magic != kWideMagic) return false;
  const int names = short_at(bytes, 2);
  const int booleans = short_at(bytes, 4);
  const int numbers = short_at(bytes, 6);
  const int count = short_at(bytes, 8);
  // These counts become unsigned sizes below, where a negative one would turn into a huge length.
  if (names < 0 || booleans < 0 || numbers < 0 || count < 0) return false;
  sections.number_bytes = magic == kWideMagic ? 4 : 2;
  std::size_t at = kHeaderBytes + static_cast<std::size_t>(names);
  const auto boolean_bytes = static_cast<std::size_t>(booleans);
  if (at + boolean_bytes > bytes.size()) return false;
  sections.booleans = bytes.substr(at, boolean_bytes);
  at += boolean_bytes;
  // Counted from the start of the entry: 12 header bytes, 21 of names and 38 booleans end at 71,
  // so the numbers start at 72. Should the padding step past the end, the next check fails before
  // substr is called.
  at += at % 2;  // the numbers start on an even byte
  const std::size_t number_length = static_cast<std::size_t>(numbers) * sections.number_bytes;
  if (at + number_length > bytes.size()) return false;
  sections.numbers = bytes.substr(at, number_length);
  at += number_length;
  const std::size_t length = static_cast<std::size_t>(count) * 2;
  if (at + length > bytes.size()) return false;
  sections.offsets = bytes.substr(at, length);
  return true;
}

std::string read_small_file(const std::string& path) {
  std::string bytes;
  if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
    std::array<char, 4096> chunk{};
    std::size_t got = 0;
    // The size is tested before a chunk is read, so a file that never ends stops the loop soon
    // after 64 KiB. A file that can't be opened gives the same empty string as an empty one.
    while (bytes.size() < kLargestEntry && (got = std::fread(chunk.data(), 1, chunk.size(), file)) > 0)
      bytes.append(chunk.data(), got);
    std::fclose(file);
  }
  return bytes;
}

// The folders in the order terminfo readers search them; an empty part of TERMINFO_DIRS
// stands for the system folders.
std::vector<std::string> search_folders() {
  constexpr std::array<const char*, 4> kSystem = {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo",
                                                  "/usr/lib/terminfo"};
  std::vector<std::string> folders;
  if (const std::string_view own = environment("TERMINFO"); !own.empty()) folders.emplace_back(own);
  if (const std::string_view home = environment("HOME"); !home.empty())
    folders.push_back(std::string(home) + "/.terminfo");
  const std::string dirs(environment("TERMINFO_DIRS"));
  std::size_t start = 0;
  bool system_added = false;
  // With <= a trailing colon still yields its empty last part: "/x:" has length 3, and the pass at
  // start 3 adds the system folders. The last part has no colon after it, so min turns npos into
  // the size, and start then passes the end.
  while (!dirs.empty() && start <= dirs.size()) {
    const std::size_t end = std::min(dirs.find(':', start), dirs.size());
    const std::string part = dirs.substr(start, end - start);
    if (!part.empty()) {
      folders.push_back(part);
    } else if (!system_added) {
      folders.insert(folders.end(), kSystem.begin(), kSystem.end());
      system_added = true;
    }
    start = end + 1;
  }
  if (!system_added) folders.insert(folders.end(), kSystem.begin(), kSystem.end());
  return folders;
}

}  // namespace

TerminfoAbilities terminfo_abilities_of(std::string_view compiled) {
  Sections entry;
  if (!sections_of(compiled, entry)) return {};
  TerminfoAbilities abilities;
  abilities.found = true;
  // A cancelled count (-2) becomes -1, the one value that callers see for "none said".
  abilities.colors = std::max(entry.number(kMaxColors), -1);
  abilities.back_color_erase = entry.flag(kBackColorErase);
  abilities.cursor_address = entry.has(kCursorAddress);
  abilities.alternate_screen = entry.has(kEnterCaMode) && entry.has(kExitCaMode);
  abilities.scroll_region = entry.has(kChangeScrollRegion) && entry.has(kScrollForward) && entry.has(kScrollReverse);
  abilities.delete_insert_line = entry.has(kDeleteLine) && entry.has(kInsertLine);
  abilities.line_counts = entry.has(kParmDeleteLine) && entry.has(kParmInsertLine);
  return abilities;
}

TerminfoAbilities terminfo_abilities(std::string_view term) {
  // The name becomes part of a path, so a slash or a leading dot, which could lead out of the
  // folder, is refused. The empty check also makes name[0] below a real letter.
  if (term.empty() || term.find('/') != std::string_view::npos || term.starts_with(".")) return {};
  const std::string name(term);
  char hex[3];
  // "xterm" gives "78". The unsigned cast keeps a letter above 0x7F to two digits, which with the
  // terminating zero fill the array.
  std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(name[0]));
  for (const std::string& folder : search_folders()) {
    // Entries are filed under their first letter, or (on some systems) its code in hex.
    for (const std::string& sub : {std::string(1, name[0]), std::string(hex)}) {
      const std::string bytes = read_small_file(folder + '/' + sub + '/' + name);
      // The first non-empty file decides, even when its bytes turn out not to be an entry; later
      // folders are not tried then.
      if (!bytes.empty()) return terminfo_abilities_of(bytes);
    }
  }
  return {};
}
