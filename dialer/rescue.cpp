#include "dialer/rescue.h"

#include <sys/stat.h>

#include "directory/directory_file.h"
#include "directory/directory_place.h"
#include "dialer/directory_screen.h"
#include "platform/file_create_new.h"
#include "platform/file_paths.h"
#include "platform/temp_file.h"
#include "platform/user_places.h"

namespace {

constexpr int kMostCopies = 999;

// telvanto.dir.save, then telvanto.dir.save.2, .3 and on; other.dir.save for other.dir.
std::string numbered_name(const char* suffix, int number) {
  const std::string first = directory_file_path() + suffix;
  return number == 1 ? first : first + "." + std::to_string(number);
}

std::string rescue_name(int number) { return numbered_name(kRescueSuffix, number); }

// The directory file's permission bits, within what the umask allows: a 0600 directory's
// copy is 0600 too. A directory not saved yet has only the umask to go by.
mode_t copy_mode() {
  const mode_t usual = new_file_mode();
  struct stat info {};
  if (::stat(directory_file_path().c_str(), &info) != 0) return usual;
  return info.st_mode & usual;
}

}  // namespace

std::string write_beside_directory(const char* suffix, std::string_view bytes, std::string& reason) {
  const mode_t mode = copy_mode();
  for (int number = 1; number <= kMostCopies; ++number) {
    const std::string name = numbered_name(suffix, number);
    FileCreateResult made = file_create_new(name, bytes, mode);
    if (made.ok) return name;
    reason = std::move(made.reason);
    if (!made.name_taken) return {};
  }
  reason = numbered_name(suffix, 1) + " to " + numbered_name(suffix, kMostCopies) + " are all taken";
  return {};
}

std::string free_name_beside_directory(const char* suffix) {
  for (int number = 1; number < kMostCopies; ++number) {
    const std::string name = numbered_name(suffix, number);
    struct stat info {};
    if (::lstat(name.c_str(), &info) != 0) return name;
  }
  return numbered_name(suffix, kMostCopies);
}

void remove_rescue_leftovers() {
  const std::string& path = directory_file_path();
  const std::string folder = folder_of(path);
  temp_file_remove_stale(folder, file_name_of(path));
  temp_file_remove_stale_numbered(folder, file_name_of(path) + kRescueSuffix);
}

std::string rescue_unsaved_directory() {
  if (!directory_screen().directory_changed) return {};
  // Beside the directory file; a new directory's folder may not be made yet.
  make_folders(folder_of(directory_file_path()));
  SaveReport report{.ok = false, .reason = {}};
  const mode_t mode = copy_mode();
  for (int number = 1; number <= kMostCopies; ++number) {
    const std::string name = rescue_name(number);
    bool taken = false;
    report = write_directory_copy(name, mode, taken);
    if (report.ok) return "The unsaved directory was written to " + name + ".\n";
    if (!taken) return "The unsaved directory could not be written to " + name + ": " + report.reason + "\n";
  }
  return "The unsaved directory could not be written: " + rescue_name(1) + " to " + rescue_name(kMostCopies) +
         " are all taken.\n";
}
