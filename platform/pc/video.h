#pragma once
// The PC's text screen: 80x25 cells of a CP437 character byte and an attribute byte,
// row by row, plus what the BIOS data area says about the current mode.
// Nothing here talks to the terminal; the pump pushes the cells out when the program waits.
#include <cstdint>

#include "platform/host/cell_memory.h"

// The cell memory itself: cell (row, column), 1-based, is at ((row-1)*80 + column-1)*2.
CellMemory& video_cells();

// BIOS data area: current video mode (0040:0049) and column count (0040:004A).
// Mode is 0xFF before any mode has been set.
std::uint8_t video_bios_mode();
std::uint16_t video_bios_columns();

// 3: colour text, 2: black-and-white text, -1: give the terminal back as it was at start-up.
// Returns the row count (25), or 0 when the mode cannot be shown here.
// Setting 3 or 2 clears the cells to blanks on attribute 0x07 and puts the cursor at (1, 1).
int video_set_mode(int mode);

// True while a program owns the terminal (mode 3 or 2 in force).
bool video_owns_terminal();
// Whether the terminal taken by the last mode set can report the mouse.
bool video_mouse_reportable();
// Counts the mode sets: whoever keeps a picture of the terminal starts anew when it changes.
unsigned video_mode_serial();

// A child program has the terminal from the lend until the take back; the mode and the cells
// stay, and the terminal is taken anew afterwards. Both do nothing outside video mode.
void video_lend_terminal();
void video_take_terminal_back();

// Hardware cursor: 1-based row and column, and its shape (high byte first scan line,
// low byte last; bit 0x2000 hides it).
void video_set_cursor(int row, int column);
int video_cursor_row();
int video_cursor_column();
void video_set_cursor_shape(std::uint16_t shape);
std::uint16_t video_cursor_shape();

// Moves every row up by one and blanks row 25 with the given attribute (teletype scroll).
void video_scroll_up(std::uint8_t attribute);
