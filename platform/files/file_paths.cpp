/*
 * Splits paths at their last slash, as text only, and computes a new file's mode.
 */
#include "platform/files/file_paths.h"

#include <sys/stat.h>

std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string file_name_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return path.substr(slash == std::string::npos ? 0 : slash + 1);
}

mode_t new_file_mode() {
  // umask() tells the old mask only by setting another, so it is put back at once; 022 gives 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}
