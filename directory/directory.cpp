#include "directory/directory.h"

#include <sys/mman.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <new>
#include <numeric>

namespace {

DirectoryList list;
std::int16_t sort_direction = 1;

// ---- Line blocks ----------------------------------------------------------------------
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

// Copies n bytes with fixed-size moves, the last one overlapping the one before: a copy of
// variable length is compiled to a string instruction (rep movs), whose start-up costs
// more than copying a short line, and a full directory copies 19999 of them at start-up.
void copy_short(char* to, const char* from, std::size_t n) {
  if (n >= 16) {
    for (std::size_t at = 0; at + 16 < n; at += 16) std::memcpy(to + at, from + at, 16);
    std::memcpy(to + n - 16, from + n - 16, 16);
  } else if (n >= 8) {
    std::memcpy(to, from, 8);
    std::memcpy(to + n - 8, from + n - 8, 8);
  } else if (n >= 4) {
    std::memcpy(to, from, 4);
    std::memcpy(to + n - 4, from + n - 4, 4);
  } else {
    for (std::size_t at = 0; at < n; ++at) to[at] = from[at];
  }
}

bool is_leading_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

unsigned fold(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 'A' && byte <= 'Z' ? byte + ('a' - 'A') : byte;
}

// The entries as texts, the way the sort sees them: up to the first zero byte, leading
// whitespace skipped, A-Z as a-z, the padding blanks included. -1 when a sorts before b.
int compare_texts(const DirectoryLine& a, const DirectoryLine& b) {
  const char* p = a.text.data();
  const char* q = b.text.data();
  while (is_leading_space(*p)) ++p;
  while (is_leading_space(*q)) ++q;
  for (;; ++p, ++q) {
    const unsigned x = fold(*p);
    const unsigned y = fold(*q);
    if (x != y) return x < y ? -1 : 1;
    if (x == 0) return 0;
  }
}

// ---- The sort -------------------------------------------------------------------------
// The exchange sort (for i, for j > i, swap slots i and j when entry j sorts before entry i)
// makes n(n-1)/2 text comparisons, far too slow for a full directory, and it leaves entries
// that compare equal but differ (Bob, bob) in an order of its own. Everything but that order
// is the ranked order, so the entries are ranked once and only that order is worked out.
//
// Take one group of equal entries; "lower" are the entries that sort before it. Pass i swaps
// ever lower entries into slot i, so it carries a member of the group along only when that
// member is the first one in slots i and up before the first lower entry not yet placed, and
// the member lands in that lower entry's slot. Each pass places one lower entry; once they are
// all placed, the members follow in slot order. And once a member has been carried, every
// further pass carries one: the carried members form a queue in the slots of the lower
// entries of the last passes, each pass moves the member in the lowest slot to the back, and
// a member not yet carried joins when the slot at the front of the queue passes it. So the
// group's order follows from counting lower entries, without running the passes.

// Positions of the lower entries: counts and the k-th position in logarithmic time.
class PositionSet {
 public:
  explicit PositionSet(int size) : tree_(static_cast<std::size_t>(size) + 1, 0) {}

  void add(int position) {
    for (auto k = static_cast<std::size_t>(position) + 1; k < tree_.size(); k += k & (~k + 1)) ++tree_[k];
    ++total_;
  }
  int total() const { return total_; }
  // How many positions are at or before `position`.
  int count_up_to(int position) const {
    int sum = 0;
    for (auto k = static_cast<std::size_t>(position) + 1; k > 0; k &= k - 1) sum += tree_[k];
    return sum;
  }
  // The k-th position (from 0) in ascending order.
  int nth(int k) const {
    std::size_t at = 0;
    for (std::size_t step = std::bit_floor(tree_.size()); step > 0; step >>= 1) {
      if (at + step < tree_.size() && tree_[at + step] <= k) {
        at += step;
        k -= tree_[at];
      }
    }
    return static_cast<int>(at);
  }

