#pragma once
// Files the end-to-end tests put in the program's working folder: directory files of
// fictional people and tvconfig.dat records.
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/scratch_folder.h"

// Entry k (0-based) of the generated directories: a name and the number 555-01kk,
// unique for k below 100. Entry k begins with the letter 'A' + k % 26.
std::string person(int k);
std::vector<std::string> people(int count);
// The lines joined with LF, each followed by a line end.
std::string directory_text(const std::vector<std::string>& lines);

// The 80 columns a list row shows for a line: the line, blank-padded.
std::string padded(std::string_view line);

// tvconfig.dat, field by field.
struct TestConfig {
  std::int16_t border_color = 15;
  std::int16_t title_color = 14;
  std::int16_t text_color = 11;
  std::int16_t prompt_color = 10;
  std::int16_t highlight_text_color = 0;
  std::int16_t hot_letter_color = 12;
  std::int16_t screen_foreground = 2;
  std::int32_t menu_background = 1;
  std::int32_t highlight_background = 3;
  std::int32_t screen_background = 0;
  std::int16_t outline_style = 1;
  std::int16_t shadow_on = 1;
  std::int16_t baud_rate = 2400;
  std::int16_t com_port = 0;
  std::string dial_command = "ATDT";
  std::string dial_prefix;  // blank-padded to 20
  std::string init_string;  // blank-padded to 40
  std::uint8_t reserved = 0;
};

inline constexpr std::size_t kConfigBytes = 102;
std::array<std::uint8_t, kConfigBytes> encode_config(const TestConfig& config);
void write_config(const std::filesystem::path& file, const TestConfig& config);
// The same bytes as read_file gives them back, to compare a saved file with.
std::string config_file_text(const TestConfig& config);
