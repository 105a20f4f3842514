#include "platform/terminal/terminfo.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kLegacyMagic = 0432;  // numbers of 16 bits
constexpr int kWideMagic = 01036;   // numbers of 32 bits
constexpr std::size_t kHeaderBytes = 12;
constexpr std::size_t kLargestEntry = 1 << 16;

// Indexes in the string section, in terminfo's fixed order.
constexpr int kChangeScrollRegion = 3;
constexpr int kDeleteLine = 22;
constexpr int kInsertLine = 53;
constexpr int kParmDeleteLine = 106;
constexpr int kParmInsertLine = 110;
constexpr int kScrollForward = 129;
constexpr int kScrollReverse = 130;

int short_at(std::string_view bytes, std::size_t at) {
  const auto low = static_cast<unsigned char>(bytes[at]);
  const auto high = static_cast<unsigned char>(bytes[at + 1]);
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(low | high << 8));
}

struct Strings {
  std::string_view offsets;  // two bytes per capability
  int count = 0;
  // An offset of -1 is absent, -2 cancelled.
  bool has(int index) const { return index < count && short_at(offsets, static_cast<std::size_t>(index) * 2) >= 0; }
};

bool strings_of(std::string_view bytes, Strings& strings) {
  if (bytes.size() < kHeaderBytes) return false;
  const int magic = short_at(bytes, 0);
  if (magic != kLegacyMagic && magic != kWideMagic) return false;
  const int names = short_at(bytes, 2);
  const int booleans = short_at(bytes, 4);
  const int numbers = short_at(bytes, 6);
  const int count = short_at(bytes, 8);
  if (names < 0 || booleans < 0 || numbers < 0 || count < 0) return false;
  std::size_t at = kHeaderBytes + static_cast<std::size_t>(names) + static_cast<std::size_t>(booleans);
  at += at % 2;  // the numbers start on an even byte
  at += static_cast<std::size_t>(numbers) * (magic == kWideMagic ? 4 : 2);
  const std::size_t length = static_cast<std::size_t>(count) * 2;
  if (at + length > bytes.size()) return false;
  strings.offsets = bytes.substr(at, length);
  strings.count = count;
  return true;
}

std::string read_small_file(const std::string& path) {
  std::string bytes;
  if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
    std::array<char, 4096> chunk{};
    std::size_t got = 0;
    while (bytes.size() < kLargestEntry && (got = std::fread(chunk.data(), 1, chunk.size(), file)) > 0)
      bytes.append(chunk.data(), got);
    std::fclose(file);
  }
  return bytes;
}

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// The folders in the order terminfo readers search them; an empty part of TERMINFO_DIRS
// stands for the system folders.
std::vector<std::string> search_folders() {
  constexpr std::array<const char*, 4> kSystem = {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo",
                                                  "/usr/lib/terminfo"};
  std::vector<std::string> folders;
  if (const std::string own = environment("TERMINFO"); !own.empty()) folders.push_back(own);
  if (const std::string home = environment("HOME"); !home.empty()) folders.push_back(home + "/.terminfo");
  const std::string dirs = environment("TERMINFO_DIRS");
  std::size_t start = 0;
  bool system_added = false;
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
  Strings strings;
  if (!strings_of(compiled, strings)) return {};
  TerminfoAbilities abilities;
  abilities.scroll_region =
      strings.has(kChangeScrollRegion) && strings.has(kScrollForward) && strings.has(kScrollReverse);
  abilities.delete_insert_line = strings.has(kDeleteLine) && strings.has(kInsertLine);
  abilities.line_counts = strings.has(kParmDeleteLine) && strings.has(kParmInsertLine);
  return abilities;
}

TerminfoAbilities terminfo_abilities(std::string_view term) {
  if (term.empty() || term.find('/') != std::string_view::npos || term.starts_with(".")) return {};
  const std::string name(term);
  char hex[3];
  std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(name[0]));
  for (const std::string& folder : search_folders()) {
    // Entries are filed under their first letter, or (on some systems) its code in hex.
    for (const std::string& sub : {std::string(1, name[0]), std::string(hex)}) {
      const std::string bytes = read_small_file(folder + '/' + sub + '/' + name);
      if (!bytes.empty()) return terminfo_abilities_of(bytes);
    }
  }
  return {};
}
