#pragma once
// Printing through the system's default print queue.
#include <cstdint>
#include <string_view>

std::uint8_t printer_queue_status();
bool printer_queue_print(std::string_view job);
