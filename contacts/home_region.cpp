/*
 * Works out the user's region and language from environment variables, the C library's locale and
 * the system's time zone, and keeps both answers for the process. home_region and home_language
 * fill their own optional on the first call. The locale steps pass names from locale_of_category
 * to the parsers; the time zone step looks up the name from time_zone_name in the tables through
 * region_of_zone. An empty string means nothing was found, and sends most steps on to the next
 * source.
 */
#include "contacts/home_region.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <optional>

#include "platform/files/file_descriptor.h"

namespace {

// The tz database's folder, where TZDIR does not name another.
constexpr const char* kZoneFolder = "/usr/share/zoneinfo";
constexpr std::string_view kZoneFolderMark = "zoneinfo/";
// zone.tab gives one country a zone; zone1970.tab, of newer releases, a list.
constexpr std::array kZoneTables = {"/zone.tab", "/zone1970.tab"};

// An unset optional means not looked up yet; an empty string inside is a finished lookup that
// found nothing, and is not repeated.
std::optional<std::string> looked_up;
std::optional<std::string> language_looked_up;

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The locale the C library takes for the category from the environment (LC_ALL, else the
// category's own variable, else LANG); empty when that locale is not installed.
std::string locale_of_category(int category) {
  const char* current = std::setlocale(category, nullptr);
  // Copied because a later setlocale call may overwrite the string it returned.
  const std::string kept = current != nullptr ? current : "C";
  const char* resolved = std::setlocale(category, "");
  std::string name = resolved != nullptr ? resolved : "";
  // The call with "" switched the locale of the whole process, so the former one is put back,
  // after the new name has been copied.
  std::setlocale(category, kept.c_str());
  return name;
}

// A small file's text, read with plain reads: an iostream's locale machinery would cost an
// import a third of a megabyte.
std::string file_text(const std::string& path) {
  // O_NONBLOCK keeps the open from waiting should the path be a pipe with no writer.
  const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!file.valid()) return {};
  std::string text;
  std::array<char, 4096> piece{};
  for (;;) {
    const ssize_t got = ::read(file.get(), piece.data(), piece.size());
    if (got < 0 && errno == EINTR) continue;
    // End of file and a read error both end here, with whatever was read so far.
    if (got <= 0) return text;
    text.append(piece.data(), static_cast<std::size_t>(got));
  }
}

std::string zone_folder() {
  const char* folder = std::getenv("TZDIR");
  return folder != nullptr && folder[0] != '\0' ? folder : kZoneFolder;
}

// "Europe/Berlin" from a path into the zone folder, or from a name on its own.
std::string zone_of(std::string_view name) {
  // The last mark counts, so a relative link such as "../usr/share/zoneinfo/Europe/Berlin" works
  // as well as an absolute path. An absolute path without the mark names no zone.
  if (const std::size_t mark = name.rfind(kZoneFolderMark); mark != std::string_view::npos)
    return std::string(name.substr(mark + kZoneFolderMark.size()));
  if (name.starts_with('/')) return {};
  return std::string(name);
}

std::string region_of_time_zone() {
  const std::string zone = time_zone_name();
  if (zone.empty()) return {};
  for (const char* table : kZoneTables) {
    // A table that can't be opened reads as empty text, finds no zone and lets the next one be
    // tried.
    if (std::string region = region_of_zone(zone, file_text(zone_folder() + table)); !region.empty()) return region;
  }
  return {};
}

std::string region_from_environment() {
  // Once the variable is set its value is final: "xyz" gives an empty region, without a look at
  // locale or time zone.
  if (const char* setting = std::getenv(kRegionVariable)) return region_of_setting(setting);
  for (const int category : {LC_TELEPHONE, LC_ADDRESS}) {
    if (std::string region = region_of_locale(locale_of_category(category)); !region.empty()) return region;
  }
  return region_of_time_zone();
}

std::string language_from_environment() {
  for (const int category : {LC_MESSAGES, LC_TELEPHONE}) {
    if (std::string language = language_of_locale(locale_of_category(category)); !language.empty()) return language;
  }
  return {};
}

}  // namespace

std::string region_of_setting(std::string_view value) {
  if (value.size() != 2 || !is_letter(value[0]) || !is_letter(value[1])) return {};
  return {upper(value[0]), upper(value[1])};
}

std::string region_of_locale(std::string_view name) {
  const std::size_t underscore = name.find('_');
  if (underscore == std::string_view::npos) return {};
  std::string_view territory = name.substr(underscore + 1);
  // With no dot or at sign the find gives npos and the whole rest is kept. A territory that is not
  // two letters, as in "es_419", comes out empty.
  territory = territory.substr(0, territory.find_first_of(".@"));
  return region_of_setting(territory);
}

std::string language_of_locale(std::string_view name) {
  const std::string_view language = name.substr(0, name.find_first_of("_.@"));
  if (language.size() < 2 || language.size() > 3 || language == "C") return {};
  std::string out;
  for (const char c : language) {
    if (!is_letter(c)) return {};
    out += lower(c);
  }
  return out;
}

std::string time_zone_name() {
  // A TZ that is not empty decides alone: if it names no zone, the files below are not asked.
  if (const char* tz = std::getenv("TZ"); tz != nullptr && tz[0] != '\0') {
    std::string_view name = tz;
    if (name.starts_with(':')) name.remove_prefix(1);
    return zone_of(name);
  }
  std::array<char, 4096> link{};
  const ssize_t length = ::readlink("/etc/localtime", link.data(), link.size() - 1);
  // readlink writes no terminating null, so the length bounds the name. It fails when the path is
  // not a link, and /etc/timezone is read instead.
  if (length > 0) return zone_of({link.data(), static_cast<std::size_t>(length)});
  std::string named = file_text("/etc/timezone");
  named = named.substr(0, named.find_first_of(" \t\r\n"));
  return zone_of(named);
}

std::string region_of_zone(std::string_view zone, std::string_view table) {
  if (zone.empty()) return {};
  std::size_t start = 0;
  while (start < table.size()) {
    const std::size_t end = std::min(table.find('\n', start), table.size());
    const std::string_view line = table.substr(start, end - start);
    // For a last line without a line break, end is the table's size, so start passes it and the
    // loop ends.
    start = end + 1;
    if (line.empty() || line.front() == '#') continue;
    // Countries, coordinates, zone, comment: fields apart by tabs.
    const std::size_t first_tab = line.find('\t');
    const std::size_t second_tab = line.find('\t', first_tab + 1);
    if (first_tab == std::string_view::npos || second_tab == std::string_view::npos) continue;
    // Without a third tab the count stays huge after the subtraction, and substr takes the rest of
    // the line.
    const std::string_view name = line.substr(second_tab + 1, line.find('\t', second_tab + 1) - second_tab - 1);
    // Stops at the first comma or tab, whichever comes first: in "DE,DK" and a tab, the comma at 2
    // comes before the tab at 5 and leaves "DE".
    if (name == zone) return region_of_setting(line.substr(0, std::min(first_tab, line.find(','))));
  }
  return {};
}

const std::string& home_region() {
  if (!looked_up) looked_up = region_from_environment();
  return *looked_up;
}

const std::string& home_language() {
  if (!language_looked_up) language_looked_up = language_from_environment();
  return *language_looked_up;
}

// References handed out earlier by home_region and home_language must not be used after this, as
// the strings behind them are destroyed.
void home_region_forget() {
  looked_up.reset();
  language_looked_up.reset();
}
