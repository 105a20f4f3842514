#include "dialer/shown_name.h"

namespace {

// The marks of a number that stand around a name before it ("Doe, Jane  (617) 555-...").
constexpr std::string_view kAround = " ()+-./";

// A closing bracket that closes one in the name ("Ashford Vet (work)") is part of the name.
bool closes_a_bracket_of(std::string_view name) {
  return name.back() == ')' && name.find('(') != std::string_view::npos;
}

}  // namespace

std::string shown_name(std::string_view line) {
  std::size_t end = 0;
  while (end < line.size() && line[end] != '\0' && (line[end] < '0' || line[end] > '9')) ++end;
  std::string_view name = line.substr(0, end);
  const std::size_t first = name.find_first_not_of(kAround);
  if (first == std::string_view::npos) return {};
  name.remove_prefix(first);
  while (kAround.find(name.back()) != std::string_view::npos && !closes_a_bracket_of(name)) name.remove_suffix(1);
  return std::string(name);
}
