#include "dialer/number_link.h"

#include <cstdint>
#include <string>

#include "contacts/home_region.h"
#include "contacts/numbers_kept.h"
#include "dialer/calls.h"
#include "dialer/command_line.h"
#include "dialer/directory_screen.h"
#include "directory/line_name_and_digits.h"
#include "tui/menus.h"

namespace {

constexpr const char* kTitle = "< Not In The Directory >";
constexpr const char* kAddChoice = "Add it to the directory";
constexpr const char* kPrompt = "< Choose One >";
constexpr int kMenuRow = 10;
constexpr int kMenuColumn = 28;
// The menu's widest choice still leaves its shadow on an 80-column screen.
constexpr std::size_t kShownNumber = 40;

// What the user picked: 1 dial, 2 add, 0 nothing.
int ask_dial_or_add(const std::string& number) {
  const std::string dial = "Dial " + number.substr(0, kShownNumber);
  const char* const menu[] = {kTitle, dial.c_str(), kAddChoice, kPrompt, nullptr};
  std::int16_t picked = 0;
  close_box(popup_menu(kMenuRow, kMenuColumn, menu, &picked));
  return picked;
}

}  // namespace

void open_number_link(std::string_view number) {
  const std::string text = number_link_as_text(number);
  const std::string_view without_extension = number.substr(0, number.find(';'));
  const int entry = entry_with_number(number_key_of(without_extension, home_region()));
  if (entry >= 0) {
    directory_screen_put_bar_on(entry);
    return;
  }
  const int picked = ask_dial_or_add(text);
  if (picked == 1) dial_directory_line(text);
  // A new entry with the number where an import puts it, the name for the user to write.
  if (picked == 2) directory_screen_add_entry(std::string(kNameColumns, ' ') + text);
}
