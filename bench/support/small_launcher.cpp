/*
 * Runs programs through a forked helper process and measures their time and peak memory.
 * launcher_start makes two pipes and the helper; launcher_run then sends argv, environment and
 * folder, in that order, and waits for one LaunchResult. The helper reads them in the same order,
 * so a change on one side needs its match on the other.
 */
#include "bench/support/small_launcher.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string_view>

#include "platform/files/write_all.h"

namespace {

int to_launcher = -1;
int from_launcher = -1;

bool write_bytes(int fd, const void* data, std::size_t size) {
  return write_all(fd, std::string_view(static_cast<const char*>(data), size));
}

bool read_bytes(int fd, void* data, std::size_t size) {
  auto* bytes = static_cast<char*>(data);
  // A pipe may hand over fewer bytes than asked for, so reading goes on until all have come; end
  // of file before that is a failure.
  while (size > 0) {
    const ssize_t n = ::read(fd, bytes, size);
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool write_strings(int fd, const std::vector<std::string>& strings) {
  // Count and sizes travel in the machine's own byte order, which works because both ends are the
  // same program. The list "ab", "" goes out as 2, 2, ab, 0.
  const auto count = static_cast<std::uint32_t>(strings.size());
  if (!write_bytes(fd, &count, sizeof count)) return false;
  for (const std::string& s : strings) {
    const auto size = static_cast<std::uint32_t>(s.size());
    if (!write_bytes(fd, &size, sizeof size) || !write_bytes(fd, s.data(), s.size())) return false;
  }
  return true;
}

bool read_strings(int fd, std::vector<std::string>& strings) {
  std::uint32_t count = 0;
  if (!read_bytes(fd, &count, sizeof count)) return false;
  strings.assign(count, {});
  for (std::string& s : strings) {
    std::uint32_t size = 0;
    if (!read_bytes(fd, &size, sizeof size)) return false;
    s.resize(size);
    if (!read_bytes(fd, s.data(), size)) return false;
  }
  return true;
}

// The pointers lead into the strings, which must outlive them unchanged; execve needs the closing
// null.
std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (std::string& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

LaunchResult run_here(std::vector<std::string> argv, std::vector<std::string> env, const std::string& folder) {
  std::vector<char*> args = pointers(argv);
  std::vector<char*> environment = pointers(env);
  LaunchResult result;
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, STDIN_FILENO);
    ::dup2(null, STDOUT_FILENO);
    ::dup2(null, STDERR_FILENO);
    // execve does not search PATH, and a relative program path is resolved after the chdir, so
    // from `folder`.
    if (::chdir(folder.c_str()) == 0) ::execve(args[0], args.data(), environment.data());
    ::_exit(127);
  }
  if (pid < 0) return result;
  int status = 0;
  rusage usage{};
  // wait4 gives the usage of this one child, so a larger program run earlier does not show in the
  // peak.
  if (::wait4(pid, &status, 0, &usage) != pid) return result;
  result.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  result.peak_kb = static_cast<double>(usage.ru_maxrss);
  result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return result;
}

// The launcher: one request at a time, until the benchmark closes its end.
[[noreturn]] void serve(int requests, int answers) {
  for (;;) {
    std::vector<std::string> argv, env, folder;
    // _exit skips the exit handlers and the unflushed stdio buffers copied from the benchmark at
    // the fork.
    if (!read_strings(requests, argv) || !read_strings(requests, env) || !read_strings(requests, folder) ||
        folder.size() != 1)
      ::_exit(0);
    const LaunchResult result = run_here(std::move(argv), std::move(env), folder.front());
    if (!write_bytes(answers, &result, sizeof result)) ::_exit(0);
  }
}

}  // namespace

void launcher_start() {
  int requests[2], answers[2];
  if (::pipe2(requests, O_CLOEXEC) != 0 || ::pipe2(answers, O_CLOEXEC) != 0) return;
  const pid_t pid = ::fork();
  // The helper must close its own copy of the sending end, or its reads would never see end of
  // file after the benchmark closes its end.
  if (pid == 0) {
    ::close(requests[1]);
    ::close(answers[0]);
    serve(requests[0], answers[1]);
  }
  ::close(requests[0]);
  ::close(answers[1]);
  if (pid < 0) return;
  to_launcher = requests[1];
  from_launcher = answers[0];
}

LaunchResult launcher_run(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                          const std::string& folder) {
  LaunchResult result;
  if (to_launcher < 0) return run_here(argv, env, folder);  // no launcher: the benchmark's memory counts too
  if (!write_strings(to_launcher, argv) || !write_strings(to_launcher, env) || !write_strings(to_launcher, {folder}) ||
      !read_bytes(from_launcher, &result, sizeof result))
    return {};
  return result;
}
