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
// A number matches another only where their last seven digits are the same (number_match.h),
// or the whole of a shorter one.
constexpr std::size_t kTailDigits = 7;
constexpr std::size_t kFewestVanityLetters = 3;

// What an entry's numbers are compared by. Its digits, cheap to take, tell at once most
// entries that cannot hold a number; the phone library reads the numbers of the others
// (the first time it is asked, a line at most once), so that the first lookup in a full
// directory reads only the few lines that hold the number's last digits.
struct Kept {
  std::array<char, kLineWidth> text;  // the entry as its numbers were found
  std::string digits;                 // every digit of the line, in order
  bool letters_after_digits = false;  // capitals after a number (a vanity number?): no digits say no
  bool read = false;                  // keys found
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

bool is_capital(char c) { return c >= 'A' && c <= 'Z'; }

// A run of digits with a word of three capitals or more after a blank or a hyphen.
bool has_letters_after_digits(std::string_view line) {
  for (std::size_t at = 1; at + kFewestVanityLetters < line.size(); ++at) {
    if ((line[at] != ' ' && line[at] != '-') || line[at - 1] < '0' || line[at - 1] > '9') continue;
    std::size_t letters = 0;
    while (at + 1 + letters < line.size() && is_capital(line[at + 1 + letters])) ++letters;
    if (letters >= kFewestVanityLetters) return true;
  }
  return false;
}

void see(Kept& entry, const DirectoryLine& line) {
  std::memcpy(entry.text.data(), line.text.data(), kLineWidth);
  std::string_view text(line.text.data(), kLineWidth);
  text = text.substr(0, text.find('\0'));
  entry.digits.clear();
  for (const char c : text) {
    if (c >= '0' && c <= '9') entry.digits += c;
  }
  entry.letters_after_digits = has_letters_after_digits(text);
  entry.read = false;
  entry.keys.clear();
}

std::string_view tail(std::string_view digits) {
  return digits.substr(digits.size() > kTailDigits ? digits.size() - kTailDigits : 0);
}

// Whether the line's digits hold the last digits of the number as written or of its
// national number; a line with letters that may be digits may hold it anyway.
bool may_hold(const Kept& entry, const NumberKey& asked) {
  if (entry.letters_after_digits) return true;
  const std::string_view digits = entry.digits;
  const std::string_view written = tail(asked.digits);
  const std::string_view national = tail(asked.national);
  return (!written.empty() && digits.find(written) != std::string_view::npos) ||
         (!national.empty() && digits.find(national) != std::string_view::npos);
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

// The entry as kept, seen again where its text changed.
Kept& kept_entry(const DirectoryLine& line) {
  if (kept_region != home_region() || kept_language != home_language()) {
    numbers_kept_forget();
    kept_region = home_region();
    kept_language = home_language();
  }
  auto [place, added] = kept.try_emplace(&line);
  if (added || std::memcmp(place->second.text.data(), line.text.data(), kLineWidth) != 0) see(place->second, line);
  if (!added) return place->second;
  let_deleted_go();
  return kept.at(&line);
}

const std::vector<NumberKey>& keys_kept(Kept& entry, const DirectoryLine& line) {
  if (!entry.read) {
    entry.keys = keys_of(line);
    entry.read = true;
  }
  return entry.keys;
}

}  // namespace

const std::vector<NumberKey>& numbers_kept(const DirectoryLine& line) { return keys_kept(kept_entry(line), line); }

bool entry_holds_number(const DirectoryLine& line, const NumberKey& asked) {
  Kept& entry = kept_entry(line);
  if (!may_hold(entry, asked)) return false;
  const std::vector<NumberKey>& keys = keys_kept(entry, line);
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
