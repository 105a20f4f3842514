#include "modem/lines/line_number.h"

namespace {

bool is_dial_digit(char c) { return (c >= '0' && c <= '9') || c == '+' || c == '*' || c == '#'; }

}  // namespace

std::string prefix_digits(std::string_view prefix) {
  std::string digits;
  for (const char c : prefix)
    if (is_dial_digit(c)) digits += c;
  return digits;
}

std::string number_to_call(std::string_view prefix, std::string_view digits) {
  std::string number = prefix_digits(prefix);
  for (const char c : digits.substr(0, digits.find(',')))
    if (is_dial_digit(c)) number += c;
  return number;
}

std::string extension_after_pause(std::string_view digits) {
  const std::size_t pause = digits.find(',');
  std::string extension;
  if (pause == std::string_view::npos) return extension;
  for (const char c : digits.substr(pause))
    if (is_dial_digit(c)) extension += c;
  return extension;
}
