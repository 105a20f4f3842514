#include "tui/menus.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "tui/input.h"
#include "tui/screen.h"
#include "tui/theme.h"

const char* const main_menu_help[] = {
    "< Main Menu Help >",
    " ",
    "Use Right and Left Arrow keys, mouse movement, or",
    "press first letter of selection to get to selection.",
    "Press [ENTER] or LEFT MOUSE BUTTON to select high-",
    "lighted choice. [ESC] or RIGHT MOUSE BUTTON returns",
    "to first position.",
    " ",
    "< Press any key or mouse button >",
    nullptr,
};

const char* const menu_help[] = {
    "< Menu Help >",
    " ",
    "Use Up and Down Arrow keys, mouse movement, or",
    "press first letter of selection to get to selection.",
    "Press [ENTER] or LEFT MOUSE BUTTON to select high-",
    "lighted choice. [ESC] or RIGHT MOUSE BUTTON exits",
    "a menu.",
    " ",
    "< Press any key or mouse button >",
    nullptr,
};

namespace {

constexpr int kHelpRow = 8;
constexpr int kHelpColumn = 15;
constexpr std::int16_t kShadowColor = 8;
constexpr std::int32_t kShadowBackground = 0;

// Text position and colours as the caller had them, put back when the widget returns.
class KeepTextState {
 public:
  KeepTextState() : position_(get_text_position()), color_(get_text_color()), background_(get_background_color()) {}
  ~KeepTextState() {
    set_text_color(color_);
    set_background_color(background_);
    set_text_position(position_.row, position_.column);
  }
  KeepTextState(const KeepTextState&) = delete;
  KeepTextState& operator=(const KeepTextState&) = delete;

