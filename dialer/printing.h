#pragma once
// Printing the directory: the printer's ready test, and the entries one per line.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "directory/directory.h"

extern const char* const printer_error_box[];

// 0 when the printer is ready; 1 when it is not, after the beep and the error box, which
// stays until a key or a button.
int check_printer();

// Every entry with all its 80 characters, then one line feed, as one job; nothing else.
// Each entry is sent in the directory file's encoding, as a save writes it, padded with
// blanks. A job the printer does not take gets the beep and the error box; false then.
bool print_lines(const std::vector<std::unique_ptr<DirectoryLine>>& entries);

// Ready: no time-out, I/O error or paper out, and both selected and not busy.
constexpr bool printer_ready(std::uint8_t status) { return (status & 0x29) == 0 && (status & 0x90) == 0x90; }

// Where printing goes: the platform's printer unless a test puts its own in.
struct PrinterPort {
  std::uint8_t (*status)();
  bool (*print)(std::string_view job);
};
void printing_use_port(const PrinterPort& port);
void printing_use_platform_printer();
