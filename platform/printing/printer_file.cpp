#include "platform/printing/printer_file.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "platform/files/file_descriptor.h"
#include "platform/files/file_paths.h"
#include "platform/files/link_rule.h"
#include "platform/printing/printer_child.h"
#include "platform/printing/printer_status.h"

namespace {

constexpr std::uint8_t kCannotWrite = kPrinterNotBusy | kPrinterIoError;
constexpr std::size_t kWriteStep = 4096;

// The parallel port's status register has the acknowledge and error lines active low; the
// BIOS hands them over inverted, and has no use for bits 0-2.
std::uint8_t bios_status_of(int lp_status) {
  return static_cast<std::uint8_t>((static_cast<unsigned>(lp_status) & 0xF8) ^ 0x48);
}

// Opening without waiting tells a writable path from one that is not; the lp driver
// answers its status on the open descriptor.
std::uint8_t status_of_existing(const std::string& path) {
  const FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW));
  if (!fd.valid()) return kCannotWrite;
  int lp_status = 0;
  if (::ioctl(fd.get(), LPGETSTATUS, &lp_status) == 0) return bios_status_of(lp_status);
  return kPrinterReady;
}

// Links are followed as the call log's are: never another user's link in a shared sticky
// folder (a planted print.txt in /tmp would get the directory appended to its target),
// never a link to nothing; the chain is resolved, so the open follows none. A file that is
// not there is made only where nothing has the name. Opened without waiting: a FIFO whose
// reader went away since the status check would block the open for ever. The writes then
// wait for a slow reader or device, as long as each step makes progress.
int open_printer_file(const std::string& path) {
  constexpr int kFlags = O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW;
  const int fd = ::open(path.c_str(), kFlags);
  if (fd >= 0 || errno != ENOENT) return fd;
  return ::open(path.c_str(), kFlags | O_CREAT | O_EXCL, 0666);
}

}  // namespace

std::uint8_t printer_file_status(std::string_view path_text) {
  const ResolvedPath resolved = resolve_links_as_kernel_would(std::string(path_text));
  if (!resolved.refusal.empty()) return kCannotWrite;
  const std::string& path = resolved.path;
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) return S_ISDIR(info.st_mode) ? kCannotWrite : status_of_existing(path);
  if (errno != ENOENT) return kCannotWrite;
  // A file that does not exist yet is made by the first job, if its folder can be written.
  const std::string folder = folder_of(path);
  struct stat folder_info {};
  const bool folder_ok = ::stat(folder.c_str(), &folder_info) == 0 && S_ISDIR(folder_info.st_mode) &&
                         ::access(folder.c_str(), W_OK | X_OK) == 0;
  return folder_ok ? kPrinterReady : kCannotWrite;
}

bool printer_file_print(std::string_view path_text, std::string_view job) {
  const ResolvedPath resolved = resolve_links_as_kernel_would(std::string(path_text));
  if (!resolved.refusal.empty()) return false;
  const FileDescriptor fd(open_printer_file(resolved.path));
  if (!fd.valid()) return false;
  const int flags = ::fcntl(fd.get(), F_GETFL);
  if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) return false;
  // In steps, each reported: a reader or device that stops taking bytes is seen to stall.
  while (!job.empty()) {
    const ssize_t written = ::write(fd.get(), job.data(), std::min(job.size(), kWriteStep));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    job.remove_prefix(static_cast<std::size_t>(written));
    printer_child_progress();
  }
  return true;
}
