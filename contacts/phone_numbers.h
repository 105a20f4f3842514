#pragma once
// Phone numbers as people write them, read for the user's home region: the numbers found on
// a directory line and what to dial for each, vanity letters as digits, the tel: form.
// Every function here finds nothing where there is no region or no libtelvanto-phone.so.
#include <string>
#include <string_view>
#include <vector>

// The modem's pause before an extension: a comma waits two seconds on a Hayes modem.
inline constexpr std::string_view kExtensionPause = ",,";

struct LineNumber {
  std::size_t column = 0;  // where the number starts on the line, from 0
  std::size_t width = 0;   // its characters, the extension included
  std::string dial;        // "0114930123456", "6175550100,,12"
  std::string tel_uri;     // "tel:+1-617-555-0100;ext=12"
};

// The numbers on a line of CP437 text, in order, for a user in `region`.
std::vector<LineNumber> numbers_on_line(std::string_view line, std::string_view region);

// A vanity number (UTF-8) with the keypad digits for its letters, written as before, a run
// of seven digits after a hyphen split 3-4 ("1-800-FLOWERS" is "1-800-356-9377"); empty
// when the text is no vanity number.
std::string vanity_number(std::string_view number);

// The number (UTF-8, written on its own) as a tel: URI in international form, or in
// international form for people ("+1 617-555-0100"); empty when it is no possible number.
std::string tel_uri_of(std::string_view number, std::string_view region);
std::string international_of(std::string_view number, std::string_view region);
