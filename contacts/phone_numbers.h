#pragma once
// Phone numbers as people write them, read for the user's home region: the numbers found on
// a directory line and what to dial for each, vanity letters as digits, the tel: form.
// Where there is no region or no libtelvanto-phone.so a line's numbers are its runs of
// digits, each dialed as written.
#include <string>
#include <string_view>
#include <vector>

// The modem's pause before an extension: a comma waits two seconds on a Hayes modem.
inline constexpr std::string_view kExtensionPause = ",,";

// What a number is compared by (number_match.h): as the phone library reads it where it
// can, else by its digits.
struct NumberKey {
  int country = 0;               // the country calling code; 0 where the library did not read it
  std::string national;          // the national significant number: "301234567"
  int subscriber = 0;            // digits of it that a report needs at least (the number less its area code)
  bool country_written = false;  // the text gave the country ("+49", "0049"), not the region
  std::string digits;            // the digits as written, the extension and leading zeros left out
};

struct LineNumber {
  std::size_t column = 0;  // where the number starts on the line, from 0
  std::size_t width = 0;   // its characters, the extension included
  std::string dial;        // "0114930123456", "6175550100,,12"
  std::string tel_uri;     // "tel:+1-617-555-0100;ext=12"; empty for a run of digits the library did not read
  bool vanity = false;     // letters written for digits ("1-800-FLOWERS"): dialed as the keypad has them
  NumberKey key;
};

// The numbers on a line of CP437 text, in order, for a user in `region` (empty: none) who
// reads `language` ("de": "Durchwahl 12" is an extension). A run of digits (digits with
// blanks, brackets, hyphens, dots or slashes between them) is never cut and never glued to
// another: where the library reads no number in it, it is dialed as written.
std::vector<LineNumber> numbers_on_line(std::string_view line, std::string_view region, std::string_view language = {});

// The key of a number written on its own (a caller's report, a number to find), for a user
// in `region`.
NumberKey number_key_of(std::string_view number, std::string_view region);

// A vanity number (UTF-8) with the keypad digits for its letters, written as before, a run
// of seven digits after a hyphen split 3-4 ("1-800-FLOWERS" is "1-800-356-9377"); empty
// when the text is no vanity number.
std::string vanity_number(std::string_view number);

// The number (UTF-8, written on its own) as a tel: URI in international form, or in
// international form for people ("+1 617-555-0100"); empty when it is no possible number.
std::string tel_uri_of(std::string_view number, std::string_view region);
std::string international_of(std::string_view number, std::string_view region);
