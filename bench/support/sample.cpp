/*
 * Copies the two files of the source tree's sample folder into a caller's folder. The settings
 * file goes first and the first failure stops the sequence; only prepare_sample prints anything.
 */
#include "bench/support/sample.h"

#include <cstdio>
#include <system_error>

namespace {

const std::filesystem::path kSampleFolder = std::filesystem::path(TELVANTO_SOURCE_DIR) / "sample";

bool copy_from_sample(const std::filesystem::path& folder, const char* name) {
  std::error_code error;
  // The error_code overload reports a failed copy through `error` instead of throwing, and
  // overwrite_existing lets a second copy into the same folder succeed.
  std::filesystem::copy_file(kSampleFolder / name, folder / name, std::filesystem::copy_options::overwrite_existing,
                             error);
  return !error;
}

}  // namespace

bool copy_sample_config(const std::filesystem::path& folder) { return copy_from_sample(folder, "tvconfig.dat"); }

bool copy_sample(const std::filesystem::path& folder) {
  return copy_sample_config(folder) && copy_from_sample(folder, "telvanto.dir");
}

bool prepare_sample(const ScratchFolder& folder) {
  if (folder.made() && copy_sample(folder.path())) return true;
  std::fprintf(stderr, "cannot prepare a folder with the sample directory\n");
  return false;
}
