/*
 * Derives the user's data and settings folders from the environment, makes missing folders, and
 * checks who controls a folder and those above it. An empty string means no base was found from
 * the folder functions, but approval from the refusal functions. The ownership check works on
 * resolved paths, so it judges the real folders and not the links leading to them.
 */
#include "platform/files/user_places.h"
#include "platform/files/file_paths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string_view>

#include "platform/files/file_paths.h"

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
  // With the trailing slashes gone, a base of /data// gives /data/telvanto.
  return folder + kProgramFolder;
}

std::string real_path(const std::string& path) {
  std::array<char, PATH_MAX> resolved;
  return ::realpath(path.c_str(), resolved.data()) != nullptr ? std::string(resolved.data()) : std::string();
}

// The deepest of the folder and those above it that exists, with its links resolved.
std::string deepest_existing(std::string folder) {
  for (;;) {
    std::string real = real_path(folder);
    if (!real.empty()) return real;
    const std::string parent = folder_of(folder);
    // A folder that is its own parent has nothing above it; without this stop the loop would never
    // end.
    if (parent == folder) return {};
    folder = parent;
  }
}

std::string user_name(uid_t uid) {
  const passwd* user = ::getpwuid(uid);
  return user != nullptr ? std::string(user->pw_name) : "user " + std::to_string(uid);
}

// What is wrong with one folder, or "".
std::string folder_refusal(const std::string& folder) {
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0) return shown_path(folder) + " cannot be looked at";
  if (info.st_uid != ::geteuid() && info.st_uid != 0)
    return shown_path(folder) + " belongs to " + user_name(info.st_uid);
  // Mode 0755 passes, while 0775 and 0777 are refused; a sticky bit changes nothing here.
  if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) return "others may write to " + shown_path(folder);
  return {};
}

}  // namespace

std::string user_folder_refusal(const std::string& folder) {
  const char* home_variable = std::getenv("HOME");
  // HOME is resolved because the climbing path is too; a home reached through a link would
  // otherwise never match, and the climb would go on to the root. Without HOME the empty string
  // matches no path.
  const std::string home = home_variable != nullptr && home_variable[0] != '\0' ? real_path(home_variable) : "";
  std::string path = deepest_existing(folder);
  if (path.empty()) return shown_path(folder) + " cannot be looked at";
  for (;;) {
    if (std::string refusal = folder_refusal(path); !refusal.empty()) return refusal;
    // Tested after the check, so the home folder itself is judged but nothing above it.
    if (path == home || path == "/") return {};
    path = folder_of(path);
  }
}

std::string user_data_folder() { return program_folder("XDG_DATA_HOME", ".local/share"); }

std::string user_config_folder() { return program_folder("XDG_CONFIG_HOME", ".config"); }

bool make_folders(const std::string& folder) {
  struct stat info {};
  if (::stat(folder.c_str(), &info) == 0) return S_ISDIR(info.st_mode);
  const std::string parent = folder_of(folder);
  // mkdir makes one level only, so the parents come first, from the top down.
  if (parent != folder && parent != "." && !make_folders(parent)) return false;
  // EEXIST covers another process making the folder after the stat above.
  return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

std::string shown_path(const std::string& path) {
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] == '\0' || std::string_view(home) == "/") return path;
  std::string prefix = home;
  // The closing slash keeps a home of /home/ann from matching /home/anna/x.
  if (prefix.back() != '/') prefix += '/';
  return path.starts_with(prefix) ? "~/" + path.substr(prefix.size()) : path;
}

bool path_exists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}
