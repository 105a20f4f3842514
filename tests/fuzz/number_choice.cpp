// A directory line in one of many home regions and languages: reading its numbers never
// crashes, finds them in order on the line without overlap, dials only what a modem takes
// (digits, the extension's pause, * and #), and without a region dials a run of digits
// exactly as the line writes it, never cut and never glued to another.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "contacts/phone_library.h"
#include "contacts/phone_numbers.h"

namespace {

constexpr std::array<std::string_view, 12> kRegions = {"",   "US", "DE", "GB", "FR", "CH",
                                                       "IT", "ES", "NL", "BR", "JP", "IN"};
constexpr std::array<std::string_view, 8> kLanguages = {"", "en", "de", "fr", "es", "it", "nl", "pt"};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::string digits_of(std::string_view text) {
  std::string digits;
  for (const char c : text)
    if (is_digit(c)) digits += c;
  return digits;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  phone_library_use_file(TELVANTO_PHONE_LIBRARY);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::string_view region = kRegions[data[0] % kRegions.size()];
  const std::string_view language = kLanguages[data[1] % kLanguages.size()];
  const std::string_view line(reinterpret_cast<const char*>(data + 2), std::min<std::size_t>(size - 2, 80));
  std::size_t end_of_last = 0;
  for (const LineNumber& number : numbers_on_line(line, region, language)) {
    if (number.column < end_of_last || number.column + number.width > line.size()) std::abort();
    end_of_last = number.column + number.width;
    for (const char c : number.dial)
      if (!is_digit(c) && c != ',' && c != '*' && c != '#') std::abort();
    if (region.empty() && !number.vanity &&
        digits_of(number.dial) != digits_of(line.substr(number.column, number.width)))
      std::abort();
  }
  return 0;
}
