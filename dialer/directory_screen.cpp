#include "dialer/directory_screen.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "dialer/call_history_box.h"
#include "dialer/calls.h"
#include "dialer/dialer_settings.h"
#include "dialer/entry_editor.h"
#include "dialer/find.h"
#include "dialer/help.h"
#include "dialer/incoming_call.h"
#include "dialer/messages.h"
#include "dialer/printing.h"
#include "dialer/save.h"
#include "dialer/setup_program.h"
#include "dialer/title_bar.h"
#include "dialer/vdir_directory.h"
#include "directory/directory.h"
#include "directory/directory_disk.h"
#include "directory/directory_place.h"
#include "directory/vdir/vdir.h"
#include "directory/vdir/vdir_watch.h"
#include "platform/host/cell_memory.h"
#include "platform/pc/console.h"
#include "platform/text/cp437.h"
#include "tui/box.h"
#include "tui/menus.h"
#include "tui/mouse.h"
#include "tui/screen.h"

namespace {

constexpr std::string_view kKeyBarText = " F1=Hlp F2=Ed F3=Add F4=Del F5=Log F6=Prn F7=Setup F8=Srt F9=Save F10=Exit";
constexpr std::string_view kBlankRow =
    "                                                                                ";
constexpr int kMenuRow = 10;
constexpr int kMenuColumn = 28;

DirectoryScreen screen;

int entry_index() { return screen.window_top + screen.bar_row; }
bool on_entry() { return entry_index() < directory().entry_count; }

void use_list_colours() {
  set_background_color(dialer_config().screen_background);
  set_text_color(dialer_config().screen_foreground);
}

// Afterwards the bars and the list colours, as at start-up; a box over the list when
// tvconfig ended with a failure.
void run_configuration_program() {
  const int status = start_configuration_program();
  draw_frame();
  use_list_colours();
  set_cursor_shape(kCursorHidden);
  if (status > 0) draw_list();
  report_settings_not_saved(status);
}

void use_highlight_colours() {
  set_background_color(dialer_config().highlight_background);
  set_text_color(dialer_config().highlight_text_color);
}

std::int16_t ask(StringList menu) {
  close_box(popup_menu(kMenuRow, kMenuColumn, menu, &screen.menu_choice));
  return screen.menu_choice;
}

// At the end of a long list the last entry stands on list row 11.
void clamp_window() {
  const int limit = directory().entry_count - 12;
  if (screen.window_top > limit) screen.window_top = static_cast<std::int16_t>(limit);
  if (screen.window_top < 0) screen.window_top = 0;
}

// The window starts at the entry with the bar on it; near the end, where the window cannot
// start there (the last entry stands no lower than list row 11), the bar goes down to where
// the entry is shown. Used by the letter jump and the find.
void put_bar_on(int index) {
  screen.window_top = static_cast<std::int16_t>(index);
  clamp_window();
  screen.bar_row = static_cast<std::int16_t>(index - screen.window_top);
}

void letter_jump(KeyCode input) {
  if (input >= 'a' && input <= 'z') input = static_cast<KeyCode>(input - 'a' + 'A');
  if (input < 'A' || input > 'Z') return;
  const DirectoryList& list = directory();
  for (int i = 0; i < list.entry_count; ++i) {
    if (static_cast<unsigned char>(list.entries[static_cast<std::size_t>(i)]->text[0]) == input) {
      put_bar_on(i);
      return;
    }
  }
}

void move_up() {
  if (--screen.bar_row < 0 && screen.window_top > 0) --screen.window_top;
  screen.window_top = std::max<std::int16_t>(screen.window_top, 0);
  screen.bar_row = std::max<std::int16_t>(screen.bar_row, 0);
}

void move_down() {
  if (++screen.bar_row > kListRows - 1) {
    ++screen.window_top;
    screen.bar_row = kListRows - 1;
  }
  if (screen.window_top >= directory().entry_count) {
    screen.window_top = static_cast<std::int16_t>(directory().entry_count - 1);
    --screen.bar_row;
  }
}

void delete_under_bar() {
  if (ask(delete_menu) != 1) return;
  vdir_entry_deleted(directory().entries[static_cast<std::size_t>(entry_index())].get());
  delete_entry(entry_index());
  screen.directory_changed = true;
}

int bar_screen_row() { return screen.bar_row + 2; }

// The editor works on a copy: an entry as read is replaced, not changed (directory.h).
void edit_under_bar() {
  DirectoryLine edited = *directory().entries[static_cast<std::size_t>(entry_index())];
  if (!edit_entry_in_place(edited, bar_screen_row())) return;
  replace_entry(entry_index(), edited);
  screen.directory_changed = true;
}

void add_at_bar() {
  if (add_entry_at(entry_index(), screen.new_entry_buffer, bar_screen_row())) screen.directory_changed = true;
}

void print_directory() {
  if (check_printer() == 0) print_lines(directory().entries);
}

// Runs the change to the list, then puts the bar back on the entry it was on (on a vdir,
// its card's row where the row was made again), on the same screen row where it can.
template <typename Change>
auto keeping_bar(Change change) {
  const DirectoryList& list = directory();
  const DirectoryLine* under = on_entry() ? list.entries[static_cast<std::size_t>(entry_index())].get() : nullptr;
  const VdirRowKey key = vdir_row_key(under);
  const auto result = change();
  int now = -1;
  for (int k = 0; k < list.entry_count && under != nullptr && now < 0; ++k) {
    if (list.entries[static_cast<std::size_t>(k)].get() == under) now = k;
  }
  if (now < 0) now = vdir_entry_of(key);
  if (now >= 0) {
    screen.window_top = static_cast<std::int16_t>(now - screen.bar_row);
    clamp_window();
    screen.bar_row = static_cast<std::int16_t>(now - screen.window_top);
  }
  return result;
}

void save_now() {
  // A failed save keeps the flag, so the exit still offers to save.
  const auto save = [] { return save_directory(screen.directory_changed); };
  if (vdir_is_open() ? keeping_bar(save) : save()) screen.directory_changed = false;
}

// What other writers changed in the vdir's folder: the cards inotify named, or all of them
// when its queue overflowed.
void take_in_folder_changes() {
  bool all = false;
  const std::vector<std::string> names = vdir_watch_take_names(all);
  keeping_bar([&] { return vdir_refresh(all ? nullptr : &names); });
}

// "/" and Ctrl-F: the next entry after the bar's that holds the text; the beep when none does.
void find_from_bar() {
  const std::optional<std::string> text = ask_find_text();
  if (!text || text->empty()) return;
  const int found = find_entry(*text, entry_index());
  if (found < 0) console_write("\a\a\a");
  else put_bar_on(found);
}

void offer_exit() {
  if (ask(exit_menu) == 1) screen.running = false;
}

// The list with the bar on the row it stands on now (a click moved it there in this pass),
// before a box covers the screen; the colours are the list's again afterwards.
void show_bar_where_it_stands() {
  use_list_colours();
  draw_list();
  use_highlight_colours();
  box_paint(bar_screen_row(), 1, bar_screen_row(), 80);
  use_list_colours();
}

// The line under the bar, or an empty one on a blank row.
std::string_view line_under_bar() {
  if (!on_entry()) return {};
  return std::string_view(directory().entries[static_cast<std::size_t>(entry_index())]->text.data(), kLineWidth);
}

void time_call_under_bar() {
  time_call_on(on_entry() ? directory().entries[static_cast<std::size_t>(entry_index())].get() : nullptr);
}

void dispatch(KeyCode input) {
  switch (input) {
    case kEnter:
      if (on_entry()) {
        show_bar_where_it_stands();  // under the boxes of the dial, on the entry they dial
        dial_directory_line(line_under_bar());
        draw_frame();  // the file name that the modem's answer covered
      }
      break;
    case kF1: show_help(); break;
    case kSlash:
    case kCtrlF: find_from_bar(); break;
    case kF2:
      if (on_entry()) edit_under_bar();
      break;
    case kF3:
      if (entry_index() <= directory().entry_count) add_at_bar();
      break;
    case kF4:
      if (on_entry()) delete_under_bar();
      break;
    case kF5: time_call_under_bar(); break;
    case kCtrlR:
      if (on_entry()) show_entry_calls(*directory().entries[static_cast<std::size_t>(entry_index())]);
      break;
    case kF6: print_directory(); break;
    case kF7: run_configuration_program(); break;
    case kF8:
      sort_directory(1, directory().entry_count);
      disk_state_sorted();  // a merge at the next save keeps the order
      screen.directory_changed = true;
      break;
    case kF9: save_now(); break;
    case kF10:
    case kCtrlC: offer_exit(); break;  // as Ctrl-C ends a program in a terminal
    case kHome:
      screen.window_top = 0;
      screen.bar_row = 0;
      break;
    case kUp: move_up(); break;
    case kPgUp: screen.window_top = static_cast<std::int16_t>(screen.window_top - 22); break;
    case kEnd: screen.window_top = directory().entry_count; break;
    case kDown: move_down(); break;
    case kPgDn: screen.window_top = static_cast<std::int16_t>(screen.window_top + 22); break;
    default: break;  // Esc, the right button, Left, Right and unknown keys do nothing here
  }
}

// The entry of a caller who rings now, for the pass to put the bar on.
int caller_bar_entry = -1;

// A caller on a line other than the Hayes modem is served while the list is on the screen.
bool caller_wants_bar() { return take_caller_bar_move(caller_bar_entry) || serve_line_caller(caller_bar_entry); }

// Another writer changed a card of the vdir: the pass takes it in, not a key.
bool folder_changed = false;

bool pass_has_news() {
  show_sync_news();
  if (vdir_watch_changed()) {
    folder_changed = true;
    return true;
  }
  return caller_wants_bar();
}

// The wait of the pass: the list is what the user sees, so a caller's entry may take the bar,
// and what other writers changed in a vdir is taken in.
KeyCode wait_on_the_list() {
  let_callers_take_the_bar(true);
  const KeyCode input = get_input_until(pass_has_news);
  let_callers_take_the_bar(false);
  return input;
}

// A click acts on the row it was made on: on a list row that holds an entry the bar goes
// there first. A click on a blank row or off the list rows does nothing (false).
bool bar_to_click(const InputClick& click) {
  const int list_row = click.row - 2;
  if (list_row < 0 || list_row >= kListRows || screen.window_top + list_row >= directory().entry_count) return false;
  screen.bar_row = static_cast<std::int16_t>(list_row);
  return true;
}

bool both_buttons_down() {
  std::int16_t buttons = 0, column = 0, row = 0;
  mouse_get_state(buttons, column, row);
  return (buttons & 3) == 3;
}

}  // namespace

