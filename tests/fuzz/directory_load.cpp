// Any bytes as a directory file: the loader never crashes, and what it loads fits the list.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "directory/directory.h"
#include "directory/directory_file.h"
#include "tests/support/scratch_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The code under test keeps its files in the working folder: a scratch folder, made for the
  // first input and removed when the fuzzer ends.
  static const ScratchFolder folder(ScratchFolder::Current::yes);
  if (!folder.made() || !write_file("input.dir", std::string_view(reinterpret_cast<const char*>(data), size)))
    std::abort();
  LoadReport report;
  if (!load_directory("input.dir", report)) std::abort();  // the file is there: it must load
  const DirectoryList& list = directory();
  if (list.entry_count < 0 || list.entry_count > kMaxEntries) std::abort();
  if (static_cast<std::size_t>(list.entry_count) != list.entries.size()) std::abort();
  if (report.entries_loaded != list.entry_count) std::abort();
  for (const auto& entry : list.entries) {
    if (entry->text[kLineWidth] != '\0') std::abort();
  }
  return 0;
}
