/*
 * Holds lists of strings for the box and menu functions, each ended by nullptr. The first string
 * is the title, the last the prompt.
 */
#pragma once
// The dialer's fixed message boxes and menus: title, lines or choices, prompt.
#include "tui/menus.h"

inline constexpr const char* exit_menu[] = {"< Exit to DOS >", "Outta here!", "Oops wrong button", "< Telvanto 1.0 >",
                                            nullptr};
// A menu's pick is counted from 1 after the title: "Save to disk" is 1, "Forget it" 2. Reordering
// the choices changes what a pick means.
inline constexpr const char* changed_menu[] = {"< Directory Has Changed >", "Save to disk", "Forget it",
                                               "< Choose One >", nullptr};
inline constexpr const char* delete_menu[] = {"Delete This Entry?", "Yes please delete", "No do not delete",
                                              "Choose One", nullptr};
inline constexpr const char* spawn_error_box[] = {
    "< ERROR DETECTED >", " ", "       Cannot spawn program       ", " ", "<Press any key...>", nullptr};
inline constexpr const char* saving_box[] = {"< Confirmed >",    " ",    " Saving Changes To File... ", " ",
                                             "< Telvanto 1.0 >", nullptr};
