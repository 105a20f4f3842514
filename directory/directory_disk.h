#pragma once
// The directory file as this program last read or wrote it, so that a save can tell whether
// another program (a second telvanto, an import) has changed it since, and take that in.
#include <sys/stat.h>
#include <string>
#include <string_view>
#include <vector>

#include "directory/file_pages.h"

// Remembers the file as it was read (its identity, size, time and bytes). The reader calls
// it once the entries are made.
void disk_state_read(const struct stat& info, std::string_view bytes);
// The same, keeping the pages the file was read into rather than a copy of them.
void disk_state_read(const struct stat& info, FilePages&& pages);
// The same for a file whose bytes are what a save writes of its first `count` entries, one
// a line, each marked as read (DirectoryLine::as_read), in the given format: they are
// made again from those entries when needed.
struct FileFormat;
void disk_state_read_entries(const struct stat& info, int count, const FileFormat& format);
// Nothing is known of a file on disk (a new directory).
void disk_state_forget();

enum class DiskChange { same, changed, gone };

// Compares the file at `path` with what was read or written last: its identity, size and
// modification time, and its bytes when these say nothing or the time is too close to tell.
// On `changed`, `now` holds its bytes.
DiskChange directory_disk_change(const std::string& path, std::string& now);

// Reads the file back after this program wrote it, as the new state.
void disk_state_written(const std::string& path);

// The entries in memory are about to be replaced wholesale (a rescue copy taken in): what
// the file held is kept as bytes from now on, not as the entries as read.
void disk_state_keep_bytes();

// The user sorted the directory since it was last read or written: a merge keeps it sorted.
void disk_state_sorted();

// A merge of the directory in memory with the file's new bytes: the file's entries, with
// the entries the user added or changed since the last read or write put in at their
// places, and those the user deleted taken out. Entries neither side touched keep their order.
struct MergeCounts {
  int added = 0;
  int changed = 0;  // an entry gone and another come in its place
  int deleted = 0;
};
struct DiskMerge {
  // The merged entries, each as a save writes it: where an entry was changed on both sides,
  // both versions (the user's first) ...
  std::vector<std::string> lines;
  // ... or only the user's version, every other change of the other program kept all the same.
  std::vector<std::string> lines_mine;
  int versions_left_out = 0;  // the other program's versions that lines_mine leaves out
  MergeCounts taken;          // what the other program did
  MergeCounts kept;           // what the user did
  // Entries the user changed that the other program changed or deleted too.
  std::vector<std::string> clashes;
  bool sort = false;  // the user had sorted: the merged directory is to be sorted again
  bool crlf = false;  // the file's format, which the merged bytes keep
  bool bom = false;
};
DiskMerge merge_with_disk(std::string_view now);

// The bytes of the merged file: `count` of the merged entries from `first` (both versions
// of a clash, or only the user's), in the file's format.
std::string merged_bytes(const DiskMerge& merge, bool mine_only, std::size_t first, std::size_t count);

// The three-way merge of entry lines (each as a save writes it, without the line end):
// `base` as last read or written, `mine` now in memory, `theirs` now on disk.
DiskMerge merge_lines(const std::vector<std::string>& base, const std::vector<std::string>& mine,
                      const std::vector<std::string>& theirs);
