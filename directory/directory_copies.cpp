/*
 * Names, writes and clears up the files kept beside the directory file. Every name is built from
 * the current directory_file_path(), so a change of that path moves the whole series of copies
 * with it.
 */
#include "directory/directory_copies.h"

#include <sys/stat.h>

#include "directory/directory_place.h"
#include "platform/files/file_create_new.h"
#include "platform/files/file_paths.h"
#include "platform/files/temp_file.h"

std::string copy_name(const char* suffix, int number) {
  const std::string first = directory_file_path() + suffix;
  return number == 1 ? first : first + "." + std::to_string(number);
}

unsigned copy_mode() {
  const mode_t usual = new_file_mode();
  struct stat info {};
  if (::stat(directory_file_path().c_str(), &info) != 0) return usual;
  // Keeps a bit only where both have it: a 0600 file with a usual mode of 0644 gives 0600, and a
  // 0666 one gives 0644.
  return info.st_mode & usual;
}

std::string write_copy(const char* suffix, std::string_view bytes, std::string& reason) {
  const auto mode = static_cast<mode_t>(copy_mode());
  for (int number = 1; number <= kMostCopies; ++number) {
    const std::string name = copy_name(suffix, number);
    FileCreateResult made = file_create_new(name, bytes, mode);
    if (made.ok) return name;
    reason = std::move(made.reason);
    // Only a taken name leads to the next number; another failure ends the search with its own
    // reason.
    if (!made.name_taken) return {};
  }
  reason = copy_name(suffix, 1) + " to " + copy_name(suffix, kMostCopies) + " are all taken";
  return {};
}

std::string free_copy_name(const char* suffix) {
  for (int number = 1; number < kMostCopies; ++number) {
    const std::string name = copy_name(suffix, number);
    struct stat info {};
    // lstat looks at a link itself, so one that points nowhere still counts as taken. The last
    // number is returned without this look.
    if (::lstat(name.c_str(), &info) != 0) return name;
  }
  return copy_name(suffix, kMostCopies);
}

void remove_copy_leftovers() {
  const std::string& path = directory_file_path();
  const std::string folder = folder_of(path);
  const std::string name = file_name_of(path);
  const StaleTempName names[] = {{name, false}, {name + kRescueSuffix, true}, {name + kRestSuffix, true}};
  temp_file_remove_stale(folder, names);
}
