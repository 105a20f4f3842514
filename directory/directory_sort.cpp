// The sort of the directory: the order of the classic exchange sort, worked out from a
// ranking instead of n(n-1)/2 comparisons.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <vector>

#include "directory/directory.h"

namespace {

std::int16_t sort_direction = 1;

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

// An entry as the sort compares it, made once: leading whitespace skipped, A-Z as a-z, the
// end marked by zero bytes, so that comparing the bytes of two keys is compare_texts. The
// first eight bytes also as one number, which decides most comparisons.
constexpr std::size_t kKeyBytes = kLineWidth + 1;
using SortKey = std::array<unsigned char, kKeyBytes>;

struct Ranked {
  std::uint64_t prefix;
  int index;
};

SortKey key_of(const DirectoryLine& line) {
  SortKey key{};
  const char* p = line.text.data();
  while (is_leading_space(*p)) ++p;
  for (std::size_t k = 0; k < kKeyBytes && *p != '\0'; ++k, ++p) key[k] = static_cast<unsigned char>(fold(*p));
  return key;
}

std::uint64_t prefix_of(const SortKey& key) {
  std::uint64_t prefix = 0;
  for (std::size_t k = 0; k < sizeof prefix; ++k) prefix = prefix << 8 | key[k];
  return prefix;
}

// The first `count` entries in groups of equal rank, lowest group first.
std::vector<Group> ranked_groups(int count) {
  const auto entry = [](int k) -> const DirectoryLine& { return *directory().entries[static_cast<std::size_t>(k)]; };
  std::vector<SortKey> keys(static_cast<std::size_t>(count));
  std::vector<Ranked> ranked(static_cast<std::size_t>(count));
  for (int k = 0; k < count; ++k) {
    keys[static_cast<std::size_t>(k)] = key_of(entry(k));
    ranked[static_cast<std::size_t>(k)] = {prefix_of(keys[static_cast<std::size_t>(k)]), k};
  }
  const auto key = [&](int k) { return keys[static_cast<std::size_t>(k)].data(); };
  // Equal keys stay in slot order, as a stable sort would leave them.
  std::sort(ranked.begin(), ranked.end(), [&](const Ranked& a, const Ranked& b) {
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    const int order = std::memcmp(key(a.index), key(b.index), kKeyBytes);
    return order != 0 ? order < 0 : a.index < b.index;
  });
  std::vector<Group> groups;
  for (std::size_t r = 0; r < ranked.size(); ++r) {
    const int k = ranked[r].index;
    if (r == 0 || ranked[r - 1].prefix != ranked[r].prefix ||
        std::memcmp(key(ranked[r - 1].index), key(k), kKeyBytes) != 0)
      groups.emplace_back();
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
  for (int from : order) sorted.push_back(std::move(directory().entries[static_cast<std::size_t>(from)]));
  std::move(sorted.begin(), sorted.end(), directory().entries.begin());
}

}  // namespace

int sort_directory(std::int16_t direction, int count) {
  sort_direction = direction;
  const int n = std::clamp(count, 0, static_cast<int>(directory().entry_count));
  if (n < 2 || direction == 0) return 0;  // direction 0: every pair compares equal
  apply_order(sorted_order(n, direction));
  return 0;
}

int compare_entries(int i, int j) {
  const auto& e = directory().entries;
  return compare_texts(*e[static_cast<std::size_t>(j)], *e[static_cast<std::size_t>(i)]) * sort_direction;
}
