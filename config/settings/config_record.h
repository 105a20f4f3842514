#pragma once
// The 102-byte configuration record of tvconfig.dat: the theme's colours, outline and shadow,
// the two colours of the dialer's list, and the modem settings. Little-endian, no header.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

struct ConfigRecord {
  std::int16_t border_color, title_color, text_color, prompt_color, highlight_text_color, hot_letter_color,
      screen_foreground;
  std::int32_t menu_background, highlight_background, screen_background;
  std::int16_t outline_style, shadow_on, baud_rate, com_port;
  // Blank-padded and zero-terminated as written, but a file may hold them without their zero
  // byte: read them through config_text, which stops at the field's width.
  std::array<char, 5> dial_command;
  std::array<char, 21> dial_prefix;
  std::array<char, 41> init_string;
  std::uint8_t reserved;  // not interpreted; written back as it was read

  friend bool operator==(const ConfigRecord&, const ConfigRecord&) = default;
};

inline constexpr std::size_t kConfigFileSize = 102;

std::array<std::uint8_t, kConfigFileSize> config_encode(const ConfigRecord& record);
// Takes the bytes over the record from offset 0; what lies beyond a short read keeps its value.
void config_decode(std::span<const std::uint8_t> bytes, ConfigRecord& record);

// What the dialer uses when tvconfig.dat is missing: the theme's initial colours, light grey
// on blue for the list, 2400 baud on COM1, tone dialing, no prefix, a common init string.
ConfigRecord config_defaults();

// A text field up to its zero byte, never past the field's width.
std::string_view config_text(std::span<const char> field);
