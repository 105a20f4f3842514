#include "platform/files/user_places.h"
#include "platform/files/file_paths.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

namespace {

constexpr const char* kProgramFolder = "/telvanto";

// A base folder from the variable when it holds an absolute path (a relative one is to be
// ignored), else HOME with the usual place under it.
std::string base_folder(const char* variable, std::string_view under_home) {
  const char* value = std::getenv(variable);
  if (value != nullptr && value[0] == '/') return value;
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] == '\0') return {};
  std::string folder = home;
  if (folder.back() != '/') folder += '/';
  folder += under_home;
  return folder;
}

std::string program_folder(const char* variable, std::string_view under_home) {
  std::string folder = base_folder(variable, under_home);
  if (folder.empty()) return folder;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder + kProgramFolder;
}

}  // namespace

std::string user_data_folder() { return program_folder("XDG_DATA_HOME", ".local/share"); }

std::string user_config_folder() { return program_folder("XDG_CONFIG_HOME", ".config"); }

bool make_folders(const std::string& folder) {
  struct stat info {};
  if (::stat(folder.c_str(), &info) == 0) return S_ISDIR(info.st_mode);
  const std::string parent = folder_of(folder);
  if (parent != folder && parent != "." && !make_folders(parent)) return false;
  return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

std::string shown_path(const std::string& path) {
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] == '\0' || std::string_view(home) == "/") return path;
  std::string prefix = home;
  if (prefix.back() != '/') prefix += '/';
  return path.starts_with(prefix) ? "~/" + path.substr(prefix.size()) : path;
}

bool path_exists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}
