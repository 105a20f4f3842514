/*
 * Gives the tests the input side of a terminal as plain strings. The key constants and the strings
 * built by the mouse functions can be joined, so that several events go out in one send. The mouse
 * functions take the row before the column and all end in sgr, which puts the two in the order of
 * the report.
 */
#pragma once
// Bytes an xterm sends for keys and, with SGR mouse reporting (1006), for the mouse.
#include <string>
#include <string_view>

namespace key {

inline constexpr std::string_view kEnter = "\r";
// This byte also begins the longer sequences below, so a lone Esc is told apart by what follows
// it.
inline constexpr std::string_view kEsc = "\x1b";
inline constexpr std::string_view kF1 = "\x1bOP";
inline constexpr std::string_view kF2 = "\x1bOQ";
inline constexpr std::string_view kF3 = "\x1bOR";
inline constexpr std::string_view kF4 = "\x1bOS";
// From F5 on the keys are numbered, and the numbers skip 16: F5 is 15 and F6 is 17.
inline constexpr std::string_view kF5 = "\x1b[15~";
inline constexpr std::string_view kF6 = "\x1b[17~";
inline constexpr std::string_view kF7 = "\x1b[18~";
inline constexpr std::string_view kF8 = "\x1b[19~";
inline constexpr std::string_view kF9 = "\x1b[20~";
inline constexpr std::string_view kF10 = "\x1b[21~";
inline constexpr std::string_view kUp = "\x1b[A";
inline constexpr std::string_view kDown = "\x1b[B";
inline constexpr std::string_view kRight = "\x1b[C";
inline constexpr std::string_view kLeft = "\x1b[D";
inline constexpr std::string_view kHome = "\x1b[H";
inline constexpr std::string_view kEnd = "\x1b[F";
inline constexpr std::string_view kPgUp = "\x1b[5~";
inline constexpr std::string_view kPgDn = "\x1b[6~";

}  // namespace key

namespace mouse {

inline constexpr int kLeft = 0;
inline constexpr int kRight = 2;
inline constexpr int kMotion = 35;  // motion, no button held
inline constexpr int kWheelUp = 64;
inline constexpr int kWheelDown = 65;

// ESC [ < code ; column ; row M (press, motion, wheel) or m (release); 1-based.
inline std::string sgr(int code, int row, int column, bool release = false) {
  // sgr(0, 3, 5) gives ESC [<0;5;3M: row 3, column 5, with the column written first.
  return "\x1b[<" + std::to_string(code) + ";" + std::to_string(column) + ";" + std::to_string(row) +
         (release ? "m" : "M");
}
inline std::string move_to(int row, int column) { return sgr(kMotion, row, column); }
inline std::string press(int button, int row, int column) { return sgr(button, row, column); }
inline std::string release(int button, int row, int column) { return sgr(button, row, column, true); }
// Both reports name the same cell, so no movement comes between press and release.
inline std::string click(int button, int row, int column) {
  return press(button, row, column) + release(button, row, column);
}

}  // namespace mouse
