#pragma once
// The runs of digits in a text: digits with blanks, brackets, hyphens, dots or slashes
// between them, a plus or an opening bracket before them. Letters and other marks end a run.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct DigitRun {
  std::size_t start = 0;  // byte offset of its first character
  std::size_t end = 0;    // just after its last digit
  std::string digits;
};

// With `columns_apart`, two blanks in a row end a run too, as they set a directory line's
// columns apart.
std::vector<DigitRun> digit_runs(std::string_view text, bool columns_apart);

// "12.05.2024", "3/4/25", "2024-05-12": a date, not a number.
bool looks_like_date(std::string_view run);
