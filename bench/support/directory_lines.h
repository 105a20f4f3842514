#pragma once
// Directory lines of fictional people and businesses, the way a user types them: a name
// padded to a column, an area code and a 555-01xx number, now and then a note.
#include <string>
#include <vector>

// Line k (0-based); lines 0 to 31199 all differ in their name.
std::string directory_line(int k);
std::vector<std::string> directory_lines(int count);

// The lines, each ended with LF: the content of a directory file.
std::string directory_file_text(const std::vector<std::string>& lines);