DirectoryScreen& directory_screen() { return screen; }

void draw_frame() {
  draw_title_bar();
  const std::int32_t background = get_background_color();
  const std::int16_t color = get_text_color();
  const TextPosition position = get_text_position();
  const ConfigRecord& config = dialer_config();
  set_text_position(25, 1);
  set_background_color(config.menu_background);
  set_text_color(config.prompt_color);
  box_paint(25, 1, 25, 80);
  out_text(kKeyBarText);

  set_background_color(background);
  set_text_color(color);
  set_text_position(position.row, position.column);
}

void draw_list() {
  const DirectoryList& list = directory();
  for (int r = 0; r < kListRows; ++r) {
    set_text_position(r + 2, 1);
    const int index = screen.window_top + r;
    if (index < list.entry_count)
      out_text(std::string_view(list.entries[static_cast<std::size_t>(index)]->text.data(), kLineWidth));
    else out_text(kBlankRow);
  }
}

void open_directory_screen() {
  clear_screen(0);
  draw_frame();
  use_list_colours();
  set_cursor_shape(kCursorHidden);
  screen = DirectoryScreen{};
  draw_list();
  set_text_position(2, 1);
  use_highlight_colours();
}

void directory_screen_put_bar_on(int index) { put_bar_on(index); }

void directory_screen_add_entry(std::string_view text) {
  EntryBuffer& buffer = screen.new_entry_buffer;
  buffer = blank_entry_buffer();
  std::copy_n(text.begin(), std::min<std::size_t>(text.size(), kLineWidth), buffer.begin());
  add_at_bar();
  draw_list();
}

void act_on_input(KeyCode input) {
  letter_jump(input);
  dispatch(input);
  clamp_window();
}

void directory_screen_pass() {
  box_paint(screen.bar_row + 2, 1, screen.bar_row + 2, 80);
  const TextPosition bar = get_text_position();
  use_list_colours();
  const KeyCode input = wait_on_the_list();
  if (input == 0 && folder_changed) {
    folder_changed = false;
    take_in_folder_changes();
  } else if (input == 0) {
    put_bar_on(caller_bar_entry);  // no input: a caller whose entry is known rings
  } else if (both_buttons_down()) {
    time_call_under_bar();  // the input read with the chord is dropped
    clamp_window();
  } else if (const InputClick click = last_input_click(); !click.made || bar_to_click(click)) {
    act_on_input(input);
  }
  draw_list();
  box_paint(bar.row, bar.column, bar.row, 80);
  use_highlight_colours();
  set_text_position(screen.bar_row + 2, 1);
}
