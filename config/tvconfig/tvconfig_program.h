#pragma once
// The configuration program: a menu bar over an introduction box that shows every colour,
// outline and shadow choice at once, the modem settings, and the save of tvconfig.dat.
#include <array>
#include <cstdint>
#include <string_view>

#include "config/settings/config_record.h"
#include "tui/box.h"

inline constexpr std::string_view kDefaultInitString = "ATE0Q0M1X4V1L1                          ";

struct ConfigProgram {
  ConfigRecord record{};
  // What the two line editors edit; the record takes them only when an editor ends with Enter.
  std::array<char, 21> prefix_buffer{};
  std::array<char, 41> init_buffer{};
  std::int16_t bar_choice = 1;
  bool fresh_screen = true;  // just drawn, no box open on it
  bool quit = false;
  RegionHandle intro_box, bar_box;
};

// Start-up: video mode, the read of tvconfig.dat, the background screen.
void config_program_start(ConfigProgram& program);
// One pass of the main loop: the introduction box and the bar redrawn, one menu acted on.
void config_program_pass(ConfigProgram& program);
// The whole program; its exit code.
int config_program_run();

// The record to the theme, the current colours and the editing buffers.
void config_program_apply(ConfigProgram& program);
// The shaded background in the current colours and the line at the bottom.
void draw_background_screen();

// The pull-downs of the bar, each acting on the record (and the theme).
void choose_lines(ConfigProgram& program);
void choose_colors(ConfigProgram& program);
void choose_shadow(ConfigProgram& program);
void choose_modem(ConfigProgram& program);
void choose_quit(ConfigProgram& program);

// The Modem menu's editors of the dial prefix and the init string.
void edit_dial_prefix(ConfigProgram& program);
void edit_init_string(ConfigProgram& program);
