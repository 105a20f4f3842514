#pragma once
// A file named on the command line, or "-" for standard input, read whole: what --import
// and --export read. Folders and other files that are not regular are refused, and so is
// anything larger than any address book or directory (a disk image, /dev/zero).
#include <optional>
#include <string>

// The file's bytes, or nothing with `error` saying why ("NAME: reason").
std::optional<std::string> read_command_input(const char* file, std::string& error);
