/*
 * Settles on a two-letter region from an environment variable or, when that is unset, from the C
 * library's locale names, and keeps the answer until it is forgotten. Both sources end in
 * region_of_setting, so the result is two capital letters or empty.
 */
#include "contacts/home_region.h"

#include <clocale>
#include <cstdlib>
#include <optional>

namespace {

// No value means not looked up yet; an empty string is an answer as well, and is not looked up
// again.
std::optional<std::string> looked_up;

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The locale the C library takes for the category from the environment (LC_ALL, else the
// category's own variable, else LANG); empty when that locale is not installed.
std::string locale_of_category(int category) {
  const char* current = std::setlocale(category, nullptr);
  // Copied, because a later setlocale may overwrite the string it returned; the same goes for the
  // name below, taken before the old locale is put back.
  const std::string kept = current != nullptr ? current : "C";
  const char* resolved = std::setlocale(category, "");
  std::string name = resolved != nullptr ? resolved : "";
  std::setlocale(category, kept.c_str());
  return name;
}

std::string region_from_environment() {
  // A variable that is set ends the search even with an unusable value: "Germany" gives an empty
  // region, and the locale is not asked.
  if (const char* setting = std::getenv(kRegionVariable)) return region_of_setting(setting);
  for (const int category : {LC_TELEPHONE, LC_ADDRESS}) {
    if (std::string region = region_of_locale(locale_of_category(category)); !region.empty()) return region;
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
  // "de_DE.UTF-8" has become "DE.UTF-8" here and is cut at the dot; with neither mark, npos keeps
  // the whole rest.
  territory = territory.substr(0, territory.find_first_of(".@"));
  return region_of_setting(territory);
}

const std::string& home_region() {
  if (!looked_up) looked_up = region_from_environment();
  return *looked_up;
}

void home_region_forget() { looked_up.reset(); }
