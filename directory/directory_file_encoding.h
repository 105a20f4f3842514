#pragma once
// How the directory file was written (line ends, UTF-8 or CP437, a byte order mark): what
// reading finds out and saving follows.
#include <string>
#include <string_view>

#include "directory/directory.h"

inline constexpr std::string_view kBom = "\xEF\xBB\xBF";

// How the loaded file was written; a save writes it the same way. A new file gets LF.
struct FileFormat {
  bool crlf = false;
  bool utf8 = false;
  bool bom = false;  // a UTF-8 byte order mark at the start: kept, never shown
  // Nothing beyond ASCII: no encoding to keep, so the user's locale decides (UTF-8 where
  // it is, so that every other tool reads the file; else CP437 as on the PC).
  bool ascii = false;
};

// The format of the file loaded last.
FileFormat& directory_format();

// A file that is valid UTF-8 with a byte order mark or a character beyond ASCII is UTF-8;
// one of ASCII only is marked `ascii` (and taken as CP437 here); anything else is CP437
// bytes. Takes the mark off `raw`.
FileFormat detect_format(std::string_view& raw);

// An entry's 80 characters without the blanks at the end.
std::string_view entry_trimmed(const DirectoryLine& line);

// The entry's bytes as a save writes them, without the line end: in CP437, or in UTF-8
// with the characters behind its placeholder cells, so an entry the user did not change is
// written as it was read.
void append_entry_bytes(std::string& out, const DirectoryLine& entry, bool utf8);
