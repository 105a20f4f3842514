#include "directory/directory.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

DirectoryList list;
// Entries as read (DirectoryLine::as_read) that were deleted or replaced since.
std::vector<std::unique_ptr<DirectoryLine>> gone_as_read;

void put_aside(std::unique_ptr<DirectoryLine>& entry) {
  if (entry->as_read != 0) gone_as_read.push_back(std::move(entry));
}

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

// 16 bytes as one value, so that a line is padded with blanks a piece at a time, with no
// branch on its length (a GCC and Clang vector type, on any processor).
using Piece = signed char __attribute__((vector_size(16)));
constexpr Piece kPieceIndex = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
constexpr int kPieces = kLineWidth / static_cast<int>(sizeof(Piece));

// The first n bytes of the 80 at `from`, blanks after them.
void copy_padded(char* to, const char* from, std::size_t n) {
  const Piece blanks = Piece{} + ' ';
  const Piece length = Piece{} + static_cast<signed char>(n);
  for (int i = 0; i < kPieces; ++i) {
    Piece piece;
    std::memcpy(&piece, from + i * sizeof(Piece), sizeof(Piece));
    const Piece kept = kPieceIndex + static_cast<signed char>(i * static_cast<int>(sizeof(Piece))) < length;
    piece = (piece & kept) | (blanks & ~kept);
    std::memcpy(to + i * sizeof(Piece), &piece, sizeof(Piece));
  }
}

}  // namespace

DirectoryList& directory() { return list; }

char* trim_trailing_blanks(char* s) {
  for (std::size_t n = std::strlen(s); n > 0 && s[n - 1] == ' '; --n) s[n - 1] = '\0';
  return s;
}

bool insert_entry(int k, const char* line80) { return insert_entry_text(k, std::string_view(line80, kLineWidth)); }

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

DirectoryLine* append_entry_from(const char* from, std::size_t n) {
  if (list.entry_count >= kMaxEntries) return nullptr;
  try {
    auto line = std::make_unique_for_overwrite<DirectoryLine>();
    copy_padded(line->text.data(), from, std::min<std::size_t>(n, kLineWidth));
    line->text[kLineWidth] = '\0';
    list.entries.push_back(std::move(line));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  ++list.entry_count;
  return list.entries.back().get();
}

void delete_entry(int k) {
  if (k < 0 || k >= list.entry_count) return;
  auto& entry = list.entries[static_cast<std::size_t>(k)];
  try {
    put_aside(entry);
  } catch (const std::bad_alloc&) {
    // Without room to keep it, the file as read is no longer known in full (entries_as_read).
  }
  list.entries.erase(list.entries.begin() + k);
  --list.entry_count;
}

void replace_entry(int k, const DirectoryLine& changed) {
  if (k < 0 || k >= list.entry_count) return;
  auto& entry = list.entries[static_cast<std::size_t>(k)];
  if (entry->as_read != 0) {
    try {
      auto copy = std::make_unique<DirectoryLine>(changed);
      put_aside(entry);
      entry = std::move(copy);
    } catch (const std::bad_alloc&) {
      // Then the entry changes in place, and the file as read is no longer known in full.
      *entry = changed;
    }
  } else {
    *entry = changed;
  }
  entry->as_read = 0;
}

std::vector<const DirectoryLine*> entries_as_read(int count) {
  std::vector<const DirectoryLine*> lines(static_cast<std::size_t>(std::max(count, 0)), nullptr);
  int found = 0;
  const auto place = [&](const DirectoryLine& entry) {
    if (entry.as_read == 0 || entry.as_read > lines.size() || lines[entry.as_read - 1] != nullptr) return;
    lines[entry.as_read - 1] = &entry;
    ++found;
  };
  for (const auto& entry : list.entries) place(*entry);
  for (const auto& entry : gone_as_read) place(*entry);
  if (found != count) lines.clear();
  return lines;
}

void forget_entries_as_read() {
  for (const auto& entry : list.entries) entry->as_read = 0;
  gone_as_read.clear();
  gone_as_read.shrink_to_fit();
}

void directory_clear() {
  list.entries.clear();
  list.entries.shrink_to_fit();
  list.entry_count = 0;
  gone_as_read.clear();
  gone_as_read.shrink_to_fit();
}
