#pragma once
// Writing a whole buffer to a file descriptor.
#include <string_view>

// Writes every byte of `data`, going on after a short write or an interrupted one; false at
// the first error (errno says which), and for a descriptor that takes nothing.
bool write_all(int fd, std::string_view data);
