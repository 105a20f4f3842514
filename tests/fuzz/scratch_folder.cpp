/*
 * Puts each fuzz input into a named file in a temporary folder, which the first write creates and
 * enters, so that relative names lead there.
 */
#include "tests/fuzz/scratch_folder.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

std::string folder;

void remove_folder() {
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

void enter_folder() {
  if (!folder.empty()) return;
  std::string pattern = (std::filesystem::temp_directory_path() / "telvanto-fuzz-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr || ::chdir(pattern.c_str()) != 0) {
    std::perror("fuzz folder");
    std::abort();
  }
  // Set only once both calls have succeeded: a non-empty value makes later calls return early.
  folder = pattern;
  std::atexit(remove_folder);
}

}  // namespace

void fuzz_write_file(const char* name, std::string_view bytes) {
  enter_folder();
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) std::abort();
}
