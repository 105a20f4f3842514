#pragma once
// The directory file: one entry per line. Read with either line end and in UTF-8 or CP437;
// written back in the same line-end style and encoding, without trailing blanks.
#include <string>
#include <string_view>

#include "directory/hidden_characters.h"

struct LoadReport {
  std::string path;  // the file that was loaded
  long lines_in_file;
  int entries_loaded;
  bool cut;                     // lines were left out: the list was full (or memory ran out)
  long long_lines;              // lines longer than an entry, each continued in the next entries
  bool memory_ran_out = false;  // the file was cut because memory ran out while loading it
  bool new_file = false;        // there was no directory file: the directory starts empty
  // Why the file was not opened at all, for the user: a link that a save would not follow
  // either, a file far larger than any directory can be. Empty when it was opened.
  std::string refusal = {};
};

// Opens the argument's file, or default_directory_file() when there is none or it cannot be
// opened or read; on success fills directory() and the report, and sets
// directory_file_path() to the file loaded. Memory running out while a file is loaded does
// not make it unreadable: what was loaded is the directory, and the report says so (the
// program never shows another file instead). With no file anywhere the directory starts
// empty (report.new_file), to be saved at the argument's name when one was given and
// nothing is there, else at default_directory_file(). A default file that is there but
// cannot be read writes "Can't open file\n" and "Check to make sure telvanto.dir is
// present.\n" through console_write and returns false (the caller ends the program with
// exit code 1). A file refused (report.refusal), named or default, writes "Can't open file\n"
// and the reason the same way and returns false: no other file is taken instead.
bool load_directory(const char* argument, LoadReport& report);

enum class DirectoryOpen { loaded, missing, unreadable };

// For the command-line tools: loads `path` as load_directory does, without its fallback
// and its messages; a file that memory ran out on is `unreadable`. `missing` when there is no such file: directory() is
// then empty, and a save writes a new file with LF line ends in UTF-8.
DirectoryOpen open_directory_file(const char* path, LoadReport& report);

// The bytes of a copy of the directory file (a rescue copy) at `path`: a regular file, not
// a link, of no more bytes than a directory file is ever read of. Nothing else changes: the
// directory file as read stays what a save compares with. False when it cannot be read.
bool read_directory_copy(const std::string& path, std::string& bytes);

// The same for bytes already read (standard input); `name` is what the report calls them.
DirectoryOpen load_directory_bytes(std::string_view bytes, const char* name, LoadReport& report);

struct SaveReport {
  bool ok;
  std::string reason;  // for the user, e.g. "telvanto.dir is read-only", or the system's error text
};

// Writes directory() to `path`: trimmed entries, each with a line end, through
// file_replace (the old file stays whole until the new one is complete, a link stays a link).
SaveReport write_directory_file(const char* path);

// Writes the same bytes to a new file at `path` with the permission bits `mode`, never over
// anything that has the name: then it fails with `name_taken` set.
SaveReport write_directory_copy(const std::string& path, unsigned mode, bool& name_taken);

// The encoding the directory file was read in (and is written in): true for UTF-8, false
// for CP437 bytes. Other files written for the user, such as the call log, follow it.
bool directory_file_is_utf8();

// Appends an entry's bytes as a save writes them into the file, without trailing blanks
// and the line end: CP437 bytes, or in a UTF-8 file the UTF-8 of what it shows, with the
// characters behind its placeholder cells.
void append_entry_as_saved(std::string& out, const DirectoryLine& line);
