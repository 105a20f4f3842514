#pragma once
// When the program is made to end with unsaved changes (the terminal hung up, SIGTERM, a
// fatal error), the directory goes to telvanto.dir.save beside telvanto.dir (other.dir.save
// beside other.dir), never over it. A copy already there is never replaced either: the next
// takes telvanto.dir.save.2, .3... (directory/directory_copies.h).
#include <string>

// The platform's rescue hook: writes the copy when the directory has unsaved changes and
// returns what to tell the user, naming the file; with nothing unsaved it writes nothing.
std::string rescue_unsaved_directory();
