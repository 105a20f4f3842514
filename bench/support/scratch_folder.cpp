/*
 * Makes a uniquely named temporary directory that lives as long as its ScratchFolder object, and
 * puts files into folders. A failed mkdtemp leaves path_ empty, so made() answers false and
 * prepare_sample reports it before copying anything.
 */
#include "bench/support/scratch_folder.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <system_error>

namespace {

const std::filesystem::path kSampleFolder = std::filesystem::path(TELVANTO_SOURCE_DIR) / "sample";

bool copy_from_sample(const std::filesystem::path& folder, const char* name) {
  std::error_code error;
  std::filesystem::copy_file(kSampleFolder / name, folder / name, std::filesystem::copy_options::overwrite_existing,
                             error);
  return !error;
}

}  // namespace

ScratchFolder::ScratchFolder() {
  std::error_code error;
  const std::filesystem::path base = std::filesystem::temp_directory_path(error);
  // mkdtemp replaces the six X's in place, so the pattern must be a writable string, and path_
  // takes it only after success. /tmp stands in when no temporary directory can be determined.
  std::string pattern = ((error ? std::filesystem::path("/tmp") : base) / "telvanto-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  if (made()) std::filesystem::remove_all(path_, ignored);
}

bool write_file(const std::filesystem::path& file, std::string_view bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

bool copy_sample_config(const std::filesystem::path& folder) { return copy_from_sample(folder, "tvconfig.dat"); }

bool copy_sample(const std::filesystem::path& folder) {
  return copy_sample_config(folder) && copy_from_sample(folder, "telvanto.dir");
}

bool prepare_sample(const ScratchFolder& folder) {
  if (folder.made() && copy_sample(folder.path())) return true;
  std::fprintf(stderr, "cannot prepare a folder with the sample directory\n");
  return false;
}
