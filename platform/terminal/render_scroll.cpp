#include "platform/terminal/render_scroll.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr int kRowBytes = kScreenColumns * 2;
constexpr int kLeastRowsSaved = 2;

// A frame is tried against 48 shifts of the one before, about a thousand pairs of rows:
// each row is read once into a digest, and only rows whose digests match are compared.
struct Rows {
  const Frame& frame;
  std::array<std::uint64_t, kScreenRows> digests;
};

Rows rows_of(const Frame& frame) {
  Rows rows{frame, {}};
  for (int row = 0; row < kScreenRows; ++row) {
    std::uint64_t digest = 0;
    for (int at = 0; at < kRowBytes; at += 8) {
      std::uint64_t word;
      std::memcpy(&word, frame.cells.data() + row * kRowBytes + at, sizeof word);
      digest = (digest ^ word) * 0x100000001B3ULL + (digest >> 29);
    }
    rows.digests[static_cast<std::size_t>(row)] = digest;
  }
  return rows;
}

bool same_row(const Rows& a, int row_a, const Rows& b, int row_b) {
  return a.digests[static_cast<std::size_t>(row_a - 1)] == b.digests[static_cast<std::size_t>(row_b - 1)] &&
         std::memcmp(a.frame.cells.data() + (row_a - 1) * kRowBytes, b.frame.cells.data() + (row_b - 1) * kRowBytes,
                     kRowBytes) == 0;
}

struct Candidate {
  BandShift shift;
  int saved = 0;  // rows that match after the shift but differ where they stand
};

// For content moving by `rows` (> 0 up, < 0 down): the longest stretch of rows of `next` that
// the shifted `shown` gives, as a band that includes the rows it came from.
Candidate best_band_for(const Rows& shown, const Rows& next, int rows) {
  Candidate best;
  Candidate run;
  const int first = rows > 0 ? 1 : 1 - rows;
  const int last = rows > 0 ? kScreenRows - rows : kScreenRows;
  for (int r = first; r <= last + 1; ++r) {
    if (r <= last && same_row(next, r, shown, r + rows)) {
      if (run.shift.rows == 0) run.shift = {r, r, rows};
      run.shift.bottom = r;
      if (!same_row(next, r, shown, r)) ++run.saved;
      continue;
    }
    if (run.shift.rows != 0 && run.saved > best.saved) best = run;
    run = {};
  }
  // The band reaches over the rows the moved ones came from.
  if (rows > 0) best.shift.bottom += rows;
  else best.shift.top += rows;
  return best;
}

}  // namespace

BandShift find_band_shift(const Frame& shown, const Frame& next) {
  if (shown.mono != next.mono) return {};
  // A frame that changes fewer rows than a shift must save (a key typed in an editor) has none.
  int differing = 0;
  for (int row = 0; row < kScreenRows; ++row)
    differing += std::memcmp(shown.cells.data() + row * kRowBytes, next.cells.data() + row * kRowBytes, kRowBytes) != 0;
  if (differing < kLeastRowsSaved) return {};
  const Rows shown_rows = rows_of(shown);
  const Rows next_rows = rows_of(next);
  // A shift saves only rows that differ where they stand and match a row of the last frame
  // as many rows away: a shift that fewer than two such rows point to cannot win, and most
  // frames (a bar moved, a page turned) have no shift worth trying at all.
  std::array<int, 2 * kScreenRows> pointing{};  // by shift + kScreenRows
  for (int row = 1; row <= kScreenRows; ++row) {
    if (same_row(next_rows, row, shown_rows, row)) continue;
    for (int from = 1; from <= kScreenRows; ++from)
      if (next_rows.digests[static_cast<std::size_t>(row - 1)] ==
          shown_rows.digests[static_cast<std::size_t>(from - 1)])
        ++pointing[static_cast<std::size_t>(from - row + kScreenRows)];
  }
  Candidate best;
  for (int rows = 1; rows < kScreenRows; ++rows) {
    for (const int signed_rows : {rows, -rows}) {
      if (pointing[static_cast<std::size_t>(signed_rows + kScreenRows)] < kLeastRowsSaved) continue;
      const Candidate candidate = best_band_for(shown_rows, next_rows, signed_rows);
      if (candidate.saved > best.saved) best = candidate;
    }
  }
  return best.saved >= kLeastRowsSaved ? best.shift : BandShift{};
}
