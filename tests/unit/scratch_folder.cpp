/*
 * Gives a test a temporary folder of its own as the current directory, goes back and deletes it at
 * the end, and reads or writes whole files as raw bytes.
 */
#include "tests/unit/scratch_folder.h"

#include <unistd.h>

#include <array>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

ScratchFolder::ScratchFolder() {
  std::array<char, PATH_MAX> cwd{};
  if (::getcwd(cwd.data(), cwd.size()) != nullptr) previous_ = cwd.data();
  std::string pattern = (std::filesystem::temp_directory_path() / "telvanto-unit-XXXXXX").string();
  // mkdtemp replaces the X characters inside pattern itself, so chdir and path_ get the real name.
  if (::mkdtemp(pattern.data()) != nullptr && ::chdir(pattern.c_str()) == 0) path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
  // Leaves the folder before it is deleted.
  if (!previous_.empty()) (void)!::chdir(previous_.c_str());
  std::error_code ignored;
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

std::string read_whole_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void write_whole_file(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}
