// Any bytes as a directory file: the loader never crashes, what it loads fits the list, a
// file read in pieces gives the entries that the same bytes read whole give, and the file
// as read stays known (a save would see no change).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "directory/directory.h"
#include "directory/directory_disk.h"
#include "directory/directory_file.h"
#include "directory/directory_file_encoding.h"
#include "tests/support/scratch_folder.h"

namespace {

struct Loaded {
  std::vector<std::string> saved;  // each entry's 80 characters and its bytes as saved
  FileFormat format;
};

Loaded loaded() {
  Loaded out{{}, directory_format()};
  for (const auto& entry : directory().entries) {
    std::string line(entry->text.data(), kLineWidth + 1);
    append_entry_as_saved(line, *entry);
    out.saved.push_back(std::move(line));
  }
  return out;
}

bool same(const FileFormat& a, const FileFormat& b) {
  return a.crlf == b.crlf && a.utf8 == b.utf8 && a.bom == b.bom && a.ascii == b.ascii;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The code under test keeps its files in the working folder: a scratch folder, made for the
  // first input and removed when the fuzzer ends.
  static const ScratchFolder folder(ScratchFolder::Current::yes);
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (!folder.made() || !write_file("input.dir", bytes)) std::abort();
  LoadReport report;
  if (!load_directory("input.dir", report)) std::abort();  // the file is there: it must load
  const DirectoryList& list = directory();
  if (list.entry_count < 0 || list.entry_count > kMaxEntries) std::abort();
  if (static_cast<std::size_t>(list.entry_count) != list.entries.size()) std::abort();
  if (report.entries_loaded != list.entry_count) std::abort();
  for (const auto& entry : list.entries) {
    if (entry->text[kLineWidth] != '\0') std::abort();
  }
  std::string now;
  if (directory_disk_change("input.dir", now) != DiskChange::same) std::abort();

  const Loaded from_file = loaded();
  LoadReport whole;
  load_directory_bytes(bytes, "input.dir", whole);
  const Loaded from_bytes = loaded();
  if (from_file.saved != from_bytes.saved || !same(from_file.format, from_bytes.format)) std::abort();
  if (whole.lines_in_file != report.lines_in_file || whole.long_lines != report.long_lines) std::abort();
  return 0;
}
