#include "dialer/shown_name.h"

std::string shown_name(std::string_view line) {
  std::size_t end = 0;
  while (end < line.size() && line[end] != '\0' && (line[end] < '0' || line[end] > '9')) ++end;
  std::string_view name = line.substr(0, end);
  constexpr std::string_view kAround = " ()+-./";
  const std::size_t first = name.find_first_not_of(kAround);
  if (first == std::string_view::npos) return {};
  return std::string(name.substr(first, name.find_last_not_of(kAround) - first + 1));
}
