/*
 * Builds a message box from lines made at run time, centres it by its widest string and either
 * leaves it open for the caller to close or waits for one input and closes it. The overloads
 * taking an initializer list copy it into a vector and pass it on, so the layout is worked out in
 * one place.
 */
#include "dialer/notice.h"

#include <algorithm>
#include <vector>

#include "tui/input.h"
#include "tui/menus.h"
#include "tui/screen.h"

namespace {
constexpr int kNoticeRow = 9;
constexpr std::size_t kWidest = 72;  // keeps the box and its shadow on the screen
}  // namespace

RegionHandle open_notice(const char* title, const std::vector<std::string>& lines, const char* prompt) {
  std::vector<std::string> texts;
  texts.emplace_back(" ");
  for (const std::string& line : lines) {
    std::string text(1, ' ');
    // Longer lines are cut at 72 characters; with a blank on either side that makes 74, and the 6
    // added below for the frame bring it to exactly 80.
    text.append(line, 0, kWidest);
    text.push_back(' ');
    texts.push_back(std::move(text));
  }
  texts.emplace_back(" ");
  // Pointers are taken only once texts is complete: a later push_back could move the strings and
  // leave them dangling.
  std::vector<const char*> list{title};
  for (const std::string& text : texts) list.push_back(text.c_str());
  list.push_back(prompt);
  list.push_back(nullptr);
  std::size_t widest = 0;
  // Stops before the closing nullptr, from which no string_view may be made.
  for (std::size_t i = 0; i + 1 < list.size(); ++i) widest = std::max(widest, std::string_view(list[i]).size());
  // A widest string of 20 gives (80 - 26) / 2 + 1 = column 28.
  const int column = std::max(1, static_cast<int>((80 - (widest + 6)) / 2) + 1);
  return message_box(kNoticeRow, column, list.data());
}

RegionHandle open_notice(const char* title, std::initializer_list<std::string> lines, const char* prompt) {
  // The explicit vector selects the other overload; passing `lines` itself would call this
  // function again.
  return open_notice(title, std::vector<std::string>(lines), prompt);
}

void show_notice(const char* title, const std::vector<std::string>& lines) {
  RegionHandle box = open_notice(title, lines, "<Press any key...>");
  wait_input();
  close_box(std::move(box));
}

void show_notice(const char* title, std::initializer_list<std::string> lines) {
  show_notice(title, std::vector<std::string>(lines));
}
