#pragma once
// A phone number the dialer was started with (a tel: or callto: link clicked in a browser or
// a mail program, or a number typed after the command): the bar goes to the entry that
// holds it; where none does, a menu offers to dial it or to add it. Nothing is dialed
// without Enter.
#include <string_view>

// `number` as the command line gives it: "+49-30-1234567;ext=12".
void open_number_link(std::string_view number);
