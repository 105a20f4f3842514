#pragma once
// BIOS printer status bits (int 0x17 function 2).
#include <cstdint>

inline constexpr std::uint8_t kPrinterTimeOut = 0x01, kPrinterIoError = 0x08, kPrinterSelected = 0x10,
                              kPrinterOutOfPaper = 0x20, kPrinterNotBusy = 0x80;
// Idle or printing and taking jobs: not busy and selected.
inline constexpr std::uint8_t kPrinterReady = kPrinterNotBusy | kPrinterSelected;
// What keeps it from printing: a time-out, an I/O error, paper out.
inline constexpr std::uint8_t kPrinterFaults = kPrinterTimeOut | kPrinterIoError | kPrinterOutOfPaper;
