#include "platform/pc/child.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

#include "platform/pc/mouse_driver.h"
#include "platform/pc/video.h"
#include "platform/signals/signals.h"

extern char** environ;

namespace {

bool is_program(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::string in_folder(std::string_view folder, std::string_view name) {
  std::string path(folder.empty() ? "." : folder);
  if (path.back() != '/') path += '/';
  path += name;
  return path;
}

std::string running_program_folder() {
  char path[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return {};
  const std::string_view full(path, static_cast<std::size_t>(length));
  const std::size_t slash = full.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(full.substr(0, slash + 1));
}

// Beside the running program first, then PATH. The current directory only where PATH names
// it (an empty entry or "."): a program planted in a shared folder must not run unasked.
std::vector<std::string> search_folders() {
  std::vector<std::string> folders;
  const std::string beside = running_program_folder();
  if (!beside.empty()) folders.push_back(beside);
  const char* path = std::getenv("PATH");
  std::string_view rest = path != nullptr ? path : "";
  while (path != nullptr) {
    const std::size_t colon = rest.find(':');
    folders.emplace_back(rest.substr(0, colon));  // an empty entry is the current directory
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  return folders;
}

int wait_for(pid_t child) {
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return 0;  // it ran, but its status is lost
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : 0;
}

}  // namespace

std::string child_find(std::string_view name) {
  if (name.empty()) return {};
  if (name.find('/') != std::string_view::npos)
    return is_program(std::string(name)) ? std::string(name) : std::string();
  for (const std::string& folder : search_folders()) {
    std::string candidate = in_folder(folder, name);
    if (is_program(candidate)) return candidate;
  }
  return {};
}

int child_run(std::string_view name) {
  const std::string path = child_find(name);
  if (path.empty()) return -1;
  std::string argument0(name);
  char* argv[] = {argument0.data(), nullptr};
  // The child gets the terminal as the program found it at start-up, with the keys typed
  // ahead; afterwards the program takes it again and paints the screen whole.
  video_lend_terminal();
  pid_t child = 0;
  const int spawned = ::posix_spawn(&child, path.c_str(), nullptr, nullptr, argv, environ);
  if (spawned == 0) signals_lend_to(child);
  const int code = spawned == 0 ? wait_for(child) : -1;
  signals_lend_to(0);
  video_take_terminal_back();
  mouse_driver_reset_state();  // buttons were pressed and released in the child
  return code;
}
