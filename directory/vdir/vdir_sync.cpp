#include "directory/vdir/vdir_sync.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <fstream>

#include "platform/files/user_places.h"
#include "platform/host/input_watch.h"

extern char** environ;

namespace {

constexpr std::size_t kMostErrorBytes = 16384;  // of its standard error, kept to find the first error line

pid_t child = -1;
int error_fd = -1;
std::string error_text;
std::string again;  // a command asked for while one ran
std::optional<VdirSyncEnd> ended;

char lower_ascii(char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch; }

std::string first_error_line(const std::string& text) {
  std::string first;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t end = std::min(text.find('\n', pos), text.size());
    const std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    if (first.empty()) first = line;
    std::string lower = line;
    for (char& ch : lower) ch = lower_ascii(ch);
    if (lower.find("error") != std::string::npos) return line;
  }
  return first;
}

int wait_for_child() {
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void take_errors(int fd) {
  std::array<char, 4096> buffer;
  for (;;) {
    const ssize_t n = read(fd, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return;  // nothing more for now
    if (n > 0) {
      if (error_text.size() < kMostErrorBytes) error_text.append(buffer.data(), static_cast<std::size_t>(n));
      continue;
    }
    // The command closed its standard error: it has ended.
    input_watch_remove(error_fd);
    close(error_fd);
    error_fd = -1;
    const int status = wait_for_child();
    child = -1;
    if (!again.empty()) {
      const std::string command = std::move(again);
      again.clear();
      if (vdir_sync_start(command)) return;
    }
    ended = VdirSyncEnd{status, first_error_line(error_text)};
    return;
  }
}

}  // namespace

std::string vdir_sync_command() {
  if (const char* setting = std::getenv("TELVANTO_SYNC"); setting != nullptr) return setting;
  const std::string folder = user_config_folder();
  if (folder.empty()) return {};
  std::ifstream file(folder + "/sync");
  std::string line;
  std::getline(file, line);
  return line;
}

bool vdir_sync_start(const std::string& command) {
  if (command.empty()) return false;
  if (child > 0) {
    again = command;
    return true;
  }
  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 2);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  char shell[] = "/bin/sh";
  char dash_c[] = "-c";
  std::string text = command;
  char* argv[] = {shell, dash_c, text.data(), nullptr};
  const int failed = posix_spawn(&child, shell, &actions, &attributes, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  close(pipe_fds[1]);
  if (failed != 0) {
    child = -1;
    close(pipe_fds[0]);
    return false;
  }
  fcntl(pipe_fds[0], F_SETFL, fcntl(pipe_fds[0], F_GETFL) | O_NONBLOCK);
  error_fd = pipe_fds[0];
  error_text.clear();
  ended.reset();
  if (!input_watch_add(error_fd, take_errors)) {
    // No room in the wait: the command runs, and its end is looked for at once, blocking.
    fcntl(error_fd, F_SETFL, fcntl(error_fd, F_GETFL) & ~O_NONBLOCK);
    take_errors(error_fd);
  }
  return true;
}

std::optional<VdirSyncEnd> vdir_sync_ended() {
  std::optional<VdirSyncEnd> end = std::move(ended);
  ended.reset();
  return end;
}

std::string vdir_sync_text(const VdirSyncEnd& end) {
  if (end.status == 0) return "synced";
  return "sync " + std::to_string(end.status) + (end.first_error.empty() ? "" : ": " + end.first_error);
}
