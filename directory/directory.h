#pragma once
// The directory in memory: fixed 80-character entries in display order, with the insert,
// delete and sort that the directory screen performs.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

inline constexpr int kLineWidth = 80;      // characters of an entry
inline constexpr int kMaxEntries = 19999;  // entry_count limit (one of the 20000 slots stays empty)

// 80 characters, blank-padded, and a terminating zero. A zero byte inside the 80 is kept
// as a character of the entry.
struct DirectoryLine {
  std::array<char, kLineWidth + 1> text;
  // The entry's line in the file as last read (1 for the first), for as long as the entry
  // is unchanged; 0 for none. Such an entry is never changed in place, and one deleted is
  // kept aside, so that the entries as read tell what the file held (directory_disk.h)
  // without a copy of its bytes. Set only where the file's lines are its entries exactly.
  std::uint16_t as_read = 0;
  // Which of the bytes kept by the directory file (directory_file.cpp) this entry was read
  // from, where writing the text back would give other bytes (a UTF-8 file's characters
  // that CP437 lacks show as a placeholder); 0 for none. A save writes them again for as
  // long as the text is what they show. A number, so that every entry stays small.
  std::uint32_t original = 0;

  // Entries come from slabs of many lines (line_slabs.cpp): a full directory is loaded
  // without a memory allocation, and a page fault, per entry.
  static void* operator new(std::size_t size);
  static void operator delete(void* block, std::size_t size) noexcept;
};

struct DirectoryList {
  std::vector<std::unique_ptr<DirectoryLine>> entries;  // display order; size() == entry_count
  std::int16_t entry_count = 0;
};

// The program's one list.
DirectoryList& directory();

// Says that at least `count` entries are about to be added (a directory file loads), so
// that their blocks come in one piece rather than slab by slab. Only a hint: without it
// the same entries are added, a little slower.
void expect_entries(int count);

// Turns the blanks (0x20 only) at the end of the string into zero bytes; returns s.
char* trim_trailing_blanks(char* s);

// Puts the 80 characters at line80 in front of entry k (k == entry_count appends).
// Returns false, changing nothing, when the list is full, k is out of range or memory is out.
bool insert_entry(int k, const char* line80);
// The same for a text of up to 80 characters, blank-padded (a longer one is cut).
bool insert_entry_text(int k, std::string_view text);

// Appends an entry of the first n (at most 80) of the 80 bytes at `from`, blank-padded.
// All 80 bytes must be readable even where n is less: a loader's line runs on into the
// next ones, and copying whole words of it costs less than measuring each copy. Returns
// the new entry, or nullptr, changing nothing, when the list is full or memory is out.
DirectoryLine* append_entry_from(const char* from, std::size_t n);

// Removes entry k (0 to entry_count - 1); any other k changes nothing.
void delete_entry(int k);

// Puts `changed` in place of entry k (0 to entry_count - 1), as an entry not as read.
void replace_entry(int k, const DirectoryLine& changed);

// The entries marked as read, in the list or deleted since, in the file's order; empty
// unless they are `count`, one for each of the first `count` lines.
std::vector<const DirectoryLine*> entries_as_read(int count);

// Clears every entry's mark as read and lets the deleted ones go.
void forget_entries_as_read();

// Puts the first `count` entries in order: direction 1 ascending, -1 descending, ignoring
// case and leading whitespace. Gives exactly the order of the classic exchange sort
// (for i, for j > i: swap when entry j sorts before entry i). Returns 0.
int sort_directory(std::int16_t direction, int count);

// Negative when entry j sorts before entry i under the last direction given to
// sort_directory (ascending until then), 0 when they sort alike, positive otherwise.
int compare_entries(int i, int j);

// Releases every entry, the deleted ones kept as read too.
void directory_clear();
