#include "contacts/phone_numbers.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>

#include "contacts/digit_runs.h"
#include "contacts/extension_words.h"
#include "contacts/phone_kinds.h"
#include "contacts/phone_library.h"
#include "platform/text/cp437.h"

namespace {

// More numbers than a line of 80 characters can hold apart.
constexpr int kMostNumbers = 16;
constexpr std::size_t kLocalDigits = 7;
// A run the library reads no number in stands beside the numbers it does read only with
// this many digits: fewer are hours ("ab 18 Uhr"), house and policy numbers.
constexpr std::size_t kDigitsOfANumberBeside = 7;
// No number has more digits with its country code (E.164).
constexpr std::size_t kMostDigits = 15;
// The letters of a vanity number: a word of capitals, hyphens allowed inside ("GOT-JUNK").
constexpr std::size_t kFewestVanityLetters = 3;

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_capital(char c) { return c >= 'A' && c <= 'Z'; }

// The line in UTF-8, and for every byte of it the column it came from.
struct Utf8Line {
  std::string text;
  // One element longer than the text: the last holds the column after the line, for a match that
  // runs to the end.
  std::vector<std::size_t> column_of_byte;
};

// Stops at a zero byte or the end of the line. Each column gives one character, control characters
// a blank, but perhaps several bytes: 0x81 (ü) becomes two, both mapped to the same column.
Utf8Line utf8_of(std::string_view line) {
  Utf8Line out;
  std::size_t column = 0;
  for (; column < line.size() && line[column] != '\0'; ++column) {
    const auto byte = static_cast<unsigned char>(line[column]);
    if (byte < 0x20 || byte == 0x7F) out.text += ' ';
    else if (byte < 0x80) out.text += static_cast<char>(byte);
    else utf8_append(out.text, cp437_to_unicode(byte));
    // resize fills in only the bytes just appended; earlier ones keep their columns.
    out.column_of_byte.resize(out.text.size(), column);
  }
  out.column_of_byte.push_back(column);
  return out;
}

// A string_view need not end in a zero, which the C interface requires, hence the copy.
std::string zero_terminated(std::string_view text) { return std::string(text.substr(0, text.find('\0'))); }

std::string digits_of(std::string_view text) {
  std::string digits;
  for (const char c : text) {
    if (is_digit(c)) digits += c;
  }
  return digits;
}

std::string without_leading_zeros(std::string digits) {
  digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
  return digits;
}

// Seven digits after a hyphen, from letters ("FLOWERS"), are written 356-9377.
std::string grouped(std::string number) {
  // In "1-800-3569377" the last hyphen is at 5 and seven digits follow, so a hyphen goes in at 9:
  // "1-800-356-9377". A last group of another length, or with a character that is no digit, stays
  // as it is.
  const std::size_t hyphen = number.rfind('-');
  if (hyphen == std::string::npos) return number;
  const std::string_view last = std::string_view(number).substr(hyphen + 1);
  if (last.size() != kLocalDigits) return number;
  for (const char c : last) {
    if (!is_digit(c)) return number;
  }
  number.insert(hyphen + 4, "-");
  return number;
}

using Formatter = int (*)(const char*, const char*, char*, int);

// Serves both library functions of this shape; a return of 0 becomes an empty string.
std::string formatted(Formatter format, std::string_view number, std::string_view region) {
  if (region.empty()) return {};
  std::array<char, 96> out{};
  const std::string text = zero_terminated(number);
  const std::string home(region);
  if (format(text.c_str(), home.c_str(), out.data(), static_cast<int>(out.size())) == 0) return {};
  return out.data();
}

// The end of the word of capitals (hyphens inside) at `at`, when it has enough letters and
// ends there; `at` itself otherwise.
std::size_t vanity_word_end(std::string_view text, std::size_t at) {
  std::size_t end = at;
  std::size_t letters = 0;
  while (end < text.size() && (is_capital(text[end]) ||
                               (text[end] == '-' && end + 1 < text.size() && is_capital(text[end + 1]) && end > at))) {
    letters += is_capital(text[end]) ? 1 : 0;
    ++end;
  }
  const bool word_ends = end == text.size() || std::isalnum(static_cast<unsigned char>(text[end])) == 0;
  return letters >= kFewestVanityLetters && word_ends ? end : at;
}

// Writes the letters of vanity numbers as their keypad digits, in place: a run of digits
// with a word of capitals right after it ("1-800-FLOWERS", "0800 FLOWERS") that the phone
// library takes for a vanity number, of no more digits than a number has, and, in a region,
// a run that is no number there on its own (the import's "1-800-356-9377 FLOWERS" is one)
// but a valid one with the letters.
// Returns where the numbers so written start.
std::vector<std::size_t> write_vanity_digits(std::string& text, const std::vector<DigitRun>& runs,
                                             const std::string& region) {
  std::vector<std::size_t> starts;
  for (const DigitRun& run : runs) {
    const std::size_t word = run.end + 1;
    if (word >= text.size() || (text[run.end] != ' ' && text[run.end] != '-')) continue;
    const std::size_t end = vanity_word_end(text, word);
    // A kind after the number ("555-0142 HOME") is no letters of it.
    if (end == word || is_label_of_kinds(text.substr(word, end - word))) continue;
    // Only a line with letters after a number loads the library for them.
    const PhoneLibrary* found = phone_library();
    if (found == nullptr) return starts;
    const PhoneLibrary& library = *found;
    const std::string candidate = text.substr(run.start, end - run.start);
    std::array<char, 96> converted{};
    if (library.vanity(candidate.c_str(), converted.data(), static_cast<int>(converted.size())) == 0) continue;
    const std::string_view written = converted.data();
    if (digits_of(written).size() > kMostDigits || written.size() != candidate.size()) continue;
    // In a region the letters make a valid number of a run that is none.
    const std::string alone = text.substr(run.start, run.end - run.start);
    if (!region.empty() &&
        (library.valid(alone.c_str(), region.c_str()) != 0 || library.valid(written.data(), region.c_str()) == 0))
      continue;
    text.replace(run.start, candidate.size(), converted.data());
    starts.push_back(run.start);
  }
  return starts;
}

// A number the library found, as bytes of the UTF-8 text.
struct Span {
  std::size_t start, end;
};

LineNumber number_of_match(const TvPhoneMatch& match, const std::string& text) {
  LineNumber number;
  number.dial = match.dial;
  number.tel_uri = match.tel_uri;
  if (match.extension[0] != '\0') number.dial += std::string(kExtensionPause) + match.extension;
  number.key.country = match.country;
  number.key.national = match.national;
  number.key.subscriber = match.subscriber;
  std::string digits = digits_of(
      std::string_view(text).substr(static_cast<std::size_t>(match.start), static_cast<std::size_t>(match.length)));
  const std::string_view extension = match.extension;
  if (!extension.empty() && digits.ends_with(extension)) digits.resize(digits.size() - extension.size());
  number.key.digits = without_leading_zeros(std::move(digits));
  return number;
}

LineNumber number_of_run(const DigitRun& run) {
  LineNumber number;
  number.dial = run.digits;
  number.key.digits = without_leading_zeros(run.digits);
  return number;
}

// The runs as numbers, each run that the text between makes an extension dialed after the
// one before it: for a line read without the library.
std::vector<std::pair<Span, LineNumber>> numbers_of_runs(const std::vector<DigitRun>& runs, const std::string& text) {
  std::vector<std::pair<Span, LineNumber>> numbers;
  for (std::size_t k = 0; k < runs.size(); ++k) {
    LineNumber number = number_of_run(runs[k]);
    Span span{runs[k].start, runs[k].end};
    const bool extension_next = k + 1 < runs.size() && is_extension_gap(std::string_view(text).substr(
                                                           runs[k].end, runs[k + 1].start - runs[k].end));
    if (extension_next) {
      number.dial += std::string(kExtensionPause) + runs[k + 1].digits;
      span.end = runs[++k].end;
    }
    numbers.emplace_back(span, std::move(number));
  }
  return numbers;
}

std::size_t digits_within(const DigitRun& run, const std::string& text, const std::vector<Span>& spans) {
  std::size_t count = 0;
  for (std::size_t at = run.start; at < run.end; ++at) {
    if (!is_digit(text[at])) continue;
    if (std::any_of(spans.begin(), spans.end(), [&](const Span& s) { return at >= s.start && at < s.end; })) ++count;
  }
  return count;
}

bool overlaps(const Span& span, const DigitRun& run) { return span.start < run.end && run.start < span.end; }

// The library's numbers and the runs: a run the library read only part of is dialed whole,
// as written, in place of the parts; a run it read nothing in is a number of its own where
// the line has no other, or where it is long enough to be one.
std::vector<std::pair<Span, LineNumber>> numbers_read(const std::vector<DigitRun>& runs, const std::string& text,
                                                      const std::vector<TvPhoneMatch>& matches) {
  std::vector<Span> spans;
  for (const TvPhoneMatch& m : matches)
    spans.push_back({static_cast<std::size_t>(m.start), static_cast<std::size_t>(m.start + m.length)});
  std::vector<bool> dropped(matches.size(), false);
  std::vector<std::pair<Span, LineNumber>> numbers;
  std::vector<const DigitRun*> untouched;
  for (const DigitRun& run : runs) {
    const std::size_t within = digits_within(run, text, spans);
    if (within == 0) untouched.push_back(&run);
    if (within == 0 || within == run.digits.size()) continue;
    // The run is the number: what the library read in it, or across its end, is not another.
    for (std::size_t k = 0; k < spans.size(); ++k) {
      if (overlaps(spans[k], run)) dropped[k] = true;
    }
    numbers.emplace_back(Span{run.start, run.end}, number_of_run(run));
  }
  for (std::size_t k = 0; k < matches.size(); ++k) {
    if (!dropped[k]) numbers.emplace_back(spans[k], number_of_match(matches[k], text));
  }
  const bool alone = numbers.empty();
  for (const DigitRun* run : untouched) {
    const std::string_view written = std::string_view(text).substr(run->start, run->end - run->start);
    if (alone || (run->digits.size() >= kDigitsOfANumberBeside && !looks_like_date(written)))
      numbers.emplace_back(Span{run->start, run->end}, number_of_run(*run));
  }
  std::sort(numbers.begin(), numbers.end(), [](const auto& a, const auto& b) { return a.first.start < b.first.start; });
  return numbers;
}

// The library's numbers in the text; nullopt where it knows no such region.
std::optional<std::vector<TvPhoneMatch>> library_matches(const PhoneLibrary& library, const std::string& text,
                                                         const std::string& region) {
  std::array<TvPhoneMatch, kMostNumbers> found{};
  const int count = library.find(text.c_str(), region.c_str(), found.data(), kMostNumbers);
  if (count < 0) return std::nullopt;
  return std::vector<TvPhoneMatch>(found.begin(), found.begin() + count);
}

}  // namespace

