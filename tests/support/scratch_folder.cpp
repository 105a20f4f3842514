/*
 * Makes a uniquely named folder, enters it on request, and on destruction goes back to the former
 * working folder before deleting it; a failed step leaves path_ empty, which made() reports and
 * the destructor checks.
 */
#include "tests/support/scratch_folder.h"

#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <system_error>

ScratchFolder::ScratchFolder(Current current) {
  std::error_code error;
  const std::filesystem::path base = std::filesystem::temp_directory_path(error);
  std::string pattern = ((error ? std::filesystem::path("/tmp") : base) / "telvanto-scratch-XXXXXX").string();
  // mkdtemp creates the folder and writes its final name over the six X's in place, so it needs a
  // writable string.
  if (::mkdtemp(pattern.data()) == nullptr) return;
  path_ = pattern;
  if (current == Current::no) return;
  previous_ = std::filesystem::current_path(error);
  if (!error) std::filesystem::current_path(path_, error);
  if (error) {  // a folder that cannot be entered is no use to code working in "."
    std::filesystem::remove_all(path_, error);
    path_.clear();
    previous_.clear();
  }
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  // Leaving comes first, so that the process is not left standing in a deleted folder.
  if (!previous_.empty()) std::filesystem::current_path(previous_, ignored);
  if (made()) std::filesystem::remove_all(path_, ignored);
}

bool write_file(const std::filesystem::path& file, std::string_view bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

std::string read_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}
