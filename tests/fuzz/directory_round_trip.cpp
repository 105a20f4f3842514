// Save then load: whatever was loaded, once saved, loads back as the same entries.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "directory/directory.h"
#include "directory/directory_file.h"
#include "tests/support/scratch_folder.h"

namespace {

std::vector<std::array<char, kLineWidth + 1>> entries() {
  std::vector<std::array<char, kLineWidth + 1>> out;
  for (const auto& entry : directory().entries) out.push_back(entry->text);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The code under test keeps its files in the working folder: a scratch folder, made for the
  // first input and removed when the fuzzer ends.
  static const ScratchFolder folder(ScratchFolder::Current::yes);
  if (!folder.made() || !write_file("input.dir", std::string_view(reinterpret_cast<const char*>(data), size)))
    std::abort();
  LoadReport report;
  if (!load_directory("input.dir", report)) std::abort();
  const auto loaded = entries();
  const SaveReport saved = write_directory_file("telvanto.dir");
  if (!saved.ok) {
    std::fprintf(stderr, "save failed: %s\n", saved.reason.c_str());
    std::abort();
  }
  if (!load_directory("telvanto.dir", report)) std::abort();
  const auto reloaded = entries();
  if (reloaded.size() != loaded.size()) {
    std::fprintf(stderr, "%zu entries loaded, %zu after the save\n", loaded.size(), reloaded.size());
    std::abort();
  }
  for (std::size_t i = 0; i < loaded.size(); ++i) {
    if (reloaded[i] != loaded[i]) {
      std::fprintf(stderr, "entry %zu differs after the save\n", i);
      std::abort();
    }
  }
  return 0;
}