std::vector<LineNumber> numbers_on_line(std::string_view line, std::string_view region, std::string_view language) {
  Utf8Line text = utf8_of(line);
  mark_extension_words(text.text, language);
  const std::string home(region);
  const std::vector<std::size_t> vanity = write_vanity_digits(text.text, digit_runs(text.text, !home.empty()), home);
  // Without a region the library is not loaded for the line: its runs are its numbers.
  const PhoneLibrary* library = home.empty() ? nullptr : phone_library();
  std::optional<std::vector<TvPhoneMatch>> matches;
  if (library != nullptr) matches = library_matches(*library, text.text, home);
  // Columns apart by two blanks are told apart only where the library reads the line.
  const std::vector<DigitRun> runs = digit_runs(text.text, matches.has_value());
  const std::vector<std::pair<Span, LineNumber>> found =
      matches ? numbers_read(runs, text.text, *matches) : numbers_of_runs(runs, text.text);
  std::vector<LineNumber> numbers;
  for (const auto& [found_span, number] : found) {
    const Span span = found_span;  // a structured binding is not captured by clang 14's lambdas
    if (span.end > text.text.size()) continue;
    LineNumber placed = number;
    placed.column = text.column_of_byte[span.start];
    placed.width = text.column_of_byte[span.end] - placed.column;
    placed.vanity =
        std::any_of(vanity.begin(), vanity.end(), [&](std::size_t at) { return at >= span.start && at < span.end; });
    numbers.push_back(std::move(placed));
  }
  return numbers;
}

