#include "config/settings/config_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <string>

#include "platform/files/file_paths.h"
#include "platform/files/file_replace.h"
#include "platform/files/user_places.h"

std::string config_file_path() {
  if (path_exists(kConfigFileName)) return kConfigFileName;
  const std::string folder = user_config_folder();
  return folder.empty() || !user_folder_refusal(folder).empty() ? kConfigFileName : folder + "/" + kConfigFileName;
}

std::string config_folder_refusal() {
  if (path_exists(kConfigFileName)) return {};
  const std::string folder = user_config_folder();
  return folder.empty() ? std::string() : user_folder_refusal(folder);
}

// Only a regular file of exactly one record is read, and the open never blocks: a FIFO or a
// device named tvconfig.dat counts as a file that cannot be opened, and so does an empty or
// cut-short copy or a longer file, which would mix its bytes with the defaults.
bool read_config_file(ConfigRecord& r) {
  const int fd = ::open(config_file_path().c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size != static_cast<off_t>(kConfigFileSize)) {
    ::close(fd);
    return false;
  }
  std::array<std::uint8_t, kConfigFileSize> bytes{};
  std::size_t read = 0;
  while (read < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + read, bytes.size() - read);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    read += static_cast<std::size_t>(n);
  }
  ::close(fd);
  if (read != bytes.size()) return false;
  config_decode(bytes, r);
  return true;
}

bool write_config_file(const ConfigRecord& r) {
  const auto bytes = config_encode(r);
  const std::string path = config_file_path();
  if (path != kConfigFileName && !make_folders(folder_of(path))) return false;
  return file_replace(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())).ok;
}
