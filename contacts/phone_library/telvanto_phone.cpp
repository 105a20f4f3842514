// libtelvanto-phone.so: finding, parsing and formatting phone numbers through libphonenumber,
// behind the plain C interface of contacts/phone_library/phone_library_abi.h.
#include <phonenumbers/phonenumbermatch.h>
#include <phonenumbers/phonenumbermatcher.h>
#include <phonenumbers/phonenumberutil.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "contacts/phone_library/phone_library_abi.h"

namespace {

using i18n::phonenumbers::PhoneNumber;
using i18n::phonenumbers::PhoneNumberMatch;
using i18n::phonenumbers::PhoneNumberMatcher;
using i18n::phonenumbers::PhoneNumberUtil;

constexpr int kMaxTries = 100;

const PhoneNumberUtil& util() { return *PhoneNumberUtil::GetInstance(); }

bool copy_out(std::string_view text, char* out, int size) {
  if (size <= 0 || text.size() >= static_cast<std::size_t>(size)) return false;
  std::memcpy(out, text.data(), text.size());
  out[text.size()] = '\0';
  return true;
}

std::string digits_of(std::string_view text) {
  std::string digits;
  for (const char c : text) {
    if (c >= '0' && c <= '9') digits += c;
  }
  return digits;
}

// The stretches of the text between runs of two or more blanks: a directory line sets its
// columns apart that way, and the matcher would otherwise take "(412) 555-0139   24 h" for
// one number with the 24 of the next column glued on.
struct Stretch {
  std::size_t start, length;
};
std::vector<Stretch> stretches_of(std::string_view text) {
  std::vector<Stretch> stretches;
  std::size_t start = 0;
  for (std::size_t at = text.find("  "); at != std::string_view::npos; at = text.find("  ", start)) {
    if (at > start) stretches.push_back({start, at - start});
    start = text.find_first_not_of(' ', at);
    if (start == std::string_view::npos) return stretches;
  }
  if (start < text.size()) stretches.push_back({start, text.size() - start});
  return stretches;
}

// A number the matcher found: where it starts in the whole text, as written, as parsed.
struct Found {
  int start;
  std::string raw;
  PhoneNumber number;
};

// A number written with a plus is dialed as from the region: nationally with the trunk
// prefix at home, else with the region's international access code. One written without a
// plus is dialed as written, its extension left for the pause.
std::string dial_digits(const Found& match, const std::string& region) {
  const std::string& raw = match.raw;
  const std::string& extension = match.number.extension();
  if (raw.find('+') != std::string::npos && raw.find('+') < raw.find_first_of("0123456789")) {
    PhoneNumber number = match.number;
    number.clear_extension();
    std::string formatted;
    util().FormatOutOfCountryCallingNumber(number, region, &formatted);
    return digits_of(formatted);
  }
  std::string digits = digits_of(raw);
  const std::string extension_digits = digits_of(extension);
  if (digits.ends_with(extension_digits)) digits.resize(digits.size() - extension_digits.size());
  return digits;
}

std::vector<Found> matches_in(const std::string& text, const std::string& region,
                              PhoneNumberMatcher::Leniency leniency) {
  std::vector<Found> found;
  for (const Stretch& stretch : stretches_of(text)) {
    PhoneNumberMatcher matcher(util(), text.substr(stretch.start, stretch.length), region, leniency, kMaxTries);
    PhoneNumberMatch match;
    while (matcher.HasNext() && matcher.Next(&match)) {
      found.push_back({static_cast<int>(stretch.start) + match.start(), match.raw_string(), match.number()});
    }
  }
  return found;
}

// The digits of a national number a caller may report without its area code: all of them
// for a number without one (a mobile number), so that a report is never matched on less.
int subscriber_digits(const PhoneNumber& number, const std::string& national) {
  const int area_code = util().GetLengthOfGeographicalAreaCode(number);
  return static_cast<int>(national.size()) - area_code;
}

bool fill(TvPhoneMatch& out, const Found& match, const std::string& region) {
  out.start = match.start;
  out.length = static_cast<int>(match.raw.size());
  std::string uri;
  util().Format(match.number, PhoneNumberUtil::RFC3966, &uri);
  std::string national;
  util().GetNationalSignificantNumber(match.number, &national);
  out.country = match.number.country_code();
  out.subscriber = subscriber_digits(match.number, national);
  return copy_out(dial_digits(match, region), out.dial, sizeof out.dial) &&
         copy_out(digits_of(match.number.extension()), out.extension, sizeof out.extension) &&
         copy_out(uri, out.tel_uri, sizeof out.tel_uri) && copy_out(national, out.national, sizeof out.national);
}

bool parse(const char* number, const char* region, PhoneNumber& parsed) {
  return util().Parse(number, region, &parsed) == PhoneNumberUtil::NO_PARSING_ERROR && util().IsPossibleNumber(parsed);
}

// Parsed keeping how the country came, for a number a caller or the user wrote.
bool parse_keeping_source(const char* number, const char* region, PhoneNumber& parsed) {
  return util().ParseAndKeepRawInput(number, region, &parsed) == PhoneNumberUtil::NO_PARSING_ERROR &&
         util().IsPossibleNumber(parsed);
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int tvphone_abi(void) { return kPhoneLibraryAbi; }

// Valid numbers only where the line has any: "ab 18 Uhr" after a Berlin number is no call
// to 18. A line without a valid number (a local number without its area code, an internal
// extension) gets the numbers that are at least possible.
__attribute__((visibility("default"))) int tvphone_find(const char* text, const char* region, TvPhoneMatch* out,
                                                        int capacity) {
  const std::string home(region);
  if (util().GetCountryCodeForRegion(home) == 0) return -1;
  std::vector<Found> found = matches_in(text, home, PhoneNumberMatcher::VALID);
  if (found.empty()) found = matches_in(text, home, PhoneNumberMatcher::POSSIBLE);
  int count = 0;
  for (const Found& match : found) {
    if (count < capacity && fill(out[count], match, home)) ++count;
  }
  return count;
}

__attribute__((visibility("default"))) int tvphone_vanity(const char* number, char* out, int size) {
  if (!util().IsAlphaNumber(number)) return 0;
  std::string converted(number);
  util().ConvertAlphaCharactersInNumber(&converted);
  return copy_out(converted, out, size) ? 1 : 0;
}

__attribute__((visibility("default"))) int tvphone_tel_uri(const char* number, const char* region, char* out,
                                                           int size) {
  PhoneNumber parsed;
  std::string uri;
  if (!parse(number, region, parsed)) return 0;
  util().Format(parsed, PhoneNumberUtil::RFC3966, &uri);
  return copy_out(uri, out, size) ? 1 : 0;
}

__attribute__((visibility("default"))) int tvphone_international(const char* number, const char* region, char* out,
                                                                 int size) {
  PhoneNumber parsed;
  std::string text;
  if (!parse(number, region, parsed)) return 0;
  util().Format(parsed, PhoneNumberUtil::INTERNATIONAL, &text);
  return copy_out(text, out, size) ? 1 : 0;
}

__attribute__((visibility("default"))) int tvphone_key(const char* number, const char* region, TvPhoneKey* out) {
  PhoneNumber parsed;
  if (!parse_keeping_source(number, region, parsed)) return 0;
  std::string national;
  util().GetNationalSignificantNumber(parsed, &national);
  if (!copy_out(national, out->national, sizeof out->national)) return 0;
  out->country = parsed.country_code();
  out->subscriber = subscriber_digits(parsed, national);
  out->country_written = parsed.country_code_source() != PhoneNumber::FROM_DEFAULT_COUNTRY ? 1 : 0;
  return 1;
}

__attribute__((visibility("default"))) int tvphone_valid(const char* number, const char* region) {
  PhoneNumber parsed;
  return util().Parse(number, region, &parsed) == PhoneNumberUtil::NO_PARSING_ERROR && util().IsValidNumber(parsed) ? 1
                                                                                                                    : 0;
}
}
