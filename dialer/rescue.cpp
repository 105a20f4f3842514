#include "dialer/rescue.h"

#include "directory/directory_file.h"
#include "directory/directory_place.h"
#include "dialer/directory_screen.h"
#include "platform/user_places.h"

std::string rescue_unsaved_directory() {
  if (!directory_screen().directory_changed) return {};
  // Beside the directory file: "telvanto.dir.save" for telvanto.dir, "other.dir.save" for other.dir.
  const std::string rescue = directory_file_path() + kRescueSuffix;
  make_folders(folder_of(rescue));  // a new directory's folder, not saved to yet
  const SaveReport report = write_directory_file(rescue.c_str());
  if (report.ok) return "The unsaved directory was written to " + rescue + ".\n";
  return "The unsaved directory could not be written to " + rescue + ": " + report.reason + "\n";
}
