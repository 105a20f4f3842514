#include "platform/files/file_create_new.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/files/file_paths.h"
#include "platform/files/temp_file.h"
#include "platform/files/write_all.h"

namespace {

FileCreateResult created() { return {.ok = true, .name_taken = false, .reason = {}}; }
FileCreateResult taken(const std::string& path) {
  return {.ok = false, .name_taken = true, .reason = path + " is already there"};
}
FileCreateResult failed(const std::string& what, int error) {
  return {.ok = false, .name_taken = false, .reason = what + ": " + std::strerror(error)};
}

// Writes and flushes the content, then gives the file its mode and closes the descriptor:
// 0, or the first error.
int write_and_close(int fd, std::string_view content, mode_t mode) {
  int error = write_all(fd, content) && ::fsync(fd) == 0 && ::fchmod(fd, mode) == 0 ? 0 : errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  return error;
}

void sync_folder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Created under its own name at once; a failed write takes the half-written file away again.
FileCreateResult create_in_place(const std::string& path, std::string_view content, mode_t mode) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, mode & 0600);
  if (fd < 0) return errno == EEXIST ? taken(path) : failed("cannot create " + path, errno);
  if (const int error = write_and_close(fd, content, mode); error != 0) {
    ::unlink(path.c_str());
    return failed("cannot write " + path, error);
  }
  return created();
}

}  // namespace

FileCreateResult file_create_new(const std::string& path, std::string_view content, mode_t mode) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) == 0) return taken(path);
  const std::string folder = folder_of(path);
  const std::string name = file_name_of(path);
  temp_file_remove_stale(folder, name);
  std::string temp;
  const int fd = temp_file_create(folder, name, temp);
  if (fd < 0) return create_in_place(path, content, mode);
  if (const int error = write_and_close(fd, content, mode); error != 0) {
    ::unlink(temp.c_str());
    return failed("cannot write " + path, error);
  }
  // link() never replaces what has the name, where rename() would.
  const int link_error = ::link(temp.c_str(), path.c_str()) == 0 ? 0 : errno;
  ::unlink(temp.c_str());
  if (link_error == EEXIST) return taken(path);
  // A file system without hard links (FAT, some shares).
  if (link_error != 0) return create_in_place(path, content, mode);
  sync_folder(folder);
  return created();
}
