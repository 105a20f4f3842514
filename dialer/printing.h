#pragma once
// Printing the directory: the printer's ready test, and the entries one per line.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "directory/directory.h"
#include "platform/printing/printer_status.h"

extern const char* const printer_error_box[];
// Shown while the printer or the print queue is waited for; Esc cancels.
extern const char* const printing_box[];

// 0 when the printer is ready; 1 when it is not, after the beep and the error box, which
// stays until a key or a button. The printing box is up while the status is asked for;
// Esc then cancels: 1, without the error box.
int check_printer();

// Every entry with all its 80 characters, then one line feed, as one job; nothing else.
// Each entry is sent in the directory file's encoding, as a save writes it, padded with
// blanks. A job the printer does not take (or that stalls) gets the beep and the error
// box; false then. The printing box is up while it goes out; Esc cancels it, without the
// error box.
bool print_lines(const std::vector<std::unique_ptr<DirectoryLine>>& entries);

// While the printer is waited for: takes the keys typed, false once Esc was among them.
// It also lets a hang-up or a signal to end take its course (the emergency save).
bool printing_goes_on();

// Ready: no time-out, I/O error or paper out, and both selected and not busy.
constexpr bool printer_ready(std::uint8_t status) {
  return (status & kPrinterFaults) == 0 && (status & kPrinterReady) == kPrinterReady;
}

// Where printing goes: the platform's printer unless a test puts its own in.
struct PrinterPort {
  std::uint8_t (*status)();
  bool (*print)(std::string_view job);
};
void printing_use_port(const PrinterPort& port);
void printing_use_platform_printer();
