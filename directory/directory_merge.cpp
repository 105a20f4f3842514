// The three-way merge of a directory's entry lines: what the other program did to the file
// and what the user did in memory, both since the last read or write.
#include <algorithm>
#include <string_view>
#include <unordered_map>

#include "directory/directory_disk.h"

namespace {

using Counts = std::unordered_map<std::string_view, int>;

Counts count_lines(const std::vector<std::string>& lines) {
  Counts counts;
  for (const std::string& line : lines) ++counts[line];
  return counts;
}

int count_of(const Counts& counts, std::string_view line) {
  const auto found = counts.find(line);
  return found == counts.end() ? 0 : found->second;
}

// The file's lines that stay: for each line the user deleted more often than the other
// program did, its last occurrences go.
std::vector<bool> lines_kept(const std::vector<std::string>& theirs, const Counts& base, const Counts& mine,
                             const Counts& their_counts, DiskMerge& merge) {
  std::vector<bool> kept(theirs.size(), true);
  Counts to_remove;
  for (const auto& [line, in_base] : base) {
    const int removed_here = in_base - count_of(mine, line);
    const int removed_there = in_base - count_of(their_counts, line);
    if (removed_here <= 0) continue;
    merge.kept_removed += removed_here;
    if (removed_there > 0) merge.clashes.emplace_back(line);
    to_remove[line] = std::min(removed_here, count_of(their_counts, line));
  }
  for (std::size_t i = theirs.size(); i-- > 0;) {
    const auto found = to_remove.find(theirs[i]);
    if (found == to_remove.end() || found->second == 0) continue;
    --found->second;
    kept[i] = false;
  }
  return kept;
}

}  // namespace

DiskMerge merge_lines(const std::vector<std::string>& base, const std::vector<std::string>& mine,
                      const std::vector<std::string>& theirs) {
  DiskMerge merge;
  const Counts base_counts = count_lines(base);
  const Counts mine_counts = count_lines(mine);
  const Counts their_counts = count_lines(theirs);
  for (const auto& [line, there] : their_counts) merge.taken_added += std::max(0, there - count_of(base_counts, line));
  for (const auto& [line, in_base] : base_counts) merge.taken_removed += std::max(0, in_base - count_of(their_counts, line));
  const std::vector<bool> kept = lines_kept(theirs, base_counts, mine_counts, their_counts, merge);

  // Each line the user added goes after the line before it in memory, where the file has
  // that one (located in the file's order, first occurrences first); else at the top.
  Counts to_add;
  for (const auto& [line, here] : mine_counts) {
    if (const int added = here - count_of(base_counts, line); added > 0) to_add[line] = added;
  }
  std::unordered_map<std::string_view, std::vector<std::size_t>> places;
  for (std::size_t i = theirs.size(); i-- > 0;) places[theirs[i]].push_back(i);  // back() is the first
  std::vector<std::vector<std::string_view>> after(theirs.size() + 1);  // after[0]: at the top
  std::size_t anchor = 0;
  for (const std::string& line : mine) {
    if (const auto add = to_add.find(line); add != to_add.end() && add->second > 0) {
      --add->second;
      ++merge.kept_added;
      after[anchor].push_back(line);
      continue;
    }
    if (const auto place = places.find(line); place != places.end() && !place->second.empty()) {
      anchor = place->second.back() + 1;
      place->second.pop_back();
    }
  }
  std::vector<std::string> lines;
  lines.reserve(theirs.size() + static_cast<std::size_t>(merge.kept_added));
  for (const std::string_view line : after[0]) lines.emplace_back(line);
  for (std::size_t i = 0; i < theirs.size(); ++i) {
    if (kept[i]) lines.push_back(theirs[i]);
    for (const std::string_view line : after[i + 1]) lines.emplace_back(line);
  }
  // Deletions that the file agrees with are no question; a change of an entry that the other
  // program changed or deleted too is.
  if (merge.kept_added == 0) merge.clashes.clear();
  merge.lines = std::move(lines);
  return merge;
}
