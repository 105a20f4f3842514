#include "modem/dialing.h"

#include <string>

#include "modem/com_port.h"
#include "tui/input.h"
#include "tui/menus.h"

namespace {

constexpr std::uint8_t kCarriageReturn = 13;
constexpr std::string_view kHangUp = "ATH0";
constexpr int kDialingBoxRow = 10;
constexpr int kDialingBoxColumn = 23;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

void modem_init(const ModemSettings& settings) {
  com_open(settings.com_port);
  com_set_line(settings.com_port, settings.baud_rate, 0, 8, 1);
  com_write_string(settings.init_string);
  com_write_char(kCarriageReturn);
}

void dial_entry(const ModemSettings& settings, const char* digits, void (*while_waiting)()) {
  com_write_string(settings.dial_command);
  com_write_string(settings.dial_prefix);
  com_write_string(digits);
  com_write_char(kCarriageReturn);
  if (while_waiting != nullptr)
    wait_input_serving(while_waiting);
  else
    wait_input();
  com_write_string(kHangUp);
  com_write_char(kCarriageReturn);
}

int extract_digits(std::string_view line, std::span<char> out) {
  if (out.empty()) return 0;
  std::size_t count = 0;
  for (const char c : line) {
    if (c == '\0') break;
    if (is_digit(c) && count + 1 < out.size()) out[count++] = c;
  }
  out[count] = '\0';
  return static_cast<int>(count);
}

void extract_name(std::string_view line, CallName& out) {
  std::size_t count = 0;
  for (const char c : line.substr(0, kNameColumns)) {
    if (c == '\0') break;
    if (!is_digit(c)) out[count++] = c;
  }
  out[count] = '\0';
}

void dial_number(const ModemSettings& settings, std::string_view number, void (*while_waiting)()) {
  const std::string digits(number);
  const char* const box_lines[] = {dialing_box[0], digits.c_str(), dialing_box[2], dialing_box[3], dialing_box[4], nullptr};
  RegionHandle box = message_box(kDialingBoxRow, kDialingBoxColumn, box_lines);
  dial_entry(settings, digits.c_str(), while_waiting);
  close_box(std::move(box));
}

void dial_line(const ModemSettings& settings, std::string_view line, void (*while_waiting)()) {
  DialDigits digits{};
  extract_digits(line, digits);
  RegionHandle box = message_box(kDialingBoxRow, kDialingBoxColumn, dialing_box);
  dial_entry(settings, digits.data(), while_waiting);
  close_box(std::move(box));
}
