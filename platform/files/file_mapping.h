#pragma once
// A regular file's bytes at one address, to be read once from start to end without holding
// the whole file in memory: the file is read in a piece at a time, when the reading first
// touches the piece, and the pieces already read are given back as the reading goes on.
// (A mapping of the file itself does not bound what is resident: the kernel maps a page
// cache folio of up to 2 MB at once on the first touch.) A file cut short while it is read
// (another program rewriting it) reads as zero bytes from the cut on, and says so.
//
// The pieces are read in when a touch of memory not yet read raises SIGSEGV, which the
// mapping handles while it exists; a system call handed an address of the text that was
// not touched yet fails with EFAULT instead, so the text is only ever read by the program.
#include <cstddef>
#include <string_view>

struct FileMapping {
  char* base = nullptr;
  std::size_t size = 0;        // the file's bytes
  std::size_t reserved = 0;    // the room: size rounded up to whole pieces
  std::size_t given_back = 0;  // bytes at the start whose pieces were given back
  int fd = -1;

  FileMapping() = default;
  FileMapping(const FileMapping&) = delete;
  FileMapping& operator=(const FileMapping&) = delete;
  ~FileMapping();

  std::string_view text() const { return {base, size}; }
};

// Makes the first `size` bytes of the open regular file `fd` the mapping's text (an empty
// file is empty text). One mapping at a time. False, with errno set, when the system refuses.
bool file_mapping_open(FileMapping& mapping, int fd, std::size_t size);

// Gives back the pieces wholly before `offset` once there are many of them; reading them
// again reads the file again. An offset before the last one starts a new pass.
void file_mapping_done_before(FileMapping& mapping, std::size_t offset);

// Whether the file was cut short while it was read, so that part of the text read was zero
// bytes instead of the file's.
bool file_mapping_was_cut();
