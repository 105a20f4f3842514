#pragma once
// The PC's keys. A keystroke as the BIOS queues it (character and scan code), and as the
// programs read it: a character code (1-255), or an extended key's scan code shifted left
// by 8 (F1 is 0x3B00), the two bytes that the DOS console read gives one after the other.
#include <cstdint>

struct PcKey {
  std::uint8_t ascii;  // 0 for an extended key
  std::uint8_t scan;   // BIOS scan code
};

using KeyCode = std::uint16_t;

// Where a queued keystroke came from: typed, or the text of a paste (bracketed paste), the
// first character of each paste marked so that a paste can be told from the next.
enum class KeyOrigin : std::uint8_t { typed, paste_start, pasted };

inline constexpr KeyCode kCtrlC = 0x0003, kCtrlF = 0x0006, kBackspace = 0x0008, kTab = 0x0009, kEnter = 0x000D,
                         kCtrlR = 0x0012, kEsc = 0x001B, kSlash = 0x002F;
inline constexpr KeyCode kF1 = 0x3B00, kF2 = 0x3C00, kF3 = 0x3D00, kF4 = 0x3E00, kF5 = 0x3F00, kF6 = 0x4000,
                         kF7 = 0x4100, kF8 = 0x4200, kF9 = 0x4300, kF10 = 0x4400;
inline constexpr KeyCode kHome = 0x4700, kUp = 0x4800, kPgUp = 0x4900, kLeft = 0x4B00, kRight = 0x4D00, kEnd = 0x4F00,
                         kDown = 0x5000, kPgDn = 0x5100, kIns = 0x5200, kDel = 0x5300;
inline constexpr KeyCode kCtrlLeft = 0x7300, kCtrlRight = 0x7400, kCtrlEnd = 0x7500;
inline constexpr KeyCode kAltQ = 0x1000, kAltW = 0x1100, kAltR = 0x1300, kAltD = 0x2000, kAltM = 0x3200;

// The keystroke that reads as this code.
constexpr PcKey pc_key(KeyCode code) {
  return code < 0x100 ? PcKey{static_cast<std::uint8_t>(code), 0} : PcKey{0, static_cast<std::uint8_t>(code >> 8)};
}
