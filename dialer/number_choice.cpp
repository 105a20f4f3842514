/*
 * Turns a directory line into the digits to dial. The numbers found on the line become choices,
 * each with its text for the menu and its digits; one choice is taken at once, several are put to
 * the user, and none falls back to the digits of the whole line. The home region is read once and
 * serves both the search and the by_region flag.
 */
#include "dialer/number_choice.h"

#include <algorithm>

#include "contacts/home_region.h"
#include "contacts/phone_numbers.h"
#include "directory/line_name_and_digits.h"
#include "platform/host/cell_memory.h"
#include "tui/menus.h"

namespace {

constexpr const char* kTitle = "< Which Number? >";
constexpr const char* kPrompt = "< Choose One >";
constexpr int kMenuRow = 10;
constexpr int kMenuColumn = 28;
// The widest choice: the menu still fits beside column 28's neighbours on an 80-column screen.
constexpr std::size_t kChoiceWidth = 46;

std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The buffer starts zeroed and the result ends at its first zero, so a line without digits gives
// an empty string.
std::string every_digit(std::string_view line) {
  DialDigits digits{};
  extract_digits(line, digits);
  return digits.data();
}

// The menu stays on the screen: a wide or long one moves up and to the left.
std::optional<const NumberChoice*> chosen_from_menu(const std::vector<NumberChoice>& choices) {
  // The list only points into `choices`, which must stay unchanged while the menu is up.
  std::vector<const char*> list = {kTitle};
  std::size_t widest = std::string_view(kTitle).size();
  for (const NumberChoice& choice : choices) {
    list.push_back(choice.text.c_str());
    widest = std::max(widest, choice.text.size());
  }
  list.push_back(kPrompt);
  list.push_back(nullptr);
  const int rows = static_cast<int>(choices.size()) + 2;
  // The extra 2 in rows are the title and the prompt. More choices push the menu up from row 10
  // once it would run past the bottom.
  const int row = std::min(kMenuRow, kScreenRows - rows - 1);
  const int column = std::min(kMenuColumn, kScreenColumns - static_cast<int>(widest) - 5);
  std::int16_t picked = 0;
  close_box(popup_menu(row, column, list.data(), &picked));
  // A pick of 0, the starting value, means nothing was chosen. Picks count from 1, so pick 2 is
  // choices[1]; the pointer returned lives only as long as the caller's vector.
  if (picked < 1 || static_cast<std::size_t>(picked) > choices.size()) return std::nullopt;
  return &choices[static_cast<std::size_t>(picked) - 1];
}

}  // namespace

std::vector<NumberChoice> number_choices(std::string_view line, std::string_view region) {
  // Without a zero byte find gives npos and the whole line is kept.
  line = line.substr(0, line.find('\0'));
  std::vector<NumberChoice> choices;
  std::size_t previous_end = 0;
  for (const LineNumber& number : numbers_on_line(line, region, home_language())) {
    const std::string_view written = trimmed(line.substr(number.column, number.width));
    // Relies on the numbers coming from left to right without overlap; otherwise the unsigned
    // subtraction would wrap.
    std::string_view before = trimmed(line.substr(previous_end, number.column - previous_end));
    previous_end = number.column + number.width;
    // Two blanks separate text and number: a 14-character number leaves 46 - 14 - 2 = 30 for the
    // text. The test keeps a number of 45 or more from wrapping below zero.
    const std::size_t room = kChoiceWidth > written.size() + 2 ? kChoiceWidth - written.size() - 2 : 0;
    // Trimmed again because the cut may fall just after a blank.
    before = trimmed(before.substr(0, room));
    std::string text = before.empty() ? std::string(written) : std::string(before) + "  " + std::string(written);
    // Only a number wider than 46 is still cut here, and just in the menu; its digits stay whole.
    choices.push_back({std::move(text).substr(0, kChoiceWidth), number.dial, number.vanity});
  }
  return choices;
}

std::optional<NumberToDial> number_to_dial(std::string_view line) {
  const std::string& region = home_region();
  const bool by_region = !region.empty();
  const std::vector<NumberChoice> choices = number_choices(line, region);
  if (choices.empty()) return NumberToDial{.digits = every_digit(line), .by_region = by_region};
  if (choices.size() == 1)
    return NumberToDial{.digits = choices.front().digits, .by_region = by_region || choices.front().vanity};
  std::optional<const NumberChoice*> chosen = chosen_from_menu(choices);
  if (!chosen) return std::nullopt;
  // The digits are copied out, since `choices` ends with this function.
  return NumberToDial{.digits = (*chosen)->digits, .by_region = by_region || (*chosen)->vanity};
}
