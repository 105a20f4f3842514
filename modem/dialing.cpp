#include "modem/dialing.h"

#include <string>

#include "modem/com_port.h"
#include "platform/pc/clock.h"
#include "platform/pc/exit.h"
#include "platform/serial/serial_device.h"

namespace {

constexpr std::uint8_t kCarriageReturn = 13;
constexpr std::string_view kHangUp = "ATH0";
constexpr std::string_view kEscapeToCommands = "+++";
// A modem takes "+++" as the escape only with its guard time (S12, one second by default)
// of silence on either side; 1.25 s leaves a margin over the 1.2 s modems are used to, for
// the bytes still in the UART's queue.
constexpr int kGuardSilenceMs = 1250;

// Whether the call that is up went online, for an ending of the program in the middle of it.
bool (*call_online)() = nullptr;

void hang_up_call_on_ending() { hang_up(call_online != nullptr && call_online()); }

// Measured on the millisecond clock: counted in 18.2 Hz ticks, "a second" came out at
// 0.98 s, and a modem with the default guard time stayed online.
void wait_guard_time() { clock_sleep_ms(kGuardSilenceMs); }

}  // namespace

void modem_init(const ModemSettings& settings) {
  com_open(settings.com_port);
  com_set_line(settings.com_port, settings.baud_rate, 0, 8, 1);
  com_write_string(settings.init_string);
  com_write_char(kCarriageReturn);
}

void send_dial_command(const ModemSettings& settings, const char* digits) {
  com_write_string(settings.dial_command);
  com_write_string(settings.dial_prefix);
  com_write_string(digits);
  com_write_char(kCarriageReturn);
}

// Online, "ATH0" is data to the modem: the escape needs its guard time of silence first,
// and the modem takes commands again only after the guard time that follows.
void hang_up(bool online) {
  com_drop_dtr();
  if (online) {
    wait_guard_time();
    com_write_string(kEscapeToCommands);
    wait_guard_time();
  }
  com_write_string(kHangUp);
  com_write_char(kCarriageReturn);
}

// While the call is up the kernel drops DTR on any close of the port, the program's death
// included; a crash sends the hang-up too.
void hang_up_at_ending(bool (*online)()) {
  call_online = online;
  const int port = com_current_port();
  serial_device_set_hang_up_on_close(port, online != nullptr);
  serial_device_arm_crash_hang_up(online != nullptr ? port : -1, 0);
  platform_set_line_hang_up(online != nullptr ? hang_up_call_on_ending : nullptr);
}

void note_call_online(bool online) {
  if (call_online != nullptr) serial_device_arm_crash_hang_up(com_current_port(), online ? kGuardSilenceMs : 0);
}
