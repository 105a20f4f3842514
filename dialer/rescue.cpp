#include "dialer/rescue.h"

#include "directory/directory_file.h"
#include "dialer/directory_screen.h"

std::string rescue_unsaved_directory() {
  if (!directory_screen().directory_changed) return {};
  const SaveReport report = write_directory_file(kRescueFile, ReplaceMode::new_file);
  if (report.ok) return std::string("The unsaved directory was written to ") + kRescueFile + ".\n";
  return std::string("The unsaved directory could not be written to ") + kRescueFile + ": " + report.reason + "\n";
}
