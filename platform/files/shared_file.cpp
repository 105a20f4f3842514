#include "platform/files/shared_file.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/files/link_rule.h"

namespace {

constexpr off_t kOpenByte = 0;
constexpr off_t kTurnByte = 1;
constexpr auto kTurnPause = std::chrono::milliseconds(10);
constexpr int kTurnTries = kTurnWaitSeconds * 1000 / 10;  // kTurnPause apart

// One descriptor for the lock file: closing any descriptor of a file drops every record
// lock the process holds on it, so the same one serves every lock and query.
int lock_fd = -1;
std::string lock_path;
bool joined = false;

std::string real_path(const std::string& path) {
  std::array<char, PATH_MAX> resolved;
  return ::realpath(path.c_str(), resolved.data()) != nullptr ? std::string(resolved.data()) : std::string();
}

// Beside the file a link leads to (one that a save would follow); for a file not made yet,
// beside where it will be.
std::string lock_file_for(const std::string& path) {
  const ResolvedPath resolved = resolve_links_as_kernel_would(path);
  std::string file = real_path(resolved.refusal.empty() ? resolved.path : path);
  if (file.empty()) {
    const std::size_t slash = path.rfind('/');
    const std::string folder = real_path(slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash));
    file = (folder == "/" ? "" : folder) + "/" + path.substr(slash == std::string::npos ? 0 : slash + 1);
  }
  const std::size_t slash = file.rfind('/');
  return file.substr(0, slash + 1) + "." + file.substr(slash + 1) + ".lock";
}

void close_lock_file() {
  if (lock_fd >= 0) ::close(lock_fd);
  lock_fd = -1;
  lock_path.clear();
  joined = false;
}

bool same_file(int fd, const std::string& path) {
  struct stat open_one {
  }, named{};
  return ::fstat(fd, &open_one) == 0 && ::stat(path.c_str(), &named) == 0 && open_one.st_dev == named.st_dev &&
         open_one.st_ino == named.st_ino;
}

// The process whose lock on the byte keeps this one from locking it, or 0.
pid_t lock_holder(off_t byte) {
  struct flock probe {};
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
  probe.l_start = byte;
  probe.l_len = 1;
  if (::fcntl(lock_fd, F_GETLK, &probe) != 0 || probe.l_type == F_UNLCK) return 0;
  return probe.l_pid;
}

bool set_lock(short type, off_t byte) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = byte;
  lock.l_len = 1;
  return ::fcntl(lock_fd, F_SETLK, &lock) == 0;
}

// Opens (or makes) the lock file for the path, once. `create`: make it when missing.
bool open_lock_file(const std::string& path, bool create) {
  const std::string wanted = lock_file_for(path);
  if (lock_fd >= 0 && wanted == lock_path && same_file(lock_fd, lock_path)) return true;
  const bool was_joined = joined && wanted == lock_path;  // someone removed it by hand
  close_lock_file();
  // Links at the lock file's name are followed as a save follows them: never another user's
  // in a shared sticky folder, never one to nothing (a planted link would have the file it
  // leads to opened and locked, or made where it points). The chain is resolved, so the open
  // follows none.
  const ResolvedPath resolved = resolve_links_as_kernel_would(wanted);
  if (!resolved.refusal.empty()) return false;
  // One that is there is opened without O_CREAT, which fs.protected_regular refuses for
  // another user's file in a shared sticky folder.
  constexpr int kFlags = O_NOCTTY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW;
  const char* file = resolved.path.c_str();
  lock_fd = ::open(file, O_RDWR | kFlags);
  if (lock_fd < 0 && errno == ENOENT && create) lock_fd = ::open(file, O_RDWR | kFlags | O_CREAT | O_EXCL, 0666);
  if (lock_fd < 0 && errno == EEXIST) lock_fd = ::open(file, O_RDWR | kFlags);  // made just now by another
  if (lock_fd < 0) lock_fd = ::open(file, O_RDONLY | kFlags);
  if (lock_fd < 0) return false;
  struct stat info {};
  if (::fstat(lock_fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close_lock_file();
    return false;
  }
  lock_path = wanted;
  if (was_joined) joined = set_lock(F_RDLCK, kOpenByte);
  return true;
}

}  // namespace

