#include "dialer/rescue.h"

#include "directory/directory_file.h"
#include "dialer/directory_screen.h"

namespace {

constexpr int kMostCopies = 999;

// telvanto.dir.save, then telvanto.dir.save.2, .3 and on.
std::string rescue_name(int number) {
  return number == 1 ? std::string(kRescueFile) : std::string(kRescueFile) + "." + std::to_string(number);
}

}  // namespace

std::string rescue_unsaved_directory() {
  if (!directory_screen().directory_changed) return {};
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
