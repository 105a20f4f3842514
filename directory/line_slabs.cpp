// The blocks that directory entries live in, handed out from slabs (huge pages where the
// kernel gives them) rather than one allocation per entry.
#include <sys/mman.h>

#include <cstdint>
#include <new>

#include "directory/directory.h"

namespace {

// Blocks are handed out from slabs, mapped with their pages already present, and freed
// blocks are kept on a list for the next ones. Slabs live as long as the program. The
// first slab holds kSlabLines; a directory that needs more gets the rest of a full one
// (or, told in advance, all of it) from one 2 MB huge page where the kernel gives them:
// populating the 430 small pages of a full directory's blocks cost its start-up about a
// millisecond, the huge page a fifth of that. Under AddressSanitizer every block is an
// allocation of its own, so misuse is still caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSlabs = false;
#else
constexpr bool kSlabs = true;
#endif
constexpr std::size_t kSlabLines = 2048;
constexpr std::size_t kHugePage = std::size_t{2} << 20;

union FreeBlock {
  FreeBlock* next;
  alignas(DirectoryLine) std::byte storage[sizeof(DirectoryLine)];
};
static_assert(kHugePage / sizeof(FreeBlock) > kMaxEntries, "a huge page takes a full directory");

FreeBlock* free_blocks = nullptr;
FreeBlock* slab_next = nullptr;
FreeBlock* slab_end = nullptr;
bool small_slab_mapped = false;
bool huge_slab_mapped = false;

void use_slab(void* slab, std::size_t bytes) {
  slab_next = static_cast<FreeBlock*>(slab);
  slab_end = slab_next + bytes / sizeof(FreeBlock);
}

bool map_small_slab() {
  const std::size_t bytes = kSlabLines * sizeof(FreeBlock);
  void* slab = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
  if (slab == MAP_FAILED) return false;
  use_slab(slab, bytes);
  small_slab_mapped = true;
  return true;
}

// A huge page must start on a 2 MB boundary: twice the room is mapped and the ends cut off.
// Where the kernel gives no huge page (they are turned off, or memory is fragmented) the
// same room is made of small pages, populated in one call.
bool map_huge_slab() {
  void* room = ::mmap(nullptr, 2 * kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (room == MAP_FAILED) return false;
  const auto start = reinterpret_cast<std::uintptr_t>(room);
  const std::uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
  if (aligned > start) ::munmap(room, aligned - start);
  if (const std::uintptr_t tail = start + 2 * kHugePage - (aligned + kHugePage); tail > 0)
    ::munmap(reinterpret_cast<void*>(aligned + kHugePage), tail);
  auto* slab = reinterpret_cast<void*>(aligned);
  ::madvise(slab, kHugePage, MADV_HUGEPAGE);
  // Without MADV_POPULATE_WRITE (before Linux 5.14) the pages come with their first use.
  ::madvise(slab, kHugePage, MADV_POPULATE_WRITE);
  use_slab(slab, kHugePage);
  huge_slab_mapped = true;
  return true;
}

bool map_slab() { return (small_slab_mapped && !huge_slab_mapped && map_huge_slab()) || map_small_slab(); }

}  // namespace

void* DirectoryLine::operator new(std::size_t size) {
  if (!kSlabs || size != sizeof(DirectoryLine)) return ::operator new(size);
  if (free_blocks != nullptr) {
    FreeBlock* block = free_blocks;
    free_blocks = block->next;
    return block;
  }
  if (slab_next == slab_end && !map_slab()) throw std::bad_alloc();
  return slab_next++;
}

void DirectoryLine::operator delete(void* block, std::size_t size) noexcept {
  if (!kSlabs || size != sizeof(DirectoryLine)) {
    ::operator delete(block);
    return;
  }
  auto* freed = static_cast<FreeBlock*>(block);
  freed->next = free_blocks;
  free_blocks = freed;
}

void expect_entries(int count) {
  if (!kSlabs || huge_slab_mapped || count <= static_cast<int>(kSlabLines) || slab_next != slab_end) return;
  map_huge_slab();
}
