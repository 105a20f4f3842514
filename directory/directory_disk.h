#pragma once
// The directory file as this program last read or wrote it, so that a save can tell whether
// another program (a second telvanto, an import) has changed it since, and take that in.
#include <string>
#include <string_view>
#include <sys/stat.h>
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

// The user sorted the directory since it was last read or written: a merge keeps it sorted.
void disk_state_sorted();

// A merge of the directory in memory with the file's new bytes: the file's entries, with
// the entries the user added or changed since the last read or write put in at their
// places, and those the user deleted taken out.
struct DiskMerge {
  std::vector<std::string> lines;  // the merged entries, each as a save writes it
  std::string bytes;               // the merged file, in the file's format (merge_with_disk)
  int taken_added = 0;         // entries the other program added
  int taken_removed = 0;       // entries the other program deleted (or changed)
  int kept_added = 0;          // entries the user added (or changed) that went in
  int kept_removed = 0;        // entries the user deleted (or changed) that came out
  // Entries the user changed or deleted that the file no longer holds: the other program
  // changed or deleted them too.
  std::vector<std::string> clashes;
  bool sort = false;  // the user had sorted: the merged directory is to be sorted again
};
DiskMerge merge_with_disk(std::string_view now);

// The three-way merge of entry lines (each as a save writes it, without the line end):
// `base` as last read or written, `mine` now in memory, `theirs` now on disk.
DiskMerge merge_lines(const std::vector<std::string>& base, const std::vector<std::string>& mine,
                      const std::vector<std::string>& theirs);
