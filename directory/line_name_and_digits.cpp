/*
 * Splits a line into its digits and the rest; both stop at the first zero byte and end their
 * output with a zero.
 */
#include "directory/line_name_and_digits.h"

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

int extract_digits(std::string_view line, std::span<char> out) {
  if (out.empty()) return 0;
  std::size_t count = 0;
  for (const char c : line) {
    if (c == '\0') break;
    // The + 1 keeps the last slot for the zero.
    if (is_digit(c) && count + 1 < out.size()) out[count++] = c;
  }
  out[count] = '\0';
  return static_cast<int>(count);
}

void extract_name(std::string_view line, CallName& out) {
  std::size_t count = 0;
  for (const char c : line.substr(0, kNameColumns)) {
    if (c == '\0') break;
    if (!is_digit(c)) out[count++] = c;
  }
  out[count] = '\0';
}
