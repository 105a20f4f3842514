#include "tests/e2e/print_server.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace {

constexpr const char* kQueue = "capture";

// Appends the job (a file argument, or standard input) to the file its device URI names.
// Without arguments it is asked which devices it serves: none to list.
constexpr const char* kCaptureBackend =
    "#!/bin/sh\n"
    "[ $# -eq 0 ] && exit 0\n"
    "out=\"${DEVICE_URI#capture:}\"\n"
    "if [ -n \"$6\" ]; then cat \"$6\" >> \"$out\"; else cat >> \"$out\"; fi\n";

// Looks in fixed folders instead of PATH, which often lacks the sbin ones. The first executable
// match wins; an empty path means the tool was not found.
std::filesystem::path find_tool(const char* name) {
  for (const char* folder : {"/usr/sbin", "/usr/bin", "/sbin", "/bin", "/usr/local/sbin"}) {
    std::filesystem::path path = std::filesystem::path(folder) / name;
    if (::access(path.c_str(), X_OK) == 0) return path;
  }
  return {};
}

// Where the CUPS helper programs live: cups-config knows, else the Debian place.
std::filesystem::path cups_server_bin() {
  // Without cups-config the shell prints nothing to the pipe, fgets gives null, and the default
  // below is used.
  if (FILE* pipe = ::popen("cups-config --serverbin 2>/dev/null", "r")) {
    char line[512] = {};
    const bool got = std::fgets(line, sizeof line, pipe) != nullptr;
    ::pclose(pipe);
    std::string text = got ? line : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    if (!text.empty()) return text;
  }
  return "/usr/lib/cups";
}

// The parent gets the child's pid, or -1 when fork fails, and has to wait for it. execv searches
// no PATH, so argv[0] must be a full path; a program that cannot be run ends with status 127.
pid_t spawn(const std::vector<std::string>& argv, const std::filesystem::path& log) {
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  std::FILE* out = std::fopen(log.c_str(), "a");
  if (out != nullptr) {
    ::dup2(::fileno(out), STDOUT_FILENO);
    ::dup2(::fileno(out), STDERR_FILENO);
  }
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  ::execv(args[0], args.data());
  ::_exit(127);
}

}  // namespace

PrintServer::PrintServer(std::string extra_configuration) : extra_configuration_(std::move(extra_configuration)) {
  const std::filesystem::path cupsd = find_tool("cupsd"), lpadmin = find_tool("lpadmin");
  if (::geteuid() != 0) {
    unavailable_ = "a private cupsd needs root here (it runs its backend as root and switches to lp)";
    return;
  }
  if (cupsd.empty() || lpadmin.empty() || find_tool("cupsdisable").empty()) {
    unavailable_ = "cupsd and the CUPS client tools are not installed (packages cups, cups-client)";
    return;
  }
  if (!write_configuration()) {
    unavailable_ = "could not lay out the scheduler's folder";
    return;
  }
  // -f keeps cupsd in the foreground, so pid_ stays the scheduler's own and can be waited for and
  // signalled.
  pid_ = spawn({cupsd.string(), "-f", "-c", (folder_ / "etc" / "cupsd.conf").string(), "-s",
                (folder_ / "etc" / "cups-files.conf").string()},
               folder_ / "log" / "cupsd.out");
  if (!wait_until_running()) {
    unavailable_ = "cupsd did not start; see " + (folder_ / "log").string();
    return;
  }
  // The scheme of the device URI picks the backend program of the same name, and the rest is the
  // file it appends to. -E makes the queue take and print jobs; the second call makes it the
  // default one.
  if (run({lpadmin.string(), "-p", kQueue, "-E", "-v", "capture:" + (folder_ / "captured").string()}) != 0 ||
      run({lpadmin.string(), "-d", kQueue}) != 0)
    unavailable_ = "lpadmin could not make the raw queue";
}

PrintServer::~PrintServer() {
  // Covers both a scheduler that was never started and one that wait_until_running() has already
  // reaped.
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  int status = 0;
  ::waitpid(pid_, &status, 0);
}

bool PrintServer::write_configuration() {
  namespace fs = std::filesystem;
  std::error_code error;
  // Root's temporary folders are private; the scheduler's children run as lp.
  fs::permissions(folder_.path(),
                  fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                      fs::perms::others_exec,
                  error);
  for (const char* sub : {"etc", "bin/backend", "bin/daemon", "bin/filter", "spool", "tmp", "cache", "state", "log"})
    fs::create_directories(folder_ / sub, error);
  fs::create_symlink(cups_server_bin() / "daemon" / "cups-exec", folder_ / "bin" / "daemon" / "cups-exec", error);
  if (error) return false;
  const fs::path backend = folder_ / "bin" / "backend" / "capture";
  write_file(backend, kCaptureBackend);
  // Only the owner may run it: the scheduler then runs it as root, which may write the file.
  ::chmod(backend.c_str(), 0700);
  const std::string root = folder_.path().string();
  write_file(folder_ / "etc" / "cupsd.conf",
             "Listen " + socket() +
                 "\n"
                 "LogLevel info\nBrowsing No\nWebInterface No\nDefaultAuthType None\n"
                 "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                 "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n" +
                 extra_configuration_);
  write_file(folder_ / "etc" / "cups-files.conf",
             "User lp\nGroup lp\nSystemGroup root\n"
             "ServerBin " +
                 root + "/bin\nRequestRoot " + root + "/spool\nTempDir " + root +
                 "/tmp\n"
                 "CacheDir " +
                 root + "/cache\nStateDir " + root +
                 "/state\n"
                 "ErrorLog " +
                 root + "/log/error_log\nAccessLog " + root +
                 "/log/access_log\n"
                 "PageLog " +
                 root + "/log/page_log\n");
  return true;
}

bool PrintServer::wait_until_running() {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  const std::filesystem::path lpstat = find_tool("lpstat");
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    // With WNOHANG the pid comes back only once cupsd has exited. It is reaped then, and the
    // number may be reused, so pid_ is cleared before the destructor could signal it.
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return false;
    }
    if (std::filesystem::exists(socket()) && run({lpstat.string(), "-r"}) == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// The variable is set in the test process itself, so children started later inherit it as well.
// The result is the tool's exit status, or -1 when it could not be started or waited for, or was
// ended by a signal.
int PrintServer::run(const std::vector<std::string>& argv) const {
  ::setenv("CUPS_SERVER", socket().c_str(), 1);
  const pid_t pid = spawn(argv, folder_ / "log" / "tools.out");
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The backend creates the file with the first job; until then the result is empty.
std::string PrintServer::captured() const {
  const std::filesystem::path file = folder_ / "captured";
  return std::filesystem::exists(file) ? read_file(file) : std::string();
}

// Returns whatever has arrived at the deadline, which may be less than count, and may also return
// more, so the caller still has to compare the bytes.
std::string PrintServer::wait_for_bytes(std::size_t count, std::chrono::milliseconds deadline) {
  const auto until = std::chrono::steady_clock::now() + deadline;
  std::string bytes = captured();
  while (bytes.size() < count && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    bytes = captured();
  }
  return bytes;
}

// A disabled queue still takes jobs and holds them until start_queue(), while reject_jobs() makes
// it turn new ones away.
bool PrintServer::stop_queue() { return run({find_tool("cupsdisable").string(), kQueue}) == 0; }
bool PrintServer::start_queue() { return run({find_tool("cupsenable").string(), kQueue}) == 0; }
bool PrintServer::reject_jobs() { return run({find_tool("cupsreject").string(), kQueue}) == 0; }
