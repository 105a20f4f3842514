/*
 * Finds the holders of a serial device from two kinds of evidence. The kernel's lock table and the
 * UUCP lock file are asked first, for the path with its links resolved. If neither yields a
 * process, the open descriptors listed under /proc are searched instead. Candidates from these
 * sources go through add, which keeps out this process and duplicates and caps the list.
 */
#include "platform/serial/serial_holder.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/serial/serial_lock.h"

namespace {

constexpr std::size_t kMostHolders = 3;

std::string command_name(pid_t pid) {
  std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

void add(std::vector<SerialHolder>& holders, pid_t pid) {
  // A pid of 0 or less stands for "no owner", so callers can pass a lookup's result on unchecked.
  if (pid <= 0 || pid == ::getpid() || holders.size() >= kMostHolders) return;
  if (std::any_of(holders.begin(), holders.end(), [pid](const SerialHolder& h) { return h.pid == pid; })) return;
  holders.push_back({pid, command_name(pid)});
}

// /proc/locks: "1: FLOCK  ADVISORY  WRITE 812 00:05:123 0 EOF", the device as major:minor:inode
// of the file system the device node lives on.
void add_flock_owners(std::vector<SerialHolder>& holders, const struct stat& device) {
  std::ifstream locks("/proc/locks");
  for (std::string line; std::getline(locks, line);) {
    std::istringstream fields(line);
    std::string number, kind, mode, access, where;
    long pid = 0;
    // A process still waiting for a lock is listed as "1: -> FLOCK ...": kind then reads "->", and
    // the waiter is not taken for a holder.
    if (!(fields >> number >> kind) || kind != "FLOCK") continue;
    if (!(fields >> mode >> access >> pid >> where)) continue;
    unsigned major = 0, minor = 0;
    unsigned long inode = 0;
    // Major and minor are hexadecimal, the inode decimal: "08:10:123" gives 8, 16 and 123.
    if (std::sscanf(where.c_str(), "%x:%x:%lu", &major, &minor, &inode) != 3) continue;
    if (inode == device.st_ino && major == ::major(device.st_dev) && minor == ::minor(device.st_dev))
      add(holders, static_cast<pid_t>(pid));
  }
}

void add_openers(std::vector<SerialHolder>& holders, const std::string& real_path) {
  std::error_code error;
  for (const auto& process : std::filesystem::directory_iterator("/proc", error)) {
    const std::string pid_text = process.path().filename().string();
    if (pid_text.find_first_not_of("0123456789") != std::string::npos) continue;
    std::filesystem::directory_iterator fds(process.path() / "fd", error);
    // The process has ended meanwhile, or its descriptors may not be read by this user: go on with
    // the next one.
    if (error) {
      error.clear();
      continue;
    }
    for (const auto& fd : fds) {
      std::error_code link_error;
      // The link shows the name the descriptor resolved to, so the comparison needs the resolved
      // path, not an alias such as a symlink.
      if (std::filesystem::read_symlink(fd.path(), link_error).string() == real_path) {
        add(holders, static_cast<pid_t>(std::atol(pid_text.c_str())));
        break;
      }
    }
  }
}

}  // namespace

std::vector<SerialHolder> serial_holders(const std::string& path, const std::string& lock_folder) {
  std::vector<SerialHolder> holders;
  std::array<char, PATH_MAX> real{};
  const std::string real_path = ::realpath(path.c_str(), real.data()) != nullptr ? std::string(real.data()) : path;
  struct stat device {};
  if (::stat(real_path.c_str(), &device) == 0) add_flock_owners(holders, device);
  add(holders, uucp_lock_owner(lock_folder, uucp_lock_name(real_path)));
  if (holders.empty()) add_openers(holders, real_path);  // no lock names the holder
  return holders;
}
