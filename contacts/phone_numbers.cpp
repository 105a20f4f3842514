#include "contacts/phone_numbers.h"

#include <algorithm>
#include <array>

#include "contacts/phone_library.h"
#include "platform/text/cp437.h"

namespace {

// More numbers than a line of 80 characters can hold apart.
constexpr int kMostNumbers = 16;
constexpr std::size_t kLocalDigits = 7;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The line in UTF-8, and for every byte of it the column it came from.
struct Utf8Line {
  std::string text;
  std::vector<std::size_t> column_of_byte;
};

Utf8Line utf8_of(std::string_view line) {
  Utf8Line out;
  std::size_t column = 0;
  for (; column < line.size() && line[column] != '\0'; ++column) {
    const auto byte = static_cast<unsigned char>(line[column]);
    if (byte < 0x20 || byte == 0x7F) out.text += ' ';
    else if (byte < 0x80) out.text += static_cast<char>(byte);
    else utf8_append(out.text, cp437_to_unicode(byte));
    out.column_of_byte.resize(out.text.size(), column);
  }
  out.column_of_byte.push_back(column);
  return out;
}

std::string zero_terminated(std::string_view text) { return std::string(text.substr(0, text.find('\0'))); }

// Seven digits after a hyphen, from letters ("FLOWERS"), are written 356-9377.
std::string grouped(std::string number) {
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

std::string formatted(Formatter format, std::string_view number, std::string_view region) {
  if (region.empty()) return {};
  std::array<char, 96> out{};
  const std::string text = zero_terminated(number);
  const std::string home(region);
  if (format(text.c_str(), home.c_str(), out.data(), static_cast<int>(out.size())) == 0) return {};
  return out.data();
}

}  // namespace

std::vector<LineNumber> numbers_on_line(std::string_view line, std::string_view region) {
  const PhoneLibrary* library = phone_library();
  if (library == nullptr || region.empty()) return {};
  const Utf8Line text = utf8_of(line);
  std::array<TvPhoneMatch, kMostNumbers> matches{};
  const std::string home(region);
  const int count = library->find(text.text.c_str(), home.c_str(), matches.data(), kMostNumbers);
  std::vector<LineNumber> numbers;
  for (int k = 0; k < count; ++k) {
    const TvPhoneMatch& match = matches[static_cast<std::size_t>(k)];
    const auto start = static_cast<std::size_t>(match.start);
    const std::size_t end = start + static_cast<std::size_t>(match.length);
    if (end > text.text.size()) continue;
    LineNumber number{.column = text.column_of_byte[start],
                      .width = text.column_of_byte[end] - text.column_of_byte[start],
                      .dial = match.dial,
                      .tel_uri = match.tel_uri};
    if (match.extension[0] != '\0') number.dial += std::string(kExtensionPause) + match.extension;
    numbers.push_back(std::move(number));
  }
  return numbers;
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
