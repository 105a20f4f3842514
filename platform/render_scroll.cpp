#include "platform/render_scroll.h"

#include <cstring>

namespace {

constexpr int kRowBytes = kScreenColumns * 2;
constexpr int kLeastRowsSaved = 2;

bool same_row(const Frame& a, int row_a, const Frame& b, int row_b) {
  return std::memcmp(a.cells.data() + (row_a - 1) * kRowBytes, b.cells.data() + (row_b - 1) * kRowBytes,
                     kRowBytes) == 0;
}

struct Candidate {
  BandShift shift;
  int saved = 0;  // rows that match after the shift but differ where they stand
};

// For content moving by `rows` (> 0 up, < 0 down): the longest stretch of rows of `next` that
// the shifted `shown` gives, as a band that includes the rows it came from.
Candidate best_band_for(const Frame& shown, const Frame& next, int rows) {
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
  Candidate best;
  for (int rows = 1; rows < kScreenRows; ++rows) {
    for (const int signed_rows : {rows, -rows}) {
      const Candidate candidate = best_band_for(shown, next, signed_rows);
      if (candidate.saved > best.saved) best = candidate;
    }
  }
  return best.saved >= kLeastRowsSaved ? best.shift : BandShift{};
}
