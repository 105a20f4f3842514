// The merge of two windows' changes, near the list's limit (a directory of 19990 to 20009
// entries) or in a small directory, where more runs fit in the time, edited here and there
// by the input's script. Nothing is dropped silently, the
// entries that neither side touched keep their order, the version that keeps only the
// user's side of a clash leaves out only the other side's versions, and a save of what fits
// plus the rest in a file of its own holds every merged entry.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "directory/directory.h"
#include "directory/directory_disk.h"
#include "directory/directory_file.h"

namespace {

using Lines = std::vector<std::string>;
constexpr int kFewest = 19990;

[[noreturn]] void fail(const char* what, std::string_view line = {}) {
  std::fprintf(stderr, "%s %.*s\n", what, static_cast<int>(line.size()), line.data());
  std::abort();
}

struct Input {
  std::string_view bytes;
  std::size_t at = 0;
  bool more() const { return at < bytes.size(); }
  unsigned byte() { return more() ? static_cast<unsigned char>(bytes[at++]) : 0; }
  // A short new entry of printable ASCII; "New " keeps it apart from the numbered ones.
  std::string text() {
    std::string line = "New ";
    for (unsigned n = byte() % 8; n > 0; --n) line.push_back(static_cast<char>('a' + byte() % 26));
    return line;
  }
};

std::string numbered(int k) {
  std::string digits = std::to_string(100000 + k).substr(1);
  return "Entry " + digits + " 555-" + digits;
}

// One side's edits, up to 8 of them: add, delete or change the entry at a place. `touched`
// marks the base entries the side deleted or changed.
Lines edited(const Lines& base, Input& in, std::vector<bool>& touched) {
  Lines lines = base;
  std::vector<long> origin(base.size());  // base index of each line, -1 for a new one
  for (std::size_t i = 0; i < origin.size(); ++i) origin[i] = static_cast<long>(i);
  for (unsigned n = in.byte() % 9; n > 0 && in.more(); --n) {
    const unsigned op = in.byte() % 3;
    const std::size_t place = ((in.byte() << 8) | in.byte()) % (lines.size() + 1);
    if (op == 0 || place == lines.size()) {
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(place), in.text());
      origin.insert(origin.begin() + static_cast<std::ptrdiff_t>(place), -1);
      continue;
    }
    if (origin[place] >= 0) touched[static_cast<std::size_t>(origin[place])] = true;
    if (op == 1) {
      lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(place));
      origin.erase(origin.begin() + static_cast<std::ptrdiff_t>(place));
    } else {
      lines[place] = in.text();
      origin[place] = -1;
    }
  }
  return lines;
}

using Counts = std::unordered_map<std::string_view, long>;
Counts counted(const Lines& lines) {
  Counts counts;
  for (const std::string& line : lines) ++counts[line];
  return counts;
}
long count_of(const Counts& counts, std::string_view line) {
  const auto found = counts.find(line);
  return found == counts.end() ? 0 : found->second;
}

// What a side kept of the other's work: every line of one side that the other did not
// delete is merged.
void check_nothing_dropped(const Lines& base, const Lines& mine, const Lines& theirs, const Lines& merged) {
  const Counts b = counted(base), m = counted(mine), t = counted(theirs), out = counted(merged);
  for (const auto& [line, n] : t) {
    if (count_of(out, line) < n - std::max(0L, count_of(b, line) - count_of(m, line))) fail("dropped theirs:", line);
  }
  for (const auto& [line, n] : m) {
    if (count_of(out, line) < n - std::max(0L, count_of(b, line) - count_of(t, line))) fail("dropped mine:", line);
  }
}

void check_order(const Lines& base, const std::vector<bool>& touched, const Lines& merged) {
  std::unordered_map<std::string_view, std::size_t> place;
  for (std::size_t i = 0; i < merged.size(); ++i) place.emplace(merged[i], i);
  std::size_t last = 0;
  for (std::size_t i = 0; i < base.size(); ++i) {
    if (touched[i]) continue;
    const auto found = place.find(base[i]);
    if (found == place.end()) fail("an untouched entry is gone:", base[i]);
    if (found->second < last) fail("an untouched entry moved:", base[i]);
    last = found->second;
  }
}

void check_left_out(const DiskMerge& merge) {
  Counts both = counted(merge.lines);
  for (const std::string& line : merge.lines_mine) {
    if (--both[line] < 0) fail("the user's version holds a line the merge lacks:", line);
  }
  if (merge.lines.size() - merge.lines_mine.size() != static_cast<std::size_t>(merge.versions_left_out))
    fail("lines left out that are no versions of a clash");
}

// What fits is loaded and saved; the rest goes to a file of its own: together, every line.
void check_split_at_limit(const DiskMerge& merge) {
  const std::size_t total = merge.lines.size();
  const std::string fits = merged_bytes(merge, false, 0, kMaxEntries);
  const std::string rest = merged_bytes(merge, false, kMaxEntries, total);
  LoadReport report;
  load_directory_bytes(fits, "merged", report);
  if (static_cast<std::size_t>(directory().entry_count) != std::min<std::size_t>(total, kMaxEntries) || report.cut)
    fail("what fits did not load whole");
  const std::size_t rest_lines = static_cast<std::size_t>(std::count(rest.begin(), rest.end(), '\n'));
  if (rest_lines + static_cast<std::size_t>(directory().entry_count) != total) fail("entries lost at the limit");
  if (total > static_cast<std::size_t>(kMaxEntries) &&
      rest.substr(0, merge.lines[kMaxEntries].size()) != merge.lines[kMaxEntries])
    fail("the rest does not begin where what fits ends");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in{std::string_view(reinterpret_cast<const char*>(data), size)};
  // A quarter of the inputs merge at the limit; every run there costs as much as many small ones.
  const unsigned shape = in.byte();
  const int count = shape < 64 ? kFewest + static_cast<int>(shape % 20) : static_cast<int>(shape % 40);
  static Lines base;  // made once: the same numbered entries every run
  if (base.size() < static_cast<std::size_t>(count)) {
    for (int k = static_cast<int>(base.size()); k < kFewest + 20; ++k) base.push_back(numbered(k));
  }
  const Lines start(base.begin(), base.begin() + count);
  std::vector<bool> touched(start.size(), false);
  const Lines mine = edited(start, in, touched);
  const Lines theirs = edited(start, in, touched);
  const DiskMerge merge = merge_lines(start, mine, theirs);
  check_nothing_dropped(start, mine, theirs, merge.lines);
  check_order(start, touched, merge.lines);
  check_left_out(merge);
  check_split_at_limit(merge);
  directory_clear();
  return 0;
}
