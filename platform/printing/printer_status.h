#pragma once
// BIOS printer status bits (int 0x17 function 2).
#include <cstdint>

inline constexpr std::uint8_t kPrinterTimeOut = 0x01, kPrinterIoError = 0x08, kPrinterSelected = 0x10,
                              kPrinterOutOfPaper = 0x20, kPrinterNotBusy = 0x80;
