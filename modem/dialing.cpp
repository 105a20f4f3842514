#include "modem/dialing.h"

#include <string>

#include "modem/com_port.h"
#include "platform/exit.h"
#include "platform/key_services.h"
#include "platform/pump.h"
#include "tui/input.h"
#include "tui/menus.h"

namespace {

constexpr std::uint8_t kCarriageReturn = 13;
constexpr std::string_view kHangUp = "ATH0";
constexpr std::string_view kEscapeToCommands = "+++";
constexpr int kDialingBoxRow = 10;
constexpr int kDialingBoxColumn = 23;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The box goes to the screen now; what was typed or clicked before the user could see it
// (the second Enter of a double press) is dropped, so only a key made while it is shown
// hangs up.
RegionHandle open_dialing_box(StringList lines) {
  RegionHandle box = message_box(kDialingBoxRow, kDialingBoxColumn, lines);
  pump_flush_frame();
  keyboard_flush();
  return box;
}

// The watch of the call that is up, for an ending of the program in the middle of it.
const DialWatch* call_watch = nullptr;

void hang_up_call_on_ending() {
  hang_up(call_watch != nullptr && call_watch->online != nullptr && call_watch->online());
}

}  // namespace

void modem_init(const ModemSettings& settings) {
  com_open(settings.com_port);
  com_set_line(settings.com_port, settings.baud_rate, 0, 8, 1);
  com_write_string(settings.init_string);
  com_write_char(kCarriageReturn);
}

void dial_entry(const ModemSettings& settings, const char* digits, const DialWatch& watch) {
  call_watch = &watch;
  platform_set_line_hang_up(hang_up_call_on_ending);
  com_write_string(settings.dial_command);
  com_write_string(settings.dial_prefix);
  com_write_string(digits);
  com_write_char(kCarriageReturn);
  if (watch.each_pass != nullptr)
    wait_input_serving(watch.each_pass);
  else
    wait_input();
  hang_up(watch.online != nullptr && watch.online());
  platform_set_line_hang_up(nullptr);
  call_watch = nullptr;
}

// Online, "ATH0" is data to the modem: the escape needs its guard time of silence first,
// and the modem takes commands again only after the guard time that follows.
void hang_up(bool online) {
  com_drop_dtr();
  if (online) {
    delay_second();
    com_write_string(kEscapeToCommands);
    delay_second();
  }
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

void dial_number(const ModemSettings& settings, std::string_view number, const DialWatch& watch) {
  const std::string digits(number);
  const char* const box_lines[] = {dialing_box[0], digits.c_str(), dialing_box[2], dialing_box[3], dialing_box[4], nullptr};
  RegionHandle box = open_dialing_box(box_lines);
  dial_entry(settings, digits.c_str(), watch);
  close_box(std::move(box));
}

void dial_line(const ModemSettings& settings, std::string_view line, const DialWatch& watch) {
  DialDigits digits{};
  extract_digits(line, digits);
  RegionHandle box = open_dialing_box(dialing_box);
  dial_entry(settings, digits.data(), watch);
  close_box(std::move(box));
}
