// The three-way merge of a directory's entry lines: what the other program did to the file
// and what the user did in memory, both since the last read or write. The entries that both
// sides left alone are found in both (by a patience diff: lines that occur once on each side
// anchor the match) and keep their order; between them lie the places that one side or both
// changed.
#include <algorithm>
#include <string_view>
#include <unordered_map>

#include "directory/directory_disk.h"

namespace {

using Lines = std::vector<std::string>;
using Counts = std::unordered_map<std::string_view, int>;

struct Range {
  std::size_t begin;
  std::size_t end;
  std::size_t size() const { return end - begin; }
};

int count_of(const Counts& counts, std::string_view line) {
  const auto found = counts.find(line);
  return found == counts.end() ? 0 : found->second;
}

Counts count_lines(const Lines& lines, Range range) {
  Counts counts;
  for (std::size_t i = range.begin; i < range.end; ++i) ++counts[lines[i]];
  return counts;
}

// For the lines that occur once in each range, the longest chain that keeps its order on
// both sides (patience sorting): pairs of indexes into a and b.
std::vector<std::pair<std::size_t, std::size_t>> unique_anchors(const Lines& a, Range ra, const Lines& b, Range rb) {
  struct Seen {
    int in_a = 0;
    int in_b = 0;
    std::size_t at_a = 0;
    std::size_t at_b = 0;
  };
  std::unordered_map<std::string_view, Seen> seen;
  for (std::size_t i = ra.begin; i < ra.end; ++i) {
    Seen& s = seen[a[i]];
    ++s.in_a;
    s.at_a = i;
  }
  for (std::size_t j = rb.begin; j < rb.end; ++j) {
    const auto found = seen.find(b[j]);
    if (found == seen.end()) continue;
    ++found->second.in_b;
    found->second.at_b = j;
  }
  std::vector<std::pair<std::size_t, std::size_t>> pairs;
  for (std::size_t i = ra.begin; i < ra.end; ++i) {
    const Seen& s = seen[a[i]];
    if (s.in_a == 1 && s.in_b == 1) pairs.emplace_back(i, s.at_b);
  }
  // Longest increasing run of b indexes, in a's order.
  std::vector<std::size_t> tails;  // index into pairs of the smallest tail of each length
  std::vector<std::size_t> before(pairs.size(), SIZE_MAX);
  for (std::size_t k = 0; k < pairs.size(); ++k) {
    const auto place = std::lower_bound(tails.begin(), tails.end(), pairs[k].second,
                                        [&](std::size_t t, std::size_t value) { return pairs[t].second < value; });
    if (place != tails.begin()) before[k] = *(place - 1);
    if (place == tails.end()) tails.push_back(k);
    else *place = k;
  }
  std::vector<std::pair<std::size_t, std::size_t>> chain;
  for (std::size_t k = tails.empty() ? SIZE_MAX : tails.back(); k != SIZE_MAX; k = before[k]) chain.push_back(pairs[k]);
  std::reverse(chain.begin(), chain.end());
  return chain;
}

// match[i] is the line of b that line i of a is the same entry as, or SIZE_MAX.
void match_ranges(const Lines& a, Range ra, const Lines& b, Range rb, std::vector<std::size_t>& match) {
  while (ra.begin < ra.end && rb.begin < rb.end && a[ra.begin] == b[rb.begin]) match[ra.begin++] = rb.begin++;
  while (ra.begin < ra.end && rb.begin < rb.end && a[ra.end - 1] == b[rb.end - 1]) match[--ra.end] = --rb.end;
  if (ra.size() == 0 || rb.size() == 0) return;
  const auto anchors = unique_anchors(a, ra, b, rb);
  for (const auto& [i, j] : anchors) {
    match_ranges(a, {ra.begin, i}, b, {rb.begin, j}, match);
    match[i] = j;
    ra.begin = i + 1;
    rb.begin = j + 1;
  }
  if (!anchors.empty()) match_ranges(a, ra, b, rb, match);
}

std::vector<std::size_t> match_lines(const Lines& a, const Lines& b) {
  std::vector<std::size_t> match(a.size(), SIZE_MAX);
  match_ranges(a, {0, a.size()}, b, {0, b.size()}, match);
  return match;
}

bool same_lines(const Lines& a, Range ra, const Lines& b, Range rb) {
  return ra.size() == rb.size() &&
         std::equal(a.begin() + static_cast<std::ptrdiff_t>(ra.begin), a.begin() + static_cast<std::ptrdiff_t>(ra.end),
                    b.begin() + static_cast<std::ptrdiff_t>(rb.begin));
}

// What one side did to a stretch of the base: a line gone and one come count as one change.
void count_changes(const Lines& base, Range rb, const Lines& side, Range rs, MergeCounts& counts) {
  const Counts in_base = count_lines(base, rb);
  const Counts in_side = count_lines(side, rs);
  int gone = 0;
  int come = 0;
  for (const auto& [line, n] : in_base) gone += std::max(0, n - count_of(in_side, line));
  for (const auto& [line, n] : in_side) come += std::max(0, n - count_of(in_base, line));
  const int changed = std::min(gone, come);
  counts.changed += changed;
  counts.added += come - changed;
  counts.deleted += gone - changed;
}

std::size_t common_prefix(std::string_view a, std::string_view b) {
  std::size_t n = 0;
  while (n < a.size() && n < b.size() && a[n] == b[n]) ++n;
  return n;
}

// The other side's line that most looks like its version of `entry` (the same beginning:
// the name), or SIZE_MAX when none does. Only lines in `candidates` not taken yet count
// (taken[t - first]).
std::size_t their_version(std::string_view entry, const Lines& theirs, const std::vector<std::size_t>& candidates,
                          const std::vector<bool>& taken, std::size_t first) {
  const std::size_t needed = std::min<std::size_t>(8, std::max<std::size_t>(1, entry.size() / 2));
  std::size_t best = SIZE_MAX;
  std::size_t best_length = needed - 1;
  for (const std::size_t t : candidates) {
    if (taken[t - first]) continue;
    const std::size_t length = common_prefix(entry, theirs[t]);
    if (length > best_length) {
      best = t;
      best_length = length;
    }
  }
  return best;
}

struct Merger {
  const Lines& base;
  const Lines& mine;
  const Lines& theirs;
  DiskMerge& merge;