 private:
  TextPosition position_;
  std::int16_t color_;
  std::int32_t background_;
};

void use_colors(std::int16_t color, std::int32_t background) {
  set_text_color(color);
  set_background_color(background);
}

void write_at(int row, int column, std::string_view text) {
  set_text_position(row, column);
  out_text(text);
}

bool is_upper(KeyCode code) { return code >= 'A' && code <= 'Z'; }
KeyCode to_upper(KeyCode code) { return code >= 'a' && code <= 'z' ? static_cast<KeyCode>(code - 'a' + 'A') : code; }

// Where a box of a list goes: n entries, the longest W characters, top-left (row, column).
struct BoxLayout {
  int row, column, entries, widest;
  int bottom() const { return row + entries - 1; }
  int right() const { return column + widest + 3; }
  int centred(std::string_view text) const { return column + (widest - static_cast<int>(text.size()) + 4) / 2; }
};

BoxLayout layout_of(int row, int column, StringList list) {
  BoxLayout layout{row, column, 0, 0};
  for (; list[layout.entries] != nullptr; ++layout.entries)
    layout.widest = std::max(layout.widest, static_cast<int>(std::strlen(list[layout.entries])));
  return layout;
}

void paint_box_shadow(const BoxLayout& box) {
  use_colors(kShadowColor, kShadowBackground);
  box_paint(box.bottom() + 1, box.column + 2, box.bottom() + 1, box.right());
  box_paint(box.row + 1, box.right() + 1, box.bottom() + 1, box.right() + 2);
}

// Saves the region under the box (and its shadow) and draws the box with its texts.
RegionHandle draw_box(const BoxLayout& box, StringList list) {
  const Theme& theme = theme_current();
  RegionHandle region = theme.shadow_on != 0 ? box_get(box.row, box.column, box.bottom() + 1, box.right() + 2)
                                             : box_get(box.row, box.column, box.bottom(), box.right());
  use_colors(theme.border_color, theme.menu_background);
  box_clear(box.row, box.column, box.bottom(), box.right());
  box_outline(box.row, box.column, box.bottom(), box.right(), theme.outline_style);
  if (theme.shadow_on != 0) paint_box_shadow(box);

  use_colors(theme.title_color, theme.menu_background);
  write_at(box.row, box.centred(list[0]), list[0]);
  set_text_color(theme.text_color);
  for (int j = 1; j < box.entries - 1; ++j) write_at(box.row + j, box.column + 2, list[j]);
  const std::string_view prompt = list[box.entries - 1];
  set_text_color(theme.prompt_color);
  write_at(box.bottom(), box.centred(prompt), prompt);
  return region;
}

void show_help(StringList help) {
  RegionHandle box = message_box(kHelpRow, kHelpColumn, help);
  wait_input();
  close_box(std::move(box));
}

// Pull-down menu ------------------------------------------------------------------------

void paint_choices(const BoxLayout& box, int current) {
  const Theme& theme = theme_current();
  for (int j = 1; j <= box.entries - 2; ++j) {
    const bool highlighted = j == current;
    const int row = box.row + j;
    use_colors(theme.hot_letter_color, highlighted ? theme.highlight_background : theme.menu_background);
    box_paint(row, box.column + 1, row, box.column + 2);
    set_text_color(highlighted ? theme.highlight_text_color : theme.text_color);
    box_paint(row, box.column + 3, row, box.column + box.widest + 2);
  }
}

// The next choice, going round, whose first character is the letter; else where it was.
std::int16_t choice_by_letter(StringList list, int choices, std::int16_t current, KeyCode letter) {
  int choice = current;
  for (int step = 0; step < choices; ++step) {
    choice = choice % choices + 1;
    if (static_cast<unsigned char>(list[choice][0]) == letter) return static_cast<std::int16_t>(choice);
  }
  return current;
}

// Applies one key; returns true when the menu is done.
bool popup_key(KeyCode input, StringList list, int choices, std::int16_t& choice) {
  input = to_upper(input);
  if (is_upper(input)) {
    choice = choice_by_letter(list, choices, choice, input);
    return false;
  }
  switch (input) {
    case kEnter: return true;
    case kEsc: choice = 0; return true;
    case kF1:
      show_help(menu_help);
      choice = 0;
      return true;
    case kHome: choice = 1; break;
    case kEnd: choice = static_cast<std::int16_t>(choices); break;
    case kUp:
      if (choice > 1) --choice;
      break;
    case kDown:
      if (choice < choices) ++choice;
      break;
    default: break;
  }
  return false;
}

// A left click chooses the choice it was made on, and nothing when it was made elsewhere
// (false: the click is no input); a right click cancels wherever it was made.
bool popup_click(const BoxLayout& box, int choices, std::int16_t& choice) {
  const InputClick click = last_input_click();
  const int picked = click.row - box.row;
  const bool on_choice = picked >= 1 && picked <= choices && click.column >= box.column && click.column <= box.right();
  if (on_choice) choice = static_cast<std::int16_t>(picked);
  return on_choice;
}

// Menu bar --------------------------------------------------------------------------------

// The item under a left click on the bar's row, or 0 when it was made on no item.
std::int16_t bar_item_clicked(std::string_view items, int row, int column) {
  const InputClick click = last_input_click();
  const int k = click.column - column;
  if (click.row != row || k < 0 || k >= static_cast<int>(items.size()) - 1) return 0;
  int item = 0;
  for (int at = 1; at <= k; ++at)
    if (items[static_cast<std::size_t>(at)] == ' ' && items[static_cast<std::size_t>(at - 1)] == ' ') ++item;
  return static_cast<std::int16_t>(item);
}

struct BarCell {
  std::int16_t color;
  std::int32_t background;
};

// Colours of every position of the bar for the current item, the item count, and where
// the current item's hot letter stands. Item i runs from the second blank of the pair
// before it to the first blank of the pair after it.
struct BarLook {
  std::vector<BarCell> cells;
  int items = 0;
  int cursor = 0;
};

BarLook look_of_bar(std::string_view items, int current) {
  const Theme& theme = theme_current();
  const int length = static_cast<int>(items.size());
  BarLook look;
  int item = 0;
  for (int k = 0; k < length; ++k) {
    if (k > 0 && k < length - 1 && items[static_cast<std::size_t>(k)] == ' ' &&
        items[static_cast<std::size_t>(k - 1)] == ' ')
      ++item;
    look.items = std::max(look.items, item);
    const bool in_current = item == current && k < length - 1;
    BarCell cell = in_current ? BarCell{theme.highlight_text_color, theme.highlight_background}
                              : BarCell{theme.text_color, theme.menu_background};
    if (is_upper(static_cast<unsigned char>(items[static_cast<std::size_t>(k)]))) {
      cell.color = theme.hot_letter_color;
      if (in_current) look.cursor = k;
    }
    look.cells.push_back(cell);
  }
  return look;
}

void paint_bar(int row, int column, const BarLook& look) {
  for (std::size_t k = 0; k < look.cells.size(); ++k) {
    use_colors(look.cells[k].color, look.cells[k].background);
    const int at = column + static_cast<int>(k);
    box_paint(row, at, row, at);
  }
}

// Searches forward from the cursor, going on from the first item after the last, for the
// letter; the choice counts the hot letters passed. With no match it comes back where it was.
std::int16_t bar_item_by_letter(std::string_view items, int cursor, std::int16_t choice, KeyCode letter) {
  const int length = static_cast<int>(items.size());
  for (int step = 0; step < length; ++step) {
    if (++cursor == length) {
      cursor = 0;
      choice = 0;
    }
    const auto here = static_cast<unsigned char>(items[static_cast<std::size_t>(cursor)]);
    if (is_upper(here)) ++choice;
    if (here == letter) break;
  }
  return choice;
}

// Applies one key; returns true when the bar is done.
bool bar_key(KeyCode input, std::string_view items, const BarLook& look, std::int16_t& choice) {
  input = to_upper(input);
  if (is_upper(input)) {
    choice = bar_item_by_letter(items, look.cursor, choice, input);
    return false;
  }
  switch (input) {
    case kEnter:
    case kDown: return true;
    case kEsc:
    case kUp: choice = 0; return true;
    case kCtrlC: choice = static_cast<std::int16_t>(look.items); return true;  // the last item is the way out
    case kHome: choice = 1; break;
    case kEnd: choice = static_cast<std::int16_t>(look.items); break;
    case kLeft:
      if (choice > 1) --choice;
      break;
    case kRight:
      if (choice < look.items) ++choice;
      break;
    case kF1: show_help(main_menu_help); break;
    default: break;
  }
  return false;
}

}  // namespace

