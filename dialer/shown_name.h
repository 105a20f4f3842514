#pragma once
// How an entry is named on the title bar and in the dialing box.
#include <string>
#include <string_view>

// A line's name: its text before the first digit, without the blanks and the marks of the
// number around it; a bracket the name opens and closes ("Vet (work)") stays.
std::string shown_name(std::string_view line);
