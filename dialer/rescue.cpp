/*
 * Writes a changed directory to the first free rescue name beside the directory file and returns
 * the sentence to show the user, or an empty string when there was no change.
 */
#include "dialer/rescue.h"

#include "dialer/directory_screen.h"
#include "directory/directory_copies.h"
#include "directory/directory_file.h"
#include "directory/directory_place.h"
#include "platform/files/file_paths.h"
#include "platform/files/user_places.h"

std::string rescue_unsaved_directory() {
  if (!directory_screen().directory_changed) return {};
  // Beside the directory file; a new directory's folder may not be made yet.
  make_folders(folder_of(directory_file_path()));
  SaveReport report{.ok = false, .reason = {}};
  const unsigned mode = copy_mode();
  for (int number = 1; number <= kMostCopies; ++number) {
    const std::string name = copy_name(kRescueSuffix, number);
    bool taken = false;
    report = write_directory_copy(name, mode, taken);
    if (report.ok) return "The unsaved directory was written to " + name + ".\n";
    // Only a name already taken moves the loop on to the next number; another failure ends it at
    // once with its reason.
    if (!taken) return "The unsaved directory could not be written to " + name + ": " + report.reason + "\n";
  }
  return "The unsaved directory could not be written: " + copy_name(kRescueSuffix, 1) + " to " +
         copy_name(kRescueSuffix, kMostCopies) + " are all taken.\n";
}