void shared_file_join(const std::string& path) {
  // The lock is taken, then the name checked: a lock file that its last user removed in
  // between is left for a new one.
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (!open_lock_file(path, true)) return;
    if (!set_lock(F_RDLCK, kOpenByte)) return;
    if (same_file(lock_fd, lock_path)) {
      joined = true;
      return;
    }
    close_lock_file();
  }
}

void shared_file_leave() {
  if (lock_fd < 0) return;
  // Nobody else has the file open or is writing it: the lock file goes.
  struct flock everything {};
  everything.l_type = F_WRLCK;
  everything.l_whence = SEEK_SET;
  everything.l_start = kOpenByte;
  everything.l_len = 2;
  if (::fcntl(lock_fd, F_SETLK, &everything) == 0 && same_file(lock_fd, lock_path)) ::unlink(lock_path.c_str());
  close_lock_file();
}

pid_t shared_file_other_user(const std::string& path) {
  if (!open_lock_file(path, false)) return 0;
  return lock_holder(kOpenByte);
}

std::string shared_file_lock_path(const std::string& path) { return lock_file_for(path); }

// /proc/locks: "1: POSIX  ADVISORY  READ 812 fe:00:10952879 0 0", the file as
// major:minor:inode, then the first and last byte locked.
std::vector<pid_t> shared_file_other_users(const std::string& path) {
  std::vector<pid_t> users;
  if (!open_lock_file(path, false)) return users;
  struct stat lock_file {};
  if (::fstat(lock_fd, &lock_file) != 0) return users;
  std::ifstream locks("/proc/locks");
  for (std::string line; std::getline(locks, line);) {
    std::istringstream fields(line);
    std::string number, kind, mode, access, where, first;
    long pid = 0;
    if (!(fields >> number >> kind >> mode >> access >> pid >> where >> first) || kind != "POSIX") continue;
    unsigned major = 0, minor = 0;
    unsigned long inode = 0;
    if (std::sscanf(where.c_str(), "%x:%x:%lu", &major, &minor, &inode) != 3 || first != "0") continue;
    if (inode != lock_file.st_ino || major != ::major(lock_file.st_dev) || minor != ::minor(lock_file.st_dev)) continue;
    const auto user = static_cast<pid_t>(pid);
    if (user > 0 && user != ::getpid() && std::find(users.begin(), users.end(), user) == users.end())
      users.push_back(user);
  }
  std::sort(users.begin(), users.end());
  // Where the kernel lists no locks (a restricted /proc), the one the lock query names.
  if (users.empty()) {
    if (const pid_t other = shared_file_other_user(path); other != 0) users.push_back(other);
  }
  return users;
}

std::string process_name(pid_t pid) {
  std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

std::string process_named(pid_t pid, const std::string& unknown) {
  std::string name = process_name(pid);
  name = (name.empty() ? unknown : name) + " (process " + std::to_string(pid);
  struct stat info {};
  if (::stat(("/proc/" + std::to_string(pid)).c_str(), &info) == 0 && info.st_uid != ::geteuid()) {
    const passwd* user = ::getpwuid(info.st_uid);
    name += ", user " + (user != nullptr ? std::string(user->pw_name) : std::to_string(info.st_uid));
  }
  return name + ")";
}

SharedFileTurn::SharedFileTurn(const std::string& path, const std::function<void(pid_t holder)>& waiting) {
  if (!open_lock_file(path, true)) return;
  for (int attempt = 0; attempt < kTurnTries; ++attempt) {
    if (set_lock(F_WRLCK, kTurnByte)) {
      held_ = true;
      return;
    }
    if (errno != EACCES && errno != EAGAIN) return;  // a read-only lock file: no turns
    if (attempt == 0 && waiting) waiting(lock_holder(kTurnByte));
    std::this_thread::sleep_for(kTurnPause);
  }
}

SharedFileTurn::~SharedFileTurn() {
  if (held_ && lock_fd >= 0) set_lock(F_UNLCK, kTurnByte);
}
