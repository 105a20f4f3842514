#pragma once
// A variable of the program's environment as text: empty when it is not set.
#include <cstdlib>
#include <string_view>

inline std::string_view environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string_view(value) : std::string_view{};
}
