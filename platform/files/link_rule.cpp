/*
 * Walks a chain of symbolic links one lstat and readlink at a time, checking each link against its
 * folder before reading it. The result is the path reached, with a reason when the chain is
 * refused. A name that is missing at the first look comes back unchanged and without a reason, so
 * a new file can be made there.
 */
#include "platform/files/link_rule.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "platform/files/file_paths.h"

namespace {

bool link_may_be_followed(const std::string& link, const struct stat& info) {
  struct stat folder {};
  if (::stat(folder_of(link).c_str(), &folder) != 0) return false;
  const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
  return !shared || info.st_uid == ::geteuid() || info.st_uid == folder.st_uid;
}

}  // namespace

ResolvedPath resolve_links_as_kernel_would(const std::string& name) {
  std::string path = name;
  for (int hop = 0; hop < 40; ++hop) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
      if (hop > 0 && errno == ENOENT) return {path, name + " is a link to a file that does not exist"};
      return {path, {}};
    }
    if (!S_ISLNK(info.st_mode)) return {path, {}};
    if (!link_may_be_followed(path, info)) return {path, name + " is a link that another user made in a shared folder"};
    std::array<char, 4096> target;
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    // readlink does not report a cut-off target, so a completely filled buffer counts as too long.
    if (n <= 0 || static_cast<std::size_t>(n) == target.size())
      return {path, name + ": " + (n < 0 ? std::strerror(errno) : "link too long")};
    const std::string link(target.data(), static_cast<std::size_t>(n));
    // A relative target starts from the link's own folder: /a/b leading to c gives /a/c.
    path = link.front() == '/' ? link : folder_of(path) + "/" + link;
  }
  return {path, name + ": too many levels of links"};
}
