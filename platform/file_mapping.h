#pragma once
// A regular file's bytes mapped read-only, to be read once from start to end without a copy
// of the whole file in memory: the pages already read are given back as the reading goes
// on, so that a file of megabytes is never resident at once. A file cut short while it is
// mapped (another program rewriting it in place) reads as zero bytes from the cut on and
// says so, where the system would otherwise end the process with SIGBUS.
#include <cstddef>
#include <string_view>

struct FileMapping {
  const char* base = nullptr;
  std::size_t size = 0;
  std::size_t given_back = 0;  // bytes at the start whose pages were given back

  FileMapping() = default;
  FileMapping(const FileMapping&) = delete;
  FileMapping& operator=(const FileMapping&) = delete;
  ~FileMapping();

  std::string_view text() const { return {base, size}; }
};

// Maps the first `size` bytes of the open regular file `fd` (an empty file maps as empty
// text). One mapping at a time. False, with errno set, when the system refuses.
bool file_mapping_open(FileMapping& mapping, int fd, std::size_t size);

// Gives back the pages wholly before `offset` once there are many of them; reading them
// again reads the file again. An offset before the last one starts a new pass.
void file_mapping_done_before(FileMapping& mapping, std::size_t offset);

// Whether the file was cut short while it was mapped, so that part of the text read was
// zero bytes instead of the file's.
bool file_mapping_was_cut();
