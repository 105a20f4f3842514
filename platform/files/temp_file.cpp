#include "platform/files/temp_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <memory>
#include <string_view>
#include <vector>

namespace {

constexpr std::size_t kUniqueLength = 6;  // the XXXXXX mkstemp fills in

std::string prefix_of(const std::string& name) { return "." + name + "."; }

struct DirClose {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

// The process id in "<pid>.XXXXXX", or 0 when the rest of the name is not of that form.
pid_t owner_of(std::string_view rest) {
  const std::size_t dot = rest.find('.');
  if (dot == std::string_view::npos || dot == 0 || rest[0] == '0') return 0;
  const std::string_view unique = rest.substr(dot + 1);
  const auto alphanumeric = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
  if (unique.size() != kUniqueLength || !std::all_of(unique.begin(), unique.end(), alphanumeric)) return 0;
  pid_t pid = 0;
  const auto [end, error] = std::from_chars(rest.data(), rest.data() + dot, pid);
  return error == std::errc() && end == rest.data() + dot ? pid : 0;
}

bool process_gone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

// "<number>.<pid>.XXXXXX" without its number and dot; "" when it has none.
std::string_view after_number(std::string_view rest) {
  const std::size_t dot = rest.find('.');
  if (dot == std::string_view::npos || dot == 0 || rest[0] == '0') return {};
  const auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
  if (!std::all_of(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(dot), digit)) return {};
  return rest.substr(dot + 1);
}

// Removes the files in `folder` that begin with one of the names' prefixes and whose rest
// names a process that is gone (`numbered`: also after a number, as for name.2). One
// reading of the folder serves every name.
void remove_stale(const std::string& folder, std::span<const StaleTempName> names) {
  const std::unique_ptr<DIR, DirClose> dir(::opendir(folder.c_str()));
  if (!dir) return;
  std::vector<std::string> prefixes;
  for (const StaleTempName& n : names) prefixes.push_back(prefix_of(n.name));
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string_view file = entry->d_name;
    for (std::size_t k = 0; k < names.size(); ++k) {
      if (!file.starts_with(prefixes[k])) continue;
      const std::string_view rest = file.substr(prefixes[k].size());
      pid_t owner = owner_of(rest);
      if (owner == 0 && names[k].numbered) owner = owner_of(after_number(rest));
      if (owner <= 0 || owner == ::getpid() || !process_gone(owner)) continue;
      const std::string path = folder + "/" + std::string(file);
      struct stat info {};
      if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid())
        ::unlink(path.c_str());
      break;
    }
  }
}

}  // namespace

int temp_file_create(const std::string& folder, const std::string& name, std::string& path) {
  path = folder + "/" + prefix_of(name) + std::to_string(::getpid()) + "." + std::string(kUniqueLength, 'X');
  return ::mkostemp(path.data(), O_CLOEXEC);
}

void temp_file_remove_stale(const std::string& folder, const std::string& name) {
  const StaleTempName one[] = {{name, false}};
  remove_stale(folder, one);
}

void temp_file_remove_stale(const std::string& folder, std::span<const StaleTempName> names) {
  remove_stale(folder, names);
}
