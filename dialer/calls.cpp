#include "dialer/calls.h"

#include "config/config_file.h"
#include "dialer/directory_file.h"
#include "modem/call_log.h"
#include "modem/com_port.h"

ModemSettings dialer_modem_settings() {
  const ConfigRecord& config = dialer_config();
  return ModemSettings{.com_port = config.com_port,
                       .baud_rate = config.baud_rate,
                       .dial_command = config_text(config.dial_command),
                       .dial_prefix = config_text(config.dial_prefix),
                       .init_string = config_text(config.init_string)};
}

void start_modem() { modem_init(dialer_modem_settings()); }

void stop_modem() { com_close(dialer_config().com_port); }

void dial_directory_line(std::string_view line) { dial_line(dialer_modem_settings(), line); }

void time_call_on(std::string_view line) {
  DialDigits digits{};
  CallName name{};
  extract_digits(line, digits);
  extract_name(line, name);
  call_log(name.data(), digits.data(), directory_file_is_utf8() ? LogEncoding::utf8 : LogEncoding::cp437);
}
