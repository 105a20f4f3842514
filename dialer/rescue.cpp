#include "dialer/rescue.h"

#include "directory/directory_file.h"
#include "directory/directory_place.h"
#include "dialer/directory_screen.h"
#include "platform/files/file_paths.h"
#include "platform/files/user_places.h"

namespace {

constexpr int kMostCopies = 999;

// telvanto.dir.save, then telvanto.dir.save.2, .3 and on; other.dir.save for other.dir.
std::string rescue_name(int number) {
  const std::string first = directory_file_path() + kRescueSuffix;
  return number == 1 ? first : first + "." + std::to_string(number);
}

}  // namespace

std::string rescue_unsaved_directory() {
  if (!directory_screen().directory_changed) return {};
  // Beside the directory file; a new directory's folder may not be made yet.
  make_folders(folder_of(directory_file_path()));
  SaveReport report{.ok = false, .reason = {}};
  for (int number = 1; number <= kMostCopies; ++number) {
    const std::string name = rescue_name(number);
    bool taken = false;
    report = write_directory_copy(name, taken);
    if (report.ok) return "The unsaved directory was written to " + name + ".\n";
    if (!taken) return "The unsaved directory could not be written to " + name + ": " + report.reason + "\n";
  }
  return "The unsaved directory could not be written: " + rescue_name(1) + " to " + rescue_name(kMostCopies) +
         " are all taken.\n";
}
