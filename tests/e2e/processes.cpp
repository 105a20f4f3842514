/*
 * Asks the kernel about processes through /proc and a signal probe, so it also works for programs
 * that are not the caller's children. Both waits go through one loop, which asks again every 2 ms
 * until the condition holds or the deadline passes.
 */
#include "tests/e2e/processes.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <sstream>
#include <string>
#include <thread>

namespace {

// Read with plain system calls: a process that ends meanwhile makes the read fail (ESRCH),
// which gives "" here.
std::string proc_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  std::string all;
  char buffer[4096];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) all.append(buffer, static_cast<std::size_t>(n));
  ::close(fd);
  return all;
}

template <typename Done>
bool poll_until(Done done, std::chrono::milliseconds deadline) {
  const auto until = std::chrono::steady_clock::now() + deadline;
  // The condition comes before the clock, so it is tried at least once even with a deadline of
  // zero.
  while (!done()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

}  // namespace

std::vector<pid_t> children_of(pid_t parent) {
  std::istringstream list(
      proc_file("/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) + "/children"));
  std::vector<pid_t> pids;
  for (pid_t pid = 0; list >> pid;) pids.push_back(pid);
  return pids;
}

char state_of(pid_t pid) {
  const std::string all = proc_file("/proc/" + std::to_string(pid) + "/stat");
  // In "12 (a) b) S 1" the last ')' is at index 8 and the letter at 10; an empty text gives '?'.
  const std::size_t paren = all.rfind(')');  // the name in parentheses may hold anything
  return paren == std::string::npos || paren + 2 >= all.size() ? '?' : all[paren + 2];
}

bool wait_state(pid_t pid, char state, std::chrono::milliseconds deadline) {
  return poll_until([&] { return state_of(pid) == state; }, deadline);
}

bool wait_gone(pid_t pid, std::chrono::milliseconds deadline) {
  // Signal 0 delivers nothing; a zombie still has its pid, so it does not count as gone.
  return poll_until([&] { return ::kill(pid, 0) != 0 && errno == ESRCH; }, deadline);
}
