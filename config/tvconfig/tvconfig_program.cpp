#include "config/tvconfig/tvconfig_program.h"

#include <algorithm>
#include <string>

#include "config/look/video_and_theme.h"
#include "config/settings/config_file.h"
#include "config/tvconfig/tvconfig_lists.h"
#include "platform/files/user_places.h"
#include "platform/pc/console.h"
#include "platform/pc/exit.h"
#include "tui/box.h"
#include "tui/input.h"
#include "tui/menus.h"
#include "tui/screen.h"
#include "tui/theme.h"

namespace {

constexpr int kShadeCharacter = 177;
constexpr std::string_view kBottomLine = "Telvanto configuration program.";
constexpr int kSaveFailedExitCode = 1;

enum BarItem : std::int16_t { kLines = 1, kColors, kShadow, kModem, kQuit };

// A text field up to its zero byte, blank-padded to the buffer's full width, so the editor
// always gets the whole field.
template <std::size_t N, std::size_t M>
void copy_field(const std::array<char, M>& field, std::array<char, N>& buffer) {
  const std::string_view text = config_text(field);
  buffer.fill(' ');
  std::copy_n(text.begin(), std::min(text.size(), N - 1), buffer.begin());
  buffer[N - 1] = '\0';
}

void leave_program(ConfigProgram& program) {
  clear_screen(0);
  set_video_mode(-1);
  program.quit = true;
}

// The old file stays whole if the new one cannot be written; then the terminal is given
// back before the message, and the exit code says the save failed.
void save_and_quit(ConfigProgram& program) {
  if (!write_config_file(program.record)) {
    set_video_mode(-1);
    console_write("FILE ERROR");
    platform_exit(kSaveFailedExitCode);
  }
  leave_program(program);
}

}  // namespace

void draw_background_screen() {
  clear_screen(0);
  box_fill(1, 1, 25, 80, kShadeCharacter);
  set_text_position(25, 1);
  out_text(kBottomLine);
}

void config_program_apply(ConfigProgram& program) {
  const ConfigRecord& r = program.record;
  apply_theme_colours(r);
  set_text_color(r.screen_foreground);
  set_background_color(r.screen_background);
  apply_theme_outline_and_shadow(r);
  copy_field(r.dial_prefix, program.prefix_buffer);
  copy_field(r.init_string, program.init_buffer);
}

// The user's config folder is another user's, or others may write to it: its tvconfig.dat
// is neither read nor written, and the user is told why.
void tell_config_folder_not_used() {
  const std::string refusal = config_folder_refusal();
  if (refusal.empty()) return;
  constexpr std::size_t kWidest = 72;  // keeps the box and its shadow on the screen
  const std::string folder = " " + (shown_path(user_config_folder()) + " was not used, as").substr(0, kWidest) + " ";
  const std::string reason = " " + (refusal + ":").substr(0, kWidest) + " ";
  const char* const lines[] = {"< Settings Folder Not Used >",
                               " ",
                               folder.c_str(),
                               reason.c_str(),
                               " it could hold another user's files. ",
                               " The settings are tvconfig.dat in the current folder. ",
                               " ",
                               "<Press any key...>",
                               nullptr};
  const std::size_t widest = std::max({folder.size(), reason.size(), std::string_view(lines[5]).size()});
  RegionHandle box = message_box(9, static_cast<int>((80 - (widest + 6)) / 2) + 1, lines);
  wait_input();
  close_box(std::move(box));
}

// Without tvconfig.dat the record holds what the dialer uses when it finds no file, and
// the screen shows it: saved untouched, it keeps the dialer's look (a highlight bar that
// stands out from the list) and a working init string.
void config_program_start(ConfigProgram& program) {
  program = ConfigProgram{};
  program.record = config_defaults();
  choose_video_mode();
  if (!read_config_file(program.record)) console_write("can't find configuration file");
  config_program_apply(program);
  draw_background_screen();
  tell_config_folder_not_used();
}

void config_program_pass(ConfigProgram& program) {
  if (program.fresh_screen) {
    program.fresh_screen = false;
  } else {
    close_box(std::move(program.intro_box));
    close_box(std::move(program.bar_box));
  }
  program.intro_box = message_box(6, 8, intro_box);
  program.bar_box = bar_menu(1, 1, bar_items, &program.bar_choice);
  switch (program.bar_choice) {
    case kLines: choose_lines(program); break;
    case kColors: choose_colors(program); break;
    case kShadow: choose_shadow(program); break;
    case kModem: choose_modem(program); break;
    case kQuit: choose_quit(program); break;
    default: break;  // the bar was left with Esc or Up
  }
}

int config_program_run() {
  ConfigProgram program;
  config_program_start(program);
  while (!program.quit) config_program_pass(program);
  clear_screen(0);
  return 0;
}

void choose_quit(ConfigProgram& program) {
  std::int16_t choice = 0;
  close_box(popup_menu(2, 33, quit_menu, &choice));
  if (choice == 1) save_and_quit(program);
  if (choice == 2) leave_program(program);
}
