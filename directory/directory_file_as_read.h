#pragma once
// Loading a directory file whose bytes are exactly what a save writes of its entries, as
// most files are once saved here. Such a file is read in small pieces, in one pass, and no
// copy of it is kept: its entries, marked as read, stand for its bytes (directory_disk.h).
// A full directory then loads without taking a megabyte of fresh pages for the copy.
#include <sys/stat.h>

#include "directory/directory_file.h"

// Loads the open regular file `fd` (`info` from its fstat) as such a file. False, with the
// directory in any state, when it is not one (a line longer than an entry, blanks at a line's
// end, mixed line ends, no line end at the end, more lines than entries...) or it changed
// while it was read: then the caller reads it as any other file.
bool load_file_as_read(int fd, const struct stat& info, const char* path, LoadReport& report);
