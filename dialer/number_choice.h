#pragma once
// What the dialer dials for a directory line: the phone number found on it, as one dials it
// from the home region, with an extension after the modem's pause; without a region (the C
// and POSIX locales in a zone of no country) its run of digits as written. Where the line
// holds several numbers or runs, the user picks one from a menu; where it holds none, every
// digit (none).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct NumberToDial {
  std::string digits;      // what the modem is sent after the prefix
  bool by_region = false;  // worked out for the home region, or from letters: the box shows it
};

// nullopt when the user left the menu of numbers without a choice.
std::optional<NumberToDial> number_to_dial(std::string_view line);

// The menu's lines for the numbers on the line: each number as written, after the text
// that precedes it since the number before ("after hours"), cut to fit the screen.
struct NumberChoice {
  std::string text;  // CP437
  std::string digits;
  bool vanity = false;  // dialed from letters: the box shows the digits
};
std::vector<NumberChoice> number_choices(std::string_view line, std::string_view region);
