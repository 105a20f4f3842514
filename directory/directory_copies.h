#pragma once
// Files kept beside the directory file: the rescue copies of unsaved changes
// (telvanto.dir.save, .save.2 ...) and the entries a merge could not fit (telvanto.dir.rest
// ...). Each is a new file, never written over one that is there, and never more readable
// than the directory file.
#include <string>
#include <string_view>

inline constexpr const char* kRescueSuffix = ".save";
inline constexpr const char* kRestSuffix = ".rest";
inline constexpr int kMostCopies = 999;

// <file><suffix> for number 1, else <file><suffix>.<number>, for the directory file loaded.
std::string copy_name(const char* suffix, int number);

// The directory file's permission bits within what the umask allows (a 0600 directory's
// copies are 0600 too); the umask's alone for a directory not saved yet.
unsigned copy_mode();

// Writes `bytes` to the first free name of copy_name(suffix, 1...). Returns that name, or ""
// with `reason` set.
std::string write_copy(const char* suffix, std::string_view bytes, std::string& reason);

// The name that write_copy would take now.
std::string free_copy_name(const char* suffix);

// Removes the temporary files that saves and rescue copies of the directory file left when
// their process was killed in mid-write.
void remove_copy_leftovers();
