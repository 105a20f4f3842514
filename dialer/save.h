#pragma once
// F9 and the save at exit: writes telvanto.dir under the saving box.

// Returns whether the directory is on disk; when not, the user has been told why.
bool save_directory();
