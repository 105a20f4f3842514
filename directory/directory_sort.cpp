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

bool is_leading_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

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
  for (std::size_t k = 0; k < carried.size(); ++k)
    by_slot.emplace_back(lower.nth(first + static_cast<int>(k)), carried[k]);
  for (std::size_t k = waiting; k < members.size(); ++k) by_slot.emplace_back(members[k], members[k]);
  std::sort(by_slot.begin(), by_slot.end());
  std::vector<int> order;
  for (const auto& [slot, member] : by_slot) order.push_back(member);
  return order;
}

// An entry as the sort ranks it: its first 24 bytes after the leading whitespace, folded to
// lower case, as three numbers (zero bytes after the text's end), which decide nearly every
// comparison (a name and its initials) without reading the entry; the rest is compared from
// the text itself.
constexpr std::size_t kRankedWords = 3;
constexpr std::size_t kRankedBytes = kRankedWords * 8;

struct Ranked {
  std::array<std::uint64_t, kRankedWords> words;
  int index;
  std::uint8_t skip;  // leading whitespace
};

Ranked ranked_of(const DirectoryLine& line, int index) {
  const char* text = line.text.data();
  std::uint8_t skip = 0;
  while (is_leading_space(text[skip])) ++skip;
  std::array<unsigned char, kRankedBytes> bytes{};
  for (std::size_t k = 0; k < kRankedBytes && text[skip + k] != '\0'; ++k)
    bytes[k] = static_cast<unsigned char>(fold(text[skip + k]));
  Ranked ranked{{}, index, skip};
  for (std::size_t k = 0; k < kRankedBytes; ++k) ranked.words[k / 8] = ranked.words[k / 8] << 8 | bytes[k];
  return ranked;
}

const DirectoryLine& entry_at(int k) { return *directory().entries[static_cast<std::size_t>(k)]; }

bool has_zero_byte(std::uint64_t x) { return ((x - 0x0101010101010101u) & ~x & 0x8080808080808080u) != 0; }

// compare_texts for two entries whose first ranked bytes are the same.
int compare_rest(const Ranked& a, const Ranked& b) {
  const auto& text_a = entry_at(a.index).text;
  const auto& text_b = entry_at(b.index).text;
  const char* p = text_a.data() + a.skip;
  const char* q = text_b.data() + b.skip;
  // Those are equal; if the texts ended within them, they ended together.
  for (std::size_t k = 0; k < kRankedBytes; ++k, ++p, ++q)
    if (*p == '\0') return 0;
  // Entries that sort alike this far mostly hold the same bytes for a while (the same name
  // typed the same way): those go eight at a time.
  const char* end_a = text_a.data() + text_a.size();
  const char* end_b = text_b.data() + text_b.size();
  for (; end_a - p >= 8 && end_b - q >= 8; p += 8, q += 8) {
    std::uint64_t x = 0, y = 0;
    std::memcpy(&x, p, sizeof x);
    std::memcpy(&y, q, sizeof y);
    if (x != y || has_zero_byte(x)) break;
  }
  for (;; ++p, ++q) {
    const unsigned x = fold(*p);
    const unsigned y = fold(*q);
    if (x != y) return x < y ? -1 : 1;
    if (x == 0) return 0;
  }
}

int compare_ranked(const Ranked& a, const Ranked& b) {
  for (std::size_t k = 0; k < kRankedWords; ++k)
    if (a.words[k] != b.words[k]) return a.words[k] < b.words[k] ? -1 : 1;
  return compare_rest(a, b);
}

// The first `count` entries ranked; groups of equal rank are runs of `ranked` that start at
// the positions in `starts` (and end where the next starts). `differs`: a group's members
// are not all the same bytes, so the exchange sort's order among them must be worked out.
struct Ranking {
  std::vector<Ranked> ranked;
  std::vector<int> starts;
  std::vector<bool> differs;
};

Ranking rank_entries(int count) {
  Ranking r;
  r.ranked.reserve(static_cast<std::size_t>(count));
  for (int k = 0; k < count; ++k) r.ranked.push_back(ranked_of(entry_at(k), k));
  // Equal entries stay in slot order, as a stable sort would leave them.
  std::sort(r.ranked.begin(), r.ranked.end(), [](const Ranked& a, const Ranked& b) {
    const int order = compare_ranked(a, b);
    return order != 0 ? order < 0 : a.index < b.index;
  });
  for (std::size_t k = 0; k < r.ranked.size(); ++k) {
    if (k == 0 || compare_ranked(r.ranked[k - 1], r.ranked[k]) != 0) {
      r.starts.push_back(static_cast<int>(k));
      r.differs.push_back(false);
    } else if (entry_at(r.ranked[static_cast<std::size_t>(r.starts.back())].index).text !=
               entry_at(r.ranked[k].index).text) {
      r.differs.back() = true;
    }
  }
  return r;
}

// The exchange sort's result: for each slot the index of the entry that ends up there.
std::vector<int> sorted_order(int count, int direction) {
  const Ranking r = rank_entries(count);
  std::vector<int> group_ids(r.starts.size());
  std::iota(group_ids.begin(), group_ids.end(), 0);
  if (direction < 0) std::reverse(group_ids.begin(), group_ids.end());
  // The lower entries' positions matter only up to the last group whose order is worked out.
  std::size_t last_differing = 0;
  for (std::size_t g = 0; g < group_ids.size(); ++g)
    if (r.differs[static_cast<std::size_t>(group_ids[g])]) last_differing = g + 1;
  PositionSet lower(last_differing > 0 ? count : 0);
  std::vector<int> order;
  order.reserve(static_cast<std::size_t>(count));
  std::vector<int> members;
  for (std::size_t g = 0; g < group_ids.size(); ++g) {
    const auto id = static_cast<std::size_t>(group_ids[g]);
    const int begin = r.starts[id];
    const int end = id + 1 < r.starts.size() ? r.starts[id + 1] : count;
    members.clear();
    for (int k = begin; k < end; ++k) members.push_back(r.ranked[static_cast<std::size_t>(k)].index);
    if (r.differs[id]) {
      const std::vector<int> carried = group_order(members, lower);
      order.insert(order.end(), carried.begin(), carried.end());
    } else {
      order.insert(order.end(), members.begin(), members.end());
    }
    if (g < last_differing)
      for (const int k : members) lower.add(k);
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