 private:
  std::vector<int> tree_;
  int total_ = 0;
};

// The group's members (their slots, ascending) in the order the exchange sort leaves them.
std::vector<int> group_order(const std::vector<int>& members, const PositionSet& lower) {
  const int passes = lower.total();
  std::vector<int> carried;  // front: the member in the lowest slot
  std::size_t waiting = 0;   // members[waiting...] have not been carried
  int pass = 0;
  const auto run_passes_until = [&](int end) {
    if (!carried.empty()) {
      const auto turns = static_cast<std::size_t>(end - pass) % carried.size();
      std::rotate(carried.begin(), carried.begin() + static_cast<std::ptrdiff_t>(turns), carried.end());
    }
    pass = end;
  };
  while (waiting < members.size()) {
    // The queue's front slot is that of the lower entry placed `carried.size()` passes ago.
    const int joins = std::max(pass, lower.count_up_to(members[waiting]) + static_cast<int>(carried.size()));
    if (joins >= passes) break;
    run_passes_until(joins);
    carried.push_back(members[waiting++]);
    ++pass;
  }
  run_passes_until(passes);

  // Final slots: the carried ones in the last lower entries' slots, the others where they are.
  std::vector<std::pair<int, int>> by_slot;  // (slot, member)
  const int first = passes - static_cast<int>(carried.size());
  for (std::size_t k = 0; k < carried.size(); ++k) by_slot.emplace_back(lower.nth(first + static_cast<int>(k)), carried[k]);
  for (std::size_t k = waiting; k < members.size(); ++k) by_slot.emplace_back(members[k], members[k]);
  std::sort(by_slot.begin(), by_slot.end());
  std::vector<int> order;
  for (const auto& [slot, member] : by_slot) order.push_back(member);
  return order;
}

struct Group {
  std::vector<int> members;  // entry indexes, ascending
  bool differs = false;      // the members are not all the same bytes
};

// The first `count` entries in groups of equal rank, lowest group first.
std::vector<Group> ranked_groups(int count) {
  const auto entry = [](int k) -> const DirectoryLine& { return *list.entries[static_cast<std::size_t>(k)]; };
  std::vector<int> ranked(static_cast<std::size_t>(count));
  std::iota(ranked.begin(), ranked.end(), 0);
  std::stable_sort(ranked.begin(), ranked.end(), [&](int a, int b) { return compare_texts(entry(a), entry(b)) < 0; });
  std::vector<Group> groups;
  for (int k : ranked) {
    if (groups.empty() || compare_texts(entry(groups.back().members.front()), entry(k)) != 0) groups.emplace_back();
    Group& group = groups.back();
    if (!group.members.empty() && entry(group.members.front()).text != entry(k).text) group.differs = true;
    group.members.push_back(k);
  }
  return groups;
}

// The exchange sort's result: for each slot the index of the entry that ends up there.
std::vector<int> sorted_order(int count, int direction) {
  std::vector<Group> groups = ranked_groups(count);
  if (direction < 0) std::reverse(groups.begin(), groups.end());
  PositionSet lower(count);
  std::vector<int> order;
  order.reserve(static_cast<std::size_t>(count));
  for (const Group& group : groups) {
    const std::vector<int> members = group.differs ? group_order(group.members, lower) : group.members;
    order.insert(order.end(), members.begin(), members.end());
    for (int k : group.members) lower.add(k);
  }
  return order;
}

void apply_order(const std::vector<int>& order) {
  std::vector<std::unique_ptr<DirectoryLine>> sorted;
  sorted.reserve(order.size());
  for (int from : order) sorted.push_back(std::move(list.entries[static_cast<std::size_t>(from)]));
  std::move(sorted.begin(), sorted.end(), list.entries.begin());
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

DirectoryList& directory() { return list; }

char* trim_trailing_blanks(char* s) {
  for (std::size_t n = std::strlen(s); n > 0 && s[n - 1] == ' '; --n) s[n - 1] = '\0';
  return s;
}

bool insert_entry(int k, const char* line80) {
  return insert_entry_text(k, std::string_view(line80, kLineWidth));
}

bool insert_entry_text(int k, std::string_view text) {
  if (list.entry_count >= kMaxEntries || k < 0 || k > list.entry_count) return false;
  try {
    auto line = std::make_unique_for_overwrite<DirectoryLine>();
    // Blanks first, as whole words, then the text over them.
    std::fill_n(line->text.data(), kLineWidth, ' ');
    line->text[kLineWidth] = '\0';
    copy_short(line->text.data(), text.data(), std::min<std::size_t>(text.size(), kLineWidth));
    if (k == list.entry_count) list.entries.push_back(std::move(line));
    else list.entries.insert(list.entries.begin() + k, std::move(line));
  } catch (const std::bad_alloc&) {
    return false;
  }
  ++list.entry_count;
  return true;
}

void delete_entry(int k) {
  if (k < 0 || k >= list.entry_count) return;
  list.entries.erase(list.entries.begin() + k);
  --list.entry_count;
}

int sort_directory(std::int16_t direction, int count) {
  sort_direction = direction;
  const int n = std::clamp(count, 0, static_cast<int>(list.entry_count));
  if (n < 2 || direction == 0) return 0;  // direction 0: every pair compares equal
  apply_order(sorted_order(n, direction));
  return 0;
}

int compare_entries(int i, int j) {
  const auto& e = list.entries;
  return compare_texts(*e[static_cast<std::size_t>(j)], *e[static_cast<std::size_t>(i)]) * sort_direction;
}

void directory_clear() {
  list.entries.clear();
  list.entries.shrink_to_fit();
  list.entry_count = 0;
}
