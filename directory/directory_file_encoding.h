#pragma once
// How the directory file was written (line ends, UTF-8 or CP437, a byte order mark), and
// the bytes a UTF-8 file held for its entries: what reading finds out and saving follows.
#include <string>
#include <string_view>

#include "directory/directory.h"

inline constexpr std::string_view kBom = "\xEF\xBB\xBF";

// How the loaded file was written; a save writes it the same way. A new file gets LF.
struct FileFormat {
  bool crlf = false;
  bool utf8 = false;
  bool bom = false;  // a UTF-8 byte order mark at the start: kept, never shown
};

// The format of the file loaded last.
FileFormat& directory_format();

// A file that is valid UTF-8 with a byte order mark or a character beyond ASCII is UTF-8;
// anything else is CP437 bytes. Takes the mark off `raw`.
FileFormat detect_format(std::string_view& raw);

// Drops the bytes kept for the entries of the file loaded before.
void forget_originals();

// An entry's 80 characters without the blanks at the end.
std::string_view entry_trimmed(const DirectoryLine& line);

// The entry's bytes as a save writes them, without the line end: in CP437, or in UTF-8
// where an entry the user did not change is written as it was read and a changed one as
// what it shows.
void append_entry_bytes(std::string& out, const DirectoryLine& entry, bool utf8);
