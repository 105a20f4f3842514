// The Lines, Colors, Shadow and Modem pull-downs: each choice goes into the record and,
// for the looks, into the theme at once.
#include <array>
#include <cstring>

#include "config/tvconfig/tvconfig_lists.h"
#include "config/tvconfig/tvconfig_program.h"
#include "tui/menus.h"
#include "tui/theme.h"

namespace {

// Shows a menu and closes it at once, leaving just the number chosen. The result is 0 when the
// menu was cancelled, and callers must test for that before using it as an index or subtracting 1.
std::int16_t ask(int row, int column, StringList list) {
  std::int16_t choice = 0;
  close_box(popup_menu(row, column, list, &choice));
  return choice;
}

// One item of the Colors menu: which list it offers and where the value goes. Items without
// a setter are the two screen colours, which rebuild the whole screen.
struct ColorItem {
  StringList colors;
  // Exactly one of the two member pointers is set in each item, because text colours are 16-bit in
  // the record and backgrounds 32-bit.
  std::int16_t ConfigRecord::*text_field;
  std::int32_t ConfigRecord::*background_field;
  void (*set_text)(std::int16_t);
  void (*set_background)(std::int32_t);
};

// In the order of colors_menu, since choose_colors indexes it with the menu number less 1. The two
// rows with no setter at all are the screen foreground and the screen background.
constexpr std::array<ColorItem, 10> kColorItems = {{
    {eight_colors, nullptr, &ConfigRecord::menu_background, nullptr, theme_set_menu_background},
    {sixteen_colors, &ConfigRecord::border_color, nullptr, theme_set_border_color, nullptr},
    {sixteen_colors, &ConfigRecord::title_color, nullptr, theme_set_title_color, nullptr},
    {sixteen_colors, &ConfigRecord::text_color, nullptr, theme_set_text_color, nullptr},
    {sixteen_colors, &ConfigRecord::prompt_color, nullptr, theme_set_prompt_color, nullptr},
    {sixteen_colors, &ConfigRecord::hot_letter_color, nullptr, theme_set_hot_letter_color, nullptr},
    {sixteen_colors, &ConfigRecord::highlight_text_color, nullptr, theme_set_highlight_text_color, nullptr},
    {sixteen_colors, &ConfigRecord::screen_foreground, nullptr, nullptr, nullptr},
    {eight_colors, nullptr, &ConfigRecord::highlight_background, nullptr, theme_set_highlight_background},
    {eight_colors, nullptr, &ConfigRecord::screen_background, nullptr, nullptr},
}};

bool rebuilds_screen(const ColorItem& item) { return item.set_text == nullptr && item.set_background == nullptr; }

// The record is changed first, so when the item has no setter the new value is already there for
// rebuild_screen to apply.
void store_color(ConfigRecord& record, const ColorItem& item, std::int16_t value) {
  if (item.text_field != nullptr) record.*item.text_field = value;
  if (item.background_field != nullptr) record.*item.background_field = value;
  if (item.set_text != nullptr) item.set_text(value);
  if (item.set_background != nullptr) item.set_background(value);
}

// The new screen colours are applied with the rest of the record and the screen is drawn
// anew; the boxes that were open on the old screen are dropped, not put back.
void rebuild_screen(ConfigProgram& program, RegionHandle colors_box) {
  colors_box.reset();
  program.intro_box.reset();
  program.bar_box.reset();
  // This also refills both editing buffers from the record, so text left in them by an editor that
  // ended with Esc is lost here.
  config_program_apply(program);
  draw_background_screen();
  // Tells the next pass not to close the introduction box and the bar, whose handles were reset
  // above.
  program.fresh_screen = true;
}

// Parallel to baud_menu: choice 3, "2400", reads element 2.
constexpr std::array<std::int16_t, 5> kBaudRates = {300, 1200, 2400, 4800, 9600};

// Copies 5 bytes whatever the text, so the command must be exactly four characters plus its zero,
// as "ATDP" is. A shorter literal would be read past its end.
void set_dial_command(ConfigRecord& record, const char* command) {
  std::memcpy(record.dial_command.data(), command, record.dial_command.size());
}

}  // namespace

void choose_lines(ConfigProgram& program) {
  const std::int16_t choice = ask(2, 3, lines_menu);
  if (choice == 0) return;
  // The theme changes at once, but the introduction box shows the new outline only when the next
  // pass redraws it.
  theme_set_outline(choice);
  program.record.outline_style = choice;
}

void choose_colors(ConfigProgram& program) {
  std::int16_t item = 0;
  // Stays open beneath the list of colours, so each path out of the function has to close it or
  // hand it on.
  RegionHandle colors_box = popup_menu(2, 10, colors_menu, &item);
  if (item == 0) {
    close_box(std::move(colors_box));
    return;
  }
  // The zero test above is what keeps this index in range: items 1 to 10 give 0 to 9.
  const ColorItem& chosen = kColorItems[static_cast<std::size_t>(item - 1)];
  const std::int16_t choice = ask(6, 20, chosen.colors);
  if (choice == 0) {
    close_box(std::move(colors_box));
    return;
  }
  // "Blue" is choice 2 and becomes colour 1.
  const auto value = static_cast<std::int16_t>(choice - 1);
  store_color(program.record, chosen, value);
  if (rebuilds_screen(chosen)) rebuild_screen(program, std::move(colors_box));
  else close_box(std::move(colors_box));
}

void choose_shadow(ConfigProgram& program) {
  const std::int16_t choice = ask(2, 18, shadow_menu);
  if (choice == 0) return;
  const auto shadow = static_cast<std::int16_t>(choice - 1);
  theme_set_shadow(shadow);
  program.record.shadow_on = shadow;
}

void choose_modem(ConfigProgram& program) {
  std::int16_t item = 0;
  RegionHandle modem_box = popup_menu(2, 26, modem_menu, &item);
  ConfigRecord& record = program.record;
  std::int16_t choice = 0;
  // A cancelled menu leaves item at 0 and falls to the default, so the record is untouched and the
  // box is still closed below.
  switch (item) {
    case 1:
      choice = ask(3, 30, comport_menu);
      if (choice != 0) record.com_port = static_cast<std::int16_t>(choice - 1);
      break;
    case 2:
      choice = ask(3, 30, baud_menu);
      if (choice != 0) record.baud_rate = kBaudRates[static_cast<std::size_t>(choice - 1)];
      break;
    case 3:
      choice = ask(3, 30, phone_type_menu);
      // A cancelled choice of 0 matches neither test and keeps the current dial command.
      if (choice == 1) set_dial_command(record, "ATDP");
      if (choice == 2) set_dial_command(record, "ATDT");
      break;
    case 4: edit_dial_prefix(program); break;
    case 5: edit_init_string(program); break;
    default: break;
  }
  close_box(std::move(modem_box));
}