NumberKey number_key_of(std::string_view number, std::string_view region) {
  const std::string text = zero_terminated(number);
  NumberKey key;
  key.digits = without_leading_zeros(digits_of(text));
  const PhoneLibrary* library = region.empty() ? nullptr : phone_library();
  TvPhoneKey parsed{};
  if (library == nullptr || library->key(text.c_str(), std::string(region).c_str(), &parsed) == 0) return key;
  key.country = parsed.country;
  key.national = parsed.national;
  key.subscriber = parsed.subscriber;
  key.country_written = parsed.country_written != 0;
  return key;
}

std::string vanity_number(std::string_view number) {
  // A vanity number spells letters; most numbers have none, and asking the library (a
  // regular expression, and loading it the first time) would cost an import of thousands
  // of them most of its time.
  const auto is_letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  if (std::none_of(number.begin(), number.end(), is_letter)) return {};
  const PhoneLibrary* library = phone_library();
  if (library == nullptr) return {};
  std::array<char, 96> out{};
  const std::string text = zero_terminated(number);
  if (library->vanity(text.c_str(), out.data(), static_cast<int>(out.size())) == 0) return {};
  return grouped(out.data());
}

std::string tel_uri_of(std::string_view number, std::string_view region) {
  const PhoneLibrary* library = phone_library();
  return library == nullptr ? std::string() : formatted(library->tel_uri, number, region);
}

std::string international_of(std::string_view number, std::string_view region) {
  const PhoneLibrary* library = phone_library();
  return library == nullptr ? std::string() : formatted(library->international, number, region);
}
