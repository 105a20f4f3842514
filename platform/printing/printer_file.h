#pragma once
// Printing to a file or a device named by a path.
#include <cstdint>
#include <string_view>

std::uint8_t printer_file_status(std::string_view path);
bool printer_file_print(std::string_view path, std::string_view job);