  void take(const Lines& from, Range range) {
    for (std::size_t i = range.begin; i < range.end; ++i) {
      merge.lines.push_back(from[i]);
      merge.lines_mine.push_back(from[i]);
    }
  }

  // Both sides changed this stretch: the other side's lines, less those the user deleted,
  // with the user's new lines each after the line before it here (where the other side has
  // that one), else at the top of the stretch. An entry the user changed that the other side
  // changed too is a clash: both versions go in, or only the user's.
  void both_changed(Range rb, Range rm, Range rt) {
    const Counts in_base = count_lines(base, rb);
    const Counts in_mine = count_lines(mine, rm);
    const Counts in_theirs = count_lines(theirs, rt);
    Counts to_remove;
    std::vector<std::string_view> clashed;
    bool added_here = false;
    for (const auto& [line, n] : in_mine) added_here = added_here || n > count_of(in_base, line);
    for (const auto& [line, n] : in_base) {
      const int removed_here = n - count_of(in_mine, line);
      if (removed_here <= 0) continue;
      if (n - count_of(in_theirs, line) > 0 && added_here) clashed.push_back(line);
      to_remove[line] = std::min(removed_here, count_of(in_theirs, line));
    }
    std::vector<bool> kept(rt.size(), true);
    for (std::size_t t = rt.end; t-- > rt.begin;) {
      const auto found = to_remove.find(theirs[t]);
      if (found == to_remove.end() || found->second == 0) continue;
      --found->second;
      kept[t - rt.begin] = false;
    }
    // The other side's versions of the clashed entries, left out where only mine are wanted.
    std::vector<std::size_t> their_new;
    Counts base_left = in_base;
    for (std::size_t t = rt.begin; t < rt.end; ++t) {
      if (int& left = base_left[theirs[t]]; left > 0) --left;
      else their_new.push_back(t);
    }
    std::vector<bool> theirs_only(rt.size(), false);
    for (const std::string_view line : clashed) {
      merge.clashes.emplace_back(line);
      if (const std::size_t t = their_version(line, theirs, their_new, theirs_only, rt.begin); t != SIZE_MAX) {
        theirs_only[t - rt.begin] = true;
        ++merge.versions_left_out;
      }
    }
    // Where the user's new lines go among the other side's.
    Counts to_add;
    for (const auto& [line, n] : in_mine) {
      if (const int added = n - count_of(in_base, line); added > 0) to_add[line] = added;
    }
    std::unordered_map<std::string_view, std::vector<std::size_t>> places;
    for (std::size_t t = rt.end; t-- > rt.begin;) places[theirs[t]].push_back(t - rt.begin);  // back() is the first
    std::vector<std::vector<std::string_view>> after(rt.size() + 1);                          // after[0]: at the top
    std::size_t anchor = 0;
    for (std::size_t m = rm.begin; m < rm.end; ++m) {
      if (const auto add = to_add.find(mine[m]); add != to_add.end() && add->second > 0) {
        --add->second;
        after[anchor].push_back(mine[m]);
        continue;
      }
      if (const auto place = places.find(mine[m]); place != places.end() && !place->second.empty()) {
        anchor = place->second.back() + 1;
        place->second.pop_back();
      }
    }
    const auto put_mine = [&](std::size_t k) {
      for (const std::string_view line : after[k]) {
        merge.lines.emplace_back(line);
        merge.lines_mine.emplace_back(line);
      }
    };
    put_mine(0);
    for (std::size_t k = 0; k < rt.size(); ++k) {
      if (kept[k]) {
        merge.lines.push_back(theirs[rt.begin + k]);
        if (!theirs_only[k]) merge.lines_mine.push_back(theirs[rt.begin + k]);
      }
      put_mine(k + 1);
    }
  }