RegionHandle message_box(int row, int column, StringList list) {
  const KeepTextState kept;
  return draw_box(layout_of(row, column, list), list);
}

RegionHandle popup_menu(int row, int column, StringList list, std::int16_t* choice) {
  const KeepTextState kept;
  const BoxLayout box = layout_of(row, column, list);
  RegionHandle region = draw_box(box, list);
  const int choices = box.entries - 2;
  *choice = 1;
  bool done = false;
  while (!done) {
    paint_choices(box, *choice);
    set_text_position(row + *choice, column + 2);
    const KeyCode input = get_input();
    if (input == kEnter && last_input_click().made && !popup_click(box, choices, *choice)) continue;
    done = popup_key(input, list, choices, *choice);
  }
  return region;
}

RegionHandle bar_menu(int row, int column, const char* items, std::int16_t* choice) {
  const KeepTextState kept;
  const std::string_view bar = items;
  const int length = static_cast<int>(bar.size());
  const bool shadow = theme_current().shadow_on != 0;
  RegionHandle region =
      shadow ? box_get(row, column, row + 1, column + length + 1) : box_get(row, column, row, column + length - 1);
  write_at(row, column, bar);
  if (shadow) {
    use_colors(kShadowColor, kShadowBackground);
    box_paint(row + 1, column + 2, row + 1, column + length + 1);
  }
  if (*choice < 1) *choice = 1;
  bool done = false;
  while (!done) {
    const BarLook look = look_of_bar(bar, *choice);
    paint_bar(row, column, look);
    set_text_position(row, column + look.cursor);
    const KeyCode input = get_input();
    if (input == kEnter && last_input_click().made) {
      const std::int16_t clicked = bar_item_clicked(bar, row, column);
      if (clicked == 0) continue;
      *choice = clicked;
    }
    done = bar_key(input, bar, look, *choice);
  }
  return region;
}

void close_box(RegionHandle region) {
  if (region) box_restore(*region);
}
