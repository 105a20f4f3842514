#pragma once
// The dialer's title bar: the title, the name of the directory file where it is not
// telvanto.dir here, and at its end a modem answer or a caller.
#include <string_view>

// The title bar with nothing at its end.
void draw_title_bar();
// Writes the text right-aligned in the title bar's free end (columns 60 to 79), in the
// bar's colours; "" draws the title bar as it is without one.
void show_on_title_bar(std::string_view text);
