#pragma once
// Bytes in anonymous pages of their own, mapped with every page present. A directory file is
// read into them once: its entries are made from them and they stay as the file as it was
// read (directory_disk.h). A full directory's copy then costs one call for its pages, where
// a copy on the heap took a page fault for each of its two hundred pages.
#include <sys/mman.h>

#include <cstddef>
#include <string_view>
#include <utility>

struct FilePages {
  void* pages = MAP_FAILED;
  std::size_t room = 0;  // bytes mapped
  std::size_t size = 0;  // bytes held

  FilePages() = default;
  FilePages(const FilePages&) = delete;
  FilePages& operator=(const FilePages&) = delete;
  FilePages(FilePages&& other) noexcept
      : pages(std::exchange(other.pages, MAP_FAILED)),
        room(std::exchange(other.room, 0)),
        size(std::exchange(other.size, 0)) {}
  FilePages& operator=(FilePages&& other) noexcept {
    if (this == &other) return *this;
    FilePages gone(std::move(*this));
    pages = std::exchange(other.pages, MAP_FAILED);
    room = std::exchange(other.room, 0);
    size = std::exchange(other.size, 0);
    return *this;
  }
  ~FilePages() {
    if (pages != MAP_FAILED) ::munmap(pages, room);
  }

  // Maps room for `bytes`; false when there is none (then nothing is held).
  bool map(std::size_t bytes) {
    *this = FilePages{};
    if (bytes == 0) return false;
    pages = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (pages == MAP_FAILED) return false;
    room = bytes;
    return true;
  }
  bool mapped() const { return pages != MAP_FAILED; }
  char* data() { return static_cast<char*>(pages); }
  std::string_view view() const {
    return pages == MAP_FAILED ? std::string_view() : std::string_view(static_cast<const char*>(pages), size);
  }
};
