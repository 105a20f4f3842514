/*
 * Reduces a list of samples to single figures and prints them as aligned lines on standard output.
 * The summaries return 0 for an empty list, so a caller can print the result of a run without
 * samples. Both print functions flush after each line, and visible_bytes turns raw terminal output
 * into text that such a line can hold.
 */
#include "bench/support/figures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

double quantile(std::vector<double> values, double q) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  // Ranks count from 1: five values at q = 0.5 give ceil(2.5) = 3, the third smallest. The clamp
  // keeps q = 0 from producing rank 0, whose index would wrap around.
  const auto rank = static_cast<std::size_t>(std::ceil(q * static_cast<double>(values.size())));
  return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
}

double minimum(const std::vector<double>& values) {
  return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
}

double maximum(const std::vector<double>& values) {
  return values.empty() ? 0.0 : *std::max_element(values.begin(), values.end());
}

void print_figure(std::string_view what, double value, int decimals, std::string_view unit, std::string_view goal) {
  const std::string label = std::string(what) + ":";
  char line[256];
  // The precision passed with the unit is needed because a string_view need not end in NUL.
  // snprintf returns the length it wanted to write, so the goal is added only when the first part
  // fitted.
  int n = std::snprintf(line, sizeof line, "%-46s %10.*f %-6.*s", label.c_str(), decimals, value,
                        static_cast<int>(unit.size()), unit.data());
  if (!goal.empty() && n >= 0 && static_cast<std::size_t>(n) < sizeof line)
    std::snprintf(line + n, sizeof line - static_cast<std::size_t>(n), "  (goal %.*s)", static_cast<int>(goal.size()),
                  goal.data());
  std::string text = line;
  // Without a goal, the padding after the unit would be left at the end of the line.
  text.erase(text.find_last_not_of(' ') + 1);
  std::printf("%s\n", text.c_str());
  std::fflush(stdout);
}

void print_note(std::string_view text) {
  std::printf("  %.*s\n", static_cast<int>(text.size()), text.data());
  std::fflush(stdout);
}

std::string visible_bytes(std::string_view bytes) {
  std::string text;
  for (const char c : bytes) {
    // Where char is signed, UTF-8 bytes from 0x80 up would be negative and pass for control
    // characters; as unsigned they are copied unchanged.
    const auto byte = static_cast<unsigned char>(c);
    if (byte == 0x1B) {
      text += "\\e";
    } else if (byte < 0x20 || byte == 0x7F) {
      char code[8];
      std::snprintf(code, sizeof code, "\\x%02X", byte);
      text += code;
    } else {
      text += c;
    }
  }
  return text;
}
