/*
 * Holds the texts that the menu and box calls display, each list ending in nullptr so that no
 * length is passed. The order of the entries is part of the program's logic: the menu code
 * receives the number of the chosen entry, counted from 1 after the title, and turns it into a
 * setting or an action. Adding, removing or moving a choice therefore needs the matching change in
 * the code that uses its number.
 */
#pragma once
// The configuration program's fixed texts: the introduction box, the menu bar, every
// pull-down and the two editor boxes (title, lines or choices, prompt).
#include "tui/menus.h"

// Redrawn at the start of each pass of the main loop, which is how a colour, outline or shadow
// just chosen becomes visible in it.
inline constexpr const char* intro_box[] = {
    "< Configuring Telvanto >",
    " ",
    " To access a menu, press the cursor movement keys or the",
    "first letter of a choice or move your mouse. The Enter key",
    "or the left mouse button selects the highlighted item. The ",
    "Esc key or the right mouse button cancels a menu.",
    " Please choose new colors from menus to your liking.",
    "When finished choose Save and quit from Quit menu.",
    "Your new configuration will be saved to a file called",
    "\"TVCONFIG.DAT\". Telvanto will read this configuration",
    "file when it starts up and setup to your choices. ",
    " This is how a message box would look with your new colors.",
    "As you choose please note changes and readability of items ",
    "in the menus, as well as other parts of the screen.",
    "                                                             ",
    "",
    nullptr,
};

// The words begin at columns 3, 10, 18, 26 and 33, the same columns at which the pull-downs are
// opened, so a change in spacing must be repeated there. Their order is that of the BarItem
// values.
inline constexpr const char* bar_items = "  Lines  Colors  Shadow  Modem  Quit  ";

// These numbers are stored as they are, without subtracting 1: "Single line" is outline style 1,
// "Double line" 2 and "No lines" 3.
inline constexpr const char* lines_menu[] = {" Box Outline ", "Single line", "Double line",
                                             "No lines",      " Select ",    nullptr};

// Entry n belongs to kColorItems[n - 1]: "Border lines" is 2 and uses element 1. The two lists
// must be reordered together.
inline constexpr const char* colors_menu[] = {" Colors ",
                                              "Menu background",
                                              "Border lines",
                                              "Title",
                                              "Choices text",
                                              "Prompt",
                                              "Highlighted letter",
                                              "Highlighted text",
                                              "Screen foreground",
                                              "Highlighted background",
                                              "Screen background",
                                              " Up Dn Ltr Enter Esc ",
                                              nullptr};

// A colour's value is its position less 1: "Black" is entry 1 and value 0, "Bright white" entry 16
// and value 15. The empty title must stay, since it holds position 0.
inline constexpr const char* sixteen_colors[] = {"",
                                                 "Black",
                                                 "Blue",
                                                 "Green",
                                                 "Cyan",
                                                 "Red",
                                                 "Magenta",
                                                 "Brown",
                                                 "White",
                                                 "Bright black(gray)",
                                                 "Bright blue",
                                                 "Bright green",
                                                 "Bright cyan",
                                                 "Bright red",
                                                 "Bright magenta",
                                                 "Bright brown (yellow)",
                                                 "Bright white",
                                                 "",
                                                 nullptr};

// The first eight colours under the same numbering, values 0 to 7, offered for the three
// background settings.
inline constexpr const char* eight_colors[] = {"",        "Black", "Blue",  "Green", "Cyan", "Red",
                                               "Magenta", "Brown", "White", "",      nullptr};

// Off is entry 1 and is stored as 0; on is entry 2 and is stored as 1.
inline constexpr const char* shadow_menu[] = {" Menu Shadow Control ", "Shadow off", "Shadow on", "", nullptr};

// The entry numbers are the case labels in choose_modem.
inline constexpr const char* modem_menu[] = {
    "< Modem Settings >",    "Comport", "Baud", "Phone type", "Dial prefix", "Initialization string",
    " Up Dn Ltr Enter Esc ", nullptr};

// Stored less 1, so "Com 1" becomes port 0.
inline constexpr const char* comport_menu[] = {"< Comport Number >",    "Com 1", "Com 2", "Com 3", "Com 4",
                                               " Up Dn Ltr Enter Esc ", nullptr};

// The rates here are only labels; the stored number comes from the same position in kBaudRates.
inline constexpr const char* baud_menu[] = {"< Baud >", "300", "1200", "2400", "4800", "9600", " Up Dn Num Enter Esc ",
                                            nullptr};

// "Pulse" selects the dial command ATDP, "Tone" ATDT.
inline constexpr const char* phone_type_menu[] = {"< Phone type >", "Pulse", "Tone", "< Select >", nullptr};

// Entry 1 writes the file before leaving, entry 2 leaves without writing; Esc returns to the bar.
inline constexpr const char* quit_menu[] = {" Quit? ", "Save changes and quit", "Quit(without saving)", "", nullptr};

// The second blank line is where the editor types: with the box at row 3, it falls on row 5, where
// edit_dial_prefix puts the cursor.
inline constexpr const char* dial_prefix_box[] = {"< Dialing Prefix >", "                  ",   "                  ",
                                                  "Precedes each call", "< Edit Dial Prefix >", nullptr};

// The blank lines are 40 wide, the number of characters the init string buffer holds before its
// zero.
inline constexpr const char* init_string_box[] = {"< Initialization String >",
                                                  "                                        ",
                                                  "                                        ",
                                                  "                                        ",
                                                  "< Edit Dial Prefix ><[ALT_D]=Default >",
                                                  nullptr};
