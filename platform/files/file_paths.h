#pragma once
// The pieces of a file's path, and the mode a new file gets.
#include <sys/types.h>

#include <string>

// The folder a path names its file in: "." for a bare name, "/" for a file at the root.
std::string folder_of(const std::string& path);
// The last part of the path.
std::string file_name_of(const std::string& path);
// 0666 less the process's umask.
mode_t new_file_mode();
