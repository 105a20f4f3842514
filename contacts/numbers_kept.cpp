#include "contacts/numbers_kept.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <unordered_map>

#include "contacts/digit_runs.h"
#include "contacts/home_region.h"
#include "contacts/number_match.h"

namespace {

// A local number's digits at least.
constexpr std::size_t kDigitsOfAColumnNumber = 7;

struct Kept {
  std::array<char, kLineWidth> text;  // the entry as its numbers were found
  std::vector<NumberKey> keys;
};

// By entry: an edited entry is told by its text, a new one at the address of a deleted one too.
std::unordered_map<const DirectoryLine*, Kept> kept;
std::string kept_region, kept_language;

std::vector<NumberKey> keys_of(const DirectoryLine& line) {
  const std::string_view text(line.text.data(), kLineWidth);
  std::vector<NumberKey> keys;
  for (LineNumber& number : numbers_on_line(text, home_region(), home_language()))
    keys.push_back(std::move(number.key));
  if (!home_region().empty()) return keys;
  // Without a region a run dials across the columns ("(617) 555-0199   24 h"), but a caller
  // reports the number of one column; the "24" of the next is no number of its own.
  for (const DigitRun& run : digit_runs(text.substr(0, text.find('\0')), true)) {
    if (run.digits.size() < kDigitsOfAColumnNumber) continue;
    NumberKey key;
    key.digits = run.digits.substr(std::min(run.digits.find_first_not_of('0'), run.digits.size()));
    const bool known =
        std::any_of(keys.begin(), keys.end(), [&](const NumberKey& k) { return k.digits == key.digits; });
    if (!known) keys.push_back(std::move(key));
  }
  return keys;
}

// Entries deleted since leave their numbers behind; they go when they outnumber the live ones.
void let_deleted_go() {
  const DirectoryList& list = directory();
  if (kept.size() <= 2 * list.entries.size() + 64) return;
  std::unordered_map<const DirectoryLine*, Kept> live;
  for (const auto& entry : list.entries) {
    if (auto found = kept.find(entry.get()); found != kept.end()) live.emplace(entry.get(), std::move(found->second));
  }
  kept = std::move(live);
}

}  // namespace

const std::vector<NumberKey>& numbers_kept(const DirectoryLine& line) {
  if (kept_region != home_region() || kept_language != home_language()) {
    numbers_kept_forget();
    kept_region = home_region();
    kept_language = home_language();
  }
  auto [place, added] = kept.try_emplace(&line);
  Kept& entry = place->second;
  if (added || std::memcmp(entry.text.data(), line.text.data(), kLineWidth) != 0) {
    std::memcpy(entry.text.data(), line.text.data(), kLineWidth);
    entry.keys = keys_of(line);
  }
  if (added) let_deleted_go();
  return kept.at(&line).keys;
}

bool entry_holds_number(const DirectoryLine& line, const NumberKey& asked) {
  const std::vector<NumberKey>& keys = numbers_kept(line);
  return std::any_of(keys.begin(), keys.end(), [&](const NumberKey& key) { return numbers_match(key, asked); });
}

int entry_with_number(const NumberKey& asked, int from) {
  const DirectoryList& list = directory();
  const int count = list.entry_count;
  if (count == 0 || (asked.digits.empty() && asked.national.empty())) return -1;
  const int first = from + 1 < count ? std::max(from + 1, 0) : 0;
  if (kept.empty()) kept.reserve(static_cast<std::size_t>(count));
  for (int step = 0; step < count; ++step) {
    const int k = (first + step) % count;
    if (entry_holds_number(*list.entries[static_cast<std::size_t>(k)], asked)) return k;
  }
  return -1;
}

void numbers_kept_forget() { kept.clear(); }
