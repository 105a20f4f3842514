#pragma once
// Which directory file the programs use: the one the dialer loaded, which its saves go
// back to, and the one the command-line tools and the dialer without an argument take.
#include <string>

inline constexpr const char* kDirectoryFileName = "telvanto.dir";

// telvanto.dir in the current folder when there is one (of any kind), else telvanto.dir in
// the user's data folder (~/.local/share/telvanto), else (no HOME, or a data folder that is
// not the user's own) the current folder's. It need not exist yet.
std::string default_directory_file();
// Why the user's data folder was passed over for the current folder, or "" when it was not.
std::string data_folder_refusal();

// The file the directory was loaded from, or is to be made at when it was new; saves go
// there. Set by load_directory.
const std::string& directory_file_path();
void set_directory_file_path(std::string path);

// What the user is shown for it: "" for telvanto.dir in the current folder, else the path
// with ~ for the home folder.
std::string directory_file_note();
