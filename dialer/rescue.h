#pragma once
// When the program is made to end with unsaved changes (the terminal hung up, SIGTERM, a
// fatal error), the directory goes to telvanto.dir.save beside telvanto.dir (other.dir.save
// beside other.dir), never over it. A copy already there is never replaced either: the next
// takes telvanto.dir.save.2, .3... A copy is never more readable than the directory file.
#include <string>
#include <string_view>

inline constexpr const char* kRescueSuffix = ".save";

// The platform's rescue hook: writes the copy when the directory has unsaved changes and
// returns what to tell the user, naming the file; with nothing unsaved it writes nothing.
std::string rescue_unsaved_directory();

// Writes `bytes` to a new file beside the directory file, as a rescue copy is written:
// <file><suffix>, else <file><suffix>.2, .3 ... Returns its name, or "" with `reason` set.
std::string write_beside_directory(const char* suffix, std::string_view bytes, std::string& reason);
// The name that write_beside_directory would take now.
std::string free_name_beside_directory(const char* suffix);

// Removes the temporary files that saves and rescues of the directory file left when they
// were killed in mid-write (start-up and F9 do, not only the next rescue).
void remove_rescue_leftovers();
