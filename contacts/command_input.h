#pragma once
// A file named on the command line, or "-" for standard input: what --import and --export
// read. A regular file is read where it lies (mapped), standard input is read whole.
// Folders and other files that are not regular are refused, and so is anything larger than
// any address book or directory (a disk image, /dev/zero).
#include <string>
#include <string_view>

#include "platform/files/file_mapping.h"

struct CommandInput {
  FileMapping mapping;
  std::string bytes;  // standard input's
  bool mapped = false;

  std::string_view text() const { return mapped ? mapping.text() : std::string_view(bytes); }
};

// Opens the input; false with `error` saying why ("NAME: reason").
bool open_command_input(const char* file, CommandInput& input, std::string& error);

// Tells the input that its reader is done with the text before `offset`, so that the pages
// of a mapped file can be given back.
void command_input_done_before(CommandInput& input, std::size_t offset);

// Whether a mapped file was cut short while it was read (another program rewrote it): what
// was read is not the file.
bool command_input_changed(const CommandInput& input);