  void stretch(Range rb, Range rm, Range rt) {
    const bool mine_same = same_lines(base, rb, mine, rm);
    const bool theirs_same = same_lines(base, rb, theirs, rt);
    if (!theirs_same) count_changes(base, rb, theirs, rt, merge.taken);
    if (mine_same) return take(theirs, rt);
    if (theirs_same || same_lines(mine, rm, theirs, rt)) {
      if (theirs_same) count_changes(base, rb, mine, rm, merge.kept);
      return take(mine, rm);
    }
    count_changes(base, rb, mine, rm, merge.kept);
    both_changed(rb, rm, rt);
  }
};

}  // namespace

DiskMerge merge_lines(const Lines& base, const Lines& mine, const Lines& theirs) {
  DiskMerge merge;
  merge.lines.reserve(theirs.size() + mine.size() / 8);
  const std::vector<std::size_t> to_mine = match_lines(base, mine);
  const std::vector<std::size_t> to_theirs = match_lines(base, theirs);
  Merger merger{base, mine, theirs, merge};
  std::size_t b0 = 0;
  std::size_t m0 = 0;
  std::size_t t0 = 0;
  for (std::size_t b = 0; b <= base.size(); ++b) {
    const bool end = b == base.size();
    // An entry left alone on both sides, or the end: the stretch before it is merged.
    if (!end && (to_mine[b] == SIZE_MAX || to_theirs[b] == SIZE_MAX)) continue;
    const std::size_t m = end ? mine.size() : to_mine[b];
    const std::size_t t = end ? theirs.size() : to_theirs[b];
    merger.stretch({b0, b}, {m0, m}, {t0, t});
    if (end) break;
    merge.lines.push_back(base[b]);
    merge.lines_mine.push_back(base[b]);
    b0 = b + 1;
    m0 = m + 1;
    t0 = t + 1;
  }
  return merge;
}
