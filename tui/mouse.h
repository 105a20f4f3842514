#pragma once
// One wrapper per mouse driver service: inputs in, one driver call, results out.
// Without a driver every service is harmless: no presses, no motion, buttons up, reset status 0.
// Positions are the driver's pixel coordinates.
#include <cstdint>
#include <span>

// Used by the programs.
void mouse_reset(std::int16_t& status, std::int16_t& buttons);                         // 0
void mouse_get_state(std::int16_t& buttons, std::int16_t& column, std::int16_t& row);  // 3
void mouse_get_presses(std::int16_t button, std::int16_t& down, std::int16_t& count, std::int16_t& column,
                       std::int16_t& row);                                // 5
void mouse_get_motion(std::int16_t& horizontal, std::int16_t& vertical);  // 11

// The rest of the driver's services; nothing calls them yet.
void mouse_show();                                               // 1
void mouse_hide();                                               // 2
void mouse_set_position(std::int16_t column, std::int16_t row);  // 4
void mouse_get_releases(std::int16_t button, std::int16_t& down, std::int16_t& count, std::int16_t& column,
                        std::int16_t& row);                               // 6
void mouse_set_column_range(std::int16_t minimum, std::int16_t maximum);  // 7
void mouse_set_row_range(std::int16_t minimum, std::int16_t maximum);     // 8
// 16 screen-mask words then 16 pointer-mask words. The masks travel by far pointer, which
// the terminal's driver has no use for (the terminal draws its own pointer): only the hot spot goes.
void mouse_set_graphics_pointer(std::span<const std::uint16_t, 32> masks, std::int16_t hot_column,
                                std::int16_t hot_row);                                                  // 9
void mouse_set_text_pointer(std::int16_t type, std::uint16_t screen_mask, std::uint16_t pointer_mask);  // 10
void mouse_set_ratio(std::int16_t horizontal, std::int16_t vertical);                                   // 15
// Right and bottom go in SI and DI on the PC; the terminal's driver carries neither.
void mouse_hide_in_area(std::int16_t left, std::int16_t top, std::int16_t right, std::int16_t bottom);  // 16
void mouse_set_double_speed(std::int16_t threshold);                                                    // 19
void mouse_state_size(std::int16_t& size);                                                              // 21
// The buffer travels by far pointer; the terminal's driver keeps no state to save (size 0).
void mouse_save_state(std::span<std::uint8_t> buffer);                                                  // 22
void mouse_restore_state(std::span<const std::uint8_t> buffer);                                         // 23
void mouse_set_sensitivity(std::int16_t horizontal, std::int16_t vertical, std::int16_t threshold);     // 26
void mouse_get_sensitivity(std::int16_t& horizontal, std::int16_t& vertical, std::int16_t& threshold);  // 27
void mouse_set_rate(std::int16_t reports_per_second);                                                   // 28
void mouse_set_page(std::int16_t page);                                                                 // 29
void mouse_get_page(std::int16_t& page);                                                                // 30
void mouse_set_language(std::int16_t language);                                                         // 34
void mouse_get_language(std::int16_t& language);                                                        // 35
// Version as major + minor / 100, both read as two BCD digits.
void mouse_get_version(double& version, std::int16_t& type, std::int16_t& interrupt_line);  // 36

// The rate code of service 28 for a number of reports per second.
constexpr std::int16_t mouse_rate_code(std::int16_t reports_per_second) {
  if (reports_per_second <= 0) return 0;
  if (reports_per_second <= 30) return 1;
  if (reports_per_second <= 50) return 2;
  if (reports_per_second <= 100) return 3;
  return 4;
}

// Two BCD digits as a number: 0x26 is 26.
constexpr int mouse_bcd(std::uint8_t digits) { return (digits >> 4) * 10 + (digits & 0x0F); }
