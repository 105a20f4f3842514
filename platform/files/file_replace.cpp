#include "platform/files/file_replace.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "platform/files/file_descriptor.h"
#include "platform/files/file_paths.h"
#include "platform/files/link_rule.h"
#include "platform/files/temp_file.h"
#include "platform/files/write_all.h"

namespace {

// The permission bits a saved file may have: never set-user-id, set-group-id or sticky.
constexpr mode_t kPermissionBits = 0777;

// The new file beside the old one; removed again unless it was renamed into place.
struct TempFile {
  std::string path;
  int fd;
  bool placed = false;
  TempFile(const std::string& folder, const std::string& name)
      : fd(temp_file_create(folder, name, path)), created(fd >= 0) {}
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile() {
    if (fd >= 0) ::close(fd);
    if (created && !placed) ::unlink(path.c_str());
  }
  bool close() {
    const int f = fd;
    fd = -1;
    return ::close(f) == 0;
  }

 private:
  bool created;
};

std::string error_text() { return std::strerror(errno); }

FileReplaceResult failed(std::string reason) { return {.ok = false, .reason = std::move(reason)}; }
FileReplaceResult done() { return {.ok = true, .reason = {}}; }

void sync_folder(const std::string& folder) {
  FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.fd >= 0) ::fsync(dir.fd);
}

bool reads_back(int fd, std::string_view content) {
  std::string back(content.size() + 1, '\0');
  std::size_t got = 0;
  while (got < back.size()) {
    const ssize_t n = ::pread(fd, back.data() + got, back.size() - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return std::string_view(back.data(), got) == content;
}

// Room first: a disk that fills up, or the file size limit, must stop the save before a
// byte of the old content is overwritten. 0, or the error.
int reserve_room(int fd, off_t old_size, std::size_t size) {
  rlimit size_limit{};
  if (::getrlimit(RLIMIT_FSIZE, &size_limit) == 0 && size_limit.rlim_cur != RLIM_INFINITY && size > size_limit.rlim_cur)
    return EFBIG;
  if (static_cast<off_t>(size) <= old_size) return 0;
  const int error = ::posix_fallocate(fd, 0, static_cast<off_t>(size));
  if (error != 0) {
    [[maybe_unused]] const int restored = ::ftruncate(fd, old_size);  // its old length
  }
  return error;
}

// Written where it is, flushed and read back; any failure is reported.
FileReplaceResult write_in_place(const std::string& name, const std::string& target, std::string_view content) {
  // The links were resolved already: one that appears at the end of the chain now is refused.
  FileDescriptor file(::open(target.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW));
  if (file.fd < 0) return failed("cannot write " + name + ": " + error_text());
  struct stat info {};
  if (::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode)) return failed(name + " is not a regular file");
  if (const int error = reserve_room(file.fd, info.st_size, content.size()); error != 0)
    return failed("cannot write " + name + ": " + std::strerror(error));
  if (!write_all(file.fd, content) || ::ftruncate(file.fd, static_cast<off_t>(content.size())) != 0 ||
      ::fsync(file.fd) != 0)
    return failed("cannot write " + name + ": " + error_text());
  // The kernel drops the set-id bits itself when someone other than root writes; root's
  // write would keep them on the new content. A refusal (not the owner) leaves them to it.
  if ((info.st_mode & ~S_IFMT & ~kPermissionBits) != 0) ::fchmod(file.fd, info.st_mode & kPermissionBits);
  if (!reads_back(file.fd, content)) return failed(name + " does not read back as it was written");
  return done();
}

// Keeps the owner when allowed (root saving someone's file); otherwise the saver owns it.
void keep_owner(int fd, const struct stat& old) {
  if (old.st_uid == ::geteuid() && old.st_gid == ::getegid()) return;
  if (::fchown(fd, old.st_uid, old.st_gid) != 0) {}
}

}  // namespace

FileReplaceResult file_replace(const std::string& path, std::string_view content) {
  const std::string& name = path;
  const ResolvedPath resolved = resolve_links_as_kernel_would(path);
  if (!resolved.refusal.empty()) return failed(resolved.refusal);
  const std::string& target = resolved.path;
  struct stat old {};
  const bool exists = ::stat(target.c_str(), &old) == 0;
  if (!exists && errno != ENOENT) return failed(name + ": " + error_text());
  if (exists && S_ISDIR(old.st_mode)) return failed(name + " is a folder");
  // Mode bits rather than access(): as root access() allows everything.
  if (exists && (old.st_mode & 0222) == 0) return failed(name + " is read-only");
  // A new file renamed over one with other hard links would leave them on the old content.
  const bool in_place_possible = exists && S_ISREG(old.st_mode);
  if (in_place_possible && old.st_nlink > 1) return write_in_place(name, target, content);

  const std::string folder = folder_of(target);
  const std::string file_name = file_name_of(target);
  temp_file_remove_stale(folder, file_name);
  TempFile temp(folder, file_name);
  // A folder that takes no new file: the file itself may still be writable.
  if (temp.fd < 0 && in_place_possible) return write_in_place(name, target, content);
  if (temp.fd < 0) return failed("cannot create a file beside " + name + ": " + error_text());
  if (!write_all(temp.fd, content) || ::fsync(temp.fd) != 0)
    return failed("cannot write " + name + ": " + error_text());
  if (exists) keep_owner(temp.fd, old);
  if (::fchmod(temp.fd, exists ? old.st_mode & kPermissionBits : new_file_mode()) != 0 || !temp.close())
    return failed("cannot write " + name + ": " + error_text());
  if (::rename(temp.path.c_str(), target.c_str()) != 0) return failed("cannot replace " + name + ": " + error_text());
  temp.placed = true;
  sync_folder(folder);
  return done();
}
