// The blocks that directory entries live in, handed out from slabs rather than one
// allocation per entry.
#include <sys/mman.h>

#include <algorithm>
#include <cstddef>
#include <new>

#include "directory/directory.h"

namespace {

// Blocks are handed out from slabs, and freed blocks are kept on a list for the next ones.
// Slabs live as long as the program. The first slab holds kSlabLines, its pages present
// from the start; a directory that needs more gets one slab for the rest of a full one,
// whose pages are made present a piece at a time as entries need them, or, told in
// advance, one for as many as it needs, its pages present in one call.
// Small pages: a 2 MB huge page cost a start-up 10 ms instead of 0.2 ms in some of the
// starts, far more than the page faults it saves. On a virtual machine whose balloon hands
// free 2 MB blocks back to the host (free page reporting), a huge page taken from such a
// block is faulted in again by the host, 4 KB at a time.
// Under AddressSanitizer every block is an allocation of its own, so misuse is still caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSlabs = false;
#else
constexpr bool kSlabs = true;
#endif
constexpr std::size_t kSlabLines = 2048;

union FreeBlock {
  FreeBlock* next;
  alignas(DirectoryLine) std::byte storage[sizeof(DirectoryLine)];
};

// Pages present ahead of the entries in a slab not populated at once: a call for each
// piece costs less than a page fault for each page, and holds little beyond what is used.
constexpr std::size_t kPopulatePiece = 65536;

FreeBlock* free_blocks = nullptr;
FreeBlock* slab_next = nullptr;
FreeBlock* slab_end = nullptr;
std::byte* present_end = nullptr;  // the slab's pages below this are present
bool large_slab_mapped = false;
bool small_slab_mapped = false;

// `populate`: the slab's pages are made present in one call, for a count of lines known to
// come; otherwise piece by piece as entries need them, so that entries added one at a time
// (an import) hold no memory for the rest of a full directory.
bool map_slab_of(std::size_t lines, bool populate) {
  const std::size_t bytes = lines * sizeof(FreeBlock);
  void* slab = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS | (populate ? MAP_POPULATE : 0), -1, 0);
  if (slab == MAP_FAILED) return false;
  slab_next = static_cast<FreeBlock*>(slab);
  slab_end = slab_next + lines;
  present_end = static_cast<std::byte*>(slab) + (populate ? bytes : 0);
  return true;
}

// Before the block at slab_next is handed out. Where the kernel cannot (before Linux 5.14),
// the pages come by page faults as before.
void make_next_block_present() {
  const auto* block_end = reinterpret_cast<const std::byte*>(slab_next + 1);
  if (block_end <= present_end) return;
  auto* slab_stop = reinterpret_cast<std::byte*>(slab_end);
  const std::size_t piece = std::min<std::size_t>(kPopulatePiece, static_cast<std::size_t>(slab_stop - present_end));
  ::madvise(present_end, piece, MADV_POPULATE_WRITE);
  present_end += piece;
}

// The rest of a full directory, beyond the first slab, in one slab.
bool map_large_slab(std::size_t lines, bool populate) {
  if (!map_slab_of(lines, populate)) return false;
  large_slab_mapped = true;
  return true;
}

bool map_slab() {
  constexpr std::size_t kRestOfFull = static_cast<std::size_t>(kMaxEntries) + 1 - kSlabLines;
  if (small_slab_mapped && !large_slab_mapped && map_large_slab(kRestOfFull, false)) return true;
  small_slab_mapped = true;
  return map_slab_of(kSlabLines, true);
}

}  // namespace

void* DirectoryLine::operator new(std::size_t size) {
  if (!kSlabs || size != sizeof(DirectoryLine)) return ::operator new(size);
  if (free_blocks != nullptr) {
    FreeBlock* block = free_blocks;
    free_blocks = block->next;
    return block;
  }
  if (slab_next == slab_end && !map_slab()) throw std::bad_alloc();
  make_next_block_present();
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
  if (!kSlabs || large_slab_mapped || count <= static_cast<int>(kSlabLines) || slab_next != slab_end) return;
  map_large_slab(static_cast<std::size_t>(count), true);
}
