#pragma once
// A message box with a few lines made at run time, shown until a key or button.
#include <initializer_list>
#include <string>
#include <vector>

#include "tui/box.h"

void show_notice(const char* title, std::initializer_list<std::string> lines);
// The same for lines counted at run time.
void show_notice(const char* title, const std::vector<std::string>& lines);
// The same box left open, with `prompt` in its bottom edge; the caller closes it.
RegionHandle open_notice(const char* title, std::initializer_list<std::string> lines, const char* prompt);
RegionHandle open_notice(const char* title, const std::vector<std::string>& lines, const char* prompt);
