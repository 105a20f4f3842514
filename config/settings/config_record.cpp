/*
 * Converts the settings record to and from its file image and supplies the default record. Each
 * field is copied on its own to a fixed offset, so neither struct padding nor the machine's byte
 * order reaches the file. Decoding starts from an encoded copy of the current record, which is how
 * bytes absent from the input keep their values. Text fields travel as raw bytes and are cut at
 * their zero only when config_text reads them.
 */
#include "config/settings/config_record.h"

#include <algorithm>
#include <cstring>

namespace {

// Offsets in the file.
namespace at {
// The fields lie end to end without gaps: menu_background takes 4 bytes from 14, so the next
// starts at 18, and init_string takes 41 from 60, which puts reserved at 101, the last byte.
// Moving an offset makes existing files unreadable.
constexpr std::size_t border_color = 0, title_color = 2, text_color = 4, prompt_color = 6, highlight_text_color = 8,
                      hot_letter_color = 10, screen_foreground = 12, menu_background = 14, highlight_background = 18,
                      screen_background = 22, outline_style = 26, shadow_on = 28, baud_rate = 30, com_port = 32,
                      dial_command = 34, dial_prefix = 39, init_string = 60, reserved = 101;
}  // namespace at

using Bytes = std::array<std::uint8_t, kConfigFileSize>;

// Writes the lowest byte first: 2400 is 0x0960, so baud_rate puts 0x60 at offset 30 and 0x09 at
// 31. The unsigned copy keeps the shifts well defined for negative values.
template <typename Int>
void put(Bytes& bytes, std::size_t offset, Int value) {
  auto bits = static_cast<std::make_unsigned_t<Int>>(value);
  for (std::size_t i = 0; i < sizeof(Int); ++i) {
    bytes[offset + i] = static_cast<std::uint8_t>(bits & 0xFF);
    bits = static_cast<std::make_unsigned_t<Int>>(bits >> 8);
  }
}

// Undoes put by starting at the highest byte: 0x09, then 0x09 << 8 | 0x60 = 0x0960, or 2400.
template <typename Int>
void get(const Bytes& bytes, std::size_t offset, Int& value) {
  std::make_unsigned_t<Int> bits = 0;
  for (std::size_t i = sizeof(Int); i-- > 0;)
    bits = static_cast<std::make_unsigned_t<Int>>(bits << 8 | bytes[offset + i]);
  value = static_cast<Int>(bits);
}

// Copies the full width, including whatever follows a zero byte, so a decoded field is written
// back unchanged.
template <std::size_t N>
void put_text(Bytes& bytes, std::size_t offset, const std::array<char, N>& field) {
  std::memcpy(bytes.data() + offset, field.data(), N);
}

template <std::size_t N>
void get_text(const Bytes& bytes, std::size_t offset, std::array<char, N>& field) {
  std::memcpy(field.data(), bytes.data() + offset, N);
}

// Blanks fill the gap between text and final zero: the 14-character init string is followed by 26
// blanks and a zero at index 40. Text longer than N - 1 is cut.
template <std::size_t N>
void set_text(std::array<char, N>& field, std::string_view text) {
  field.fill(' ');
  std::copy_n(text.begin(), std::min(text.size(), N - 1), field.begin());
  field[N - 1] = '\0';
}

}  // namespace

std::array<std::uint8_t, kConfigFileSize> config_encode(const ConfigRecord& r) {
  Bytes bytes{};
  put(bytes, at::border_color, r.border_color);
  put(bytes, at::title_color, r.title_color);
  put(bytes, at::text_color, r.text_color);
  put(bytes, at::prompt_color, r.prompt_color);
  put(bytes, at::highlight_text_color, r.highlight_text_color);
  put(bytes, at::hot_letter_color, r.hot_letter_color);
  put(bytes, at::screen_foreground, r.screen_foreground);
  put(bytes, at::menu_background, r.menu_background);
  put(bytes, at::highlight_background, r.highlight_background);
  put(bytes, at::screen_background, r.screen_background);
  put(bytes, at::outline_style, r.outline_style);
  put(bytes, at::shadow_on, r.shadow_on);
  put(bytes, at::baud_rate, r.baud_rate);
  put(bytes, at::com_port, r.com_port);
  put_text(bytes, at::dial_command, r.dial_command);
  put_text(bytes, at::dial_prefix, r.dial_prefix);
  put_text(bytes, at::init_string, r.init_string);
  bytes[at::reserved] = r.reserved;
  return bytes;
}

void config_decode(std::span<const std::uint8_t> bytes, ConfigRecord& r) {
  // Lay the bytes read over the record as it stands, as a short read into it would.
  Bytes merged = config_encode(r);
  // With 30 input bytes, for example, the fields up to shadow_on are replaced and baud_rate
  // onwards stay. Input beyond the record's size is ignored.
  std::copy_n(bytes.begin(), std::min(bytes.size(), kConfigFileSize), merged.begin());
  get(merged, at::border_color, r.border_color);
  get(merged, at::title_color, r.title_color);
  get(merged, at::text_color, r.text_color);
  get(merged, at::prompt_color, r.prompt_color);
  get(merged, at::highlight_text_color, r.highlight_text_color);
  get(merged, at::hot_letter_color, r.hot_letter_color);
  get(merged, at::screen_foreground, r.screen_foreground);
  get(merged, at::menu_background, r.menu_background);
  get(merged, at::highlight_background, r.highlight_background);
  get(merged, at::screen_background, r.screen_background);
  get(merged, at::outline_style, r.outline_style);
  get(merged, at::shadow_on, r.shadow_on);
  get(merged, at::baud_rate, r.baud_rate);
  get(merged, at::com_port, r.com_port);
  get_text(merged, at::dial_command, r.dial_command);
  get_text(merged, at::dial_prefix, r.dial_prefix);
  get_text(merged, at::init_string, r.init_string);
  r.reserved = merged[at::reserved];
}

ConfigRecord config_defaults() {
  ConfigRecord r{};
  // The boxes' colours, outline and shadow as the theme starts with them: black on light grey
  // in a single-line outline with a shadow, the highlight light grey on black.
  r.border_color = 0;
  r.title_color = 0;
  r.text_color = 0;
  r.prompt_color = 0;
  r.highlight_text_color = 7;
  r.hot_letter_color = 15;
  r.menu_background = 7;
  r.highlight_background = 0;
  r.outline_style = 1;
  r.shadow_on = 1;
  r.screen_foreground = 7;  // light grey
  r.screen_background = 1;  // on blue, so the black highlight bar stands out
  r.baud_rate = 2400;
  r.com_port = 0;  // COM1
  set_text(r.dial_command, "ATDT");
  set_text(r.dial_prefix, "");
  set_text(r.init_string, "ATE0Q0M1X4V1L1");
  r.reserved = 0;
  return r;
}

// The padding blanks are part of the result: the default dial prefix gives 20 blanks, not an empty
// view. The view points into the field, so it must not outlive it.
std::string_view config_text(std::span<const char> field) {
  const auto end = std::find(field.begin(), field.end(), '\0');
  return {field.data(), static_cast<std::size_t>(end - field.begin())};
}
