#include "contacts/number_match.h"

#include <algorithm>
#include <string>

namespace {

// A local number has seven digits or more in most of the world; fewer, a report would
// match any number that ends with them.
constexpr std::size_t kFewestDigitsToMatch = 7;

// One ends with the other, the shorter one at least `fewest` long.
bool one_ends_with_other(std::string_view a, std::string_view b, std::size_t fewest) {
  if (a.empty() || b.empty()) return false;
  if (a == b) return true;
  const std::string_view longer = a.size() > b.size() ? a : b;
  const std::string_view shorter = a.size() > b.size() ? b : a;
  return shorter.size() >= fewest && longer.ends_with(shorter);
}

// A number without its area code is still a full subscriber number, and never shorter
// than a local number: "204" is matched whole only.
bool national_numbers_match(const NumberKey& kept, const NumberKey& asked) {
  const std::size_t subscriber = static_cast<std::size_t>(std::max(kept.subscriber, 0));
  return one_ends_with_other(kept.national, asked.national, std::max(subscriber, kFewestDigitsToMatch));
}

}  // namespace

bool numbers_match(const NumberKey& kept, const NumberKey& asked) {
  if (kept.country != 0 && asked.country != 0) {
    if (kept.country == asked.country && national_numbers_match(kept, asked)) return true;
    return !asked.country_written && asked.digits == std::to_string(kept.country) + kept.national;
  }
  return one_ends_with_other(kept.digits, asked.digits, kFewestDigitsToMatch);
}

bool same_number(std::string_view kept, std::string_view asked, std::string_view region) {
  return numbers_match(number_key_of(kept, region), number_key_of(asked, region));
}
