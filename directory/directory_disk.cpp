// The directory file as last read or written, the test for a change by another program,
// and the merge of that change with the directory in memory.
#include "directory/directory_disk.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <ctime>
#include <new>
#include <unordered_map>

#include "directory/directory.h"
#include "directory/directory_file.h"
#include "directory/directory_file_encoding.h"
#include "platform/text/cp437.h"

namespace {

constexpr char kEndMark = 0x1A;
// A file changed twice within this many seconds can keep its modification time on a
// file system with coarse times: then its bytes decide.
constexpr std::time_t kTimeDoubt = 2;

struct DiskState {
  bool known = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  std::time_t noted_at = 0;
  std::string bytes;
  FilePages pages;          // the file's bytes as it was read at the start, where not `bytes`
  int entries_as_read = 0;  // where neither: the file is made again of this many entries as read
  FileFormat format;        // in this format
  bool bytes_kept = false;  // false when memory ran out for the copy: then only the rest is known
  bool sorted_here = false;
};

DiskState state;

// The bytes a save writes of the entries as read: the file's bytes, as it was read.
void make_bytes_of_entries_as_read() {
  const std::vector<const DirectoryLine*> lines = entries_as_read(state.entries_as_read);
  state.entries_as_read = 0;
  // Empty when some went where they could not be kept (memory ran out).
  state.bytes_kept = !lines.empty();
  try {
    std::string bytes;
    if (state.format.bom && state.bytes_kept) bytes += kBom;
    for (const DirectoryLine* line : lines) {
      append_entry_bytes(bytes, *line, state.format.utf8);
      bytes += state.format.crlf ? "\r\n" : "\n";
    }
    state.bytes = std::move(bytes);
  } catch (const std::bad_alloc&) {
    state.bytes_kept = false;
  }
  forget_entries_as_read();  // from now on the entries change in place
}

std::string_view bytes_noted() {
  if (state.entries_as_read > 0) make_bytes_of_entries_as_read();
  return state.pages.mapped() ? state.pages.view() : std::string_view(state.bytes);
}

void note(const struct stat& info, std::string bytes, bool kept = true, FilePages pages = {}) {
  if (state.entries_as_read > 0) forget_entries_as_read();
  state = {.known = true,
           .device = info.st_dev,
           .inode = info.st_ino,
           .size = info.st_size,
           .modified = info.st_mtim,
           .noted_at = std::time(nullptr),
           .bytes = std::move(bytes),
           .pages = std::move(pages),
           .entries_as_read = 0,
           .format = {},
           .bytes_kept = kept};
}

bool same_identity(const struct stat& info) {
  return info.st_dev == state.device && info.st_ino == state.inode && info.st_size == state.size &&
         info.st_mtim.tv_sec == state.modified.tv_sec && info.st_mtim.tv_nsec == state.modified.tv_nsec;
}

bool time_in_doubt() {
  const std::time_t gap = state.noted_at - state.modified.tv_sec;
  return gap <= kTimeDoubt && gap >= -kTimeDoubt;
}

// A regular file's bytes; the open never blocks.
bool read_file_bytes(const std::string& path, std::string& bytes, struct stat& info) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  std::array<char, 65536> buffer;
  bytes.clear();
  while (ok) {
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    bytes.append(buffer.data(), static_cast<std::size_t>(n));
  }
  ::close(fd);
  return ok;
}

struct FileLines {
  FileFormat format;
  std::vector<std::string> lines;
};

// The entries of a file's bytes as a save writes them: lines without their line ends and
// trailing blanks, the DOS end mark and a byte order mark taken off.
FileLines split_file(std::string_view raw) {
  while (!raw.empty() && raw.back() == kEndMark) raw.remove_suffix(1);
  FileLines file;
  file.format = detect_format(raw);
  for (std::size_t pos = 0; pos < raw.size();) {
    const std::size_t end = raw.find('\n', pos);
    std::string_view line = raw.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
    pos = end == std::string_view::npos ? raw.size() : end + 1;
    if (end != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
    file.lines.emplace_back(line);
  }
  return file;
}

std::vector<std::string> lines_in_memory() {
  std::vector<std::string> lines;
  lines.reserve(directory().entries.size());
  for (const auto& entry : directory().entries) {
    std::string line;
    append_entry_as_saved(line, *entry);
    lines.push_back(std::move(line));
  }
  return lines;
}

// The lines of `mine` that `base` has, in base's order, then the others in mine's.
std::vector<std::string> in_order_of(const std::vector<std::string>& base, const std::vector<std::string>& mine) {
  std::unordered_map<std::string_view, int> left;
  for (const std::string& line : mine) ++left[line];
  std::vector<std::string> ordered;
  ordered.reserve(mine.size());
  std::unordered_map<std::string_view, int> in_base;
  for (const std::string& line : base) {
    if (int& n = left[line]; n > 0) {
      --n;
      ++in_base[line];
      ordered.push_back(line);
    }
  }
  for (const std::string& line : mine) {
    if (int& n = in_base[line]; n > 0) --n;
    else ordered.push_back(line);
  }
  return ordered;
}

void to_utf8(std::vector<std::string>& lines) {
  for (std::string& line : lines) {
    if (!is_ascii(line)) line = cp437_to_utf8(line);
  }
}

}  // namespace

void disk_state_read(const struct stat& info, std::string_view bytes) {
  try {
    note(info, std::string(bytes));
  } catch (const std::bad_alloc&) {
    note(info, {}, false);
  }
}

void disk_state_read(const struct stat& info, FilePages&& pages) { note(info, {}, true, std::move(pages)); }

void disk_state_read_entries(const struct stat& info, int count, const FileFormat& format) {
  state.entries_as_read = 0;  // those of a file read before are gone with its entries
  note(info, {});
  state.entries_as_read = count;
  state.format = format;
}

void disk_state_forget() {
  if (state.entries_as_read > 0) forget_entries_as_read();
  state = DiskState{};
}

void disk_state_keep_bytes() {
  if (state.entries_as_read > 0) make_bytes_of_entries_as_read();
}

void disk_state_sorted() { state.sorted_here = true; }

DiskChange directory_disk_change(const std::string& path, std::string& now) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return DiskChange::gone;
  if (state.known && same_identity(info) && !time_in_doubt()) return DiskChange::same;
  if (!read_file_bytes(path, now, info)) return DiskChange::same;  // the save itself will say what is wrong
  if (state.known && state.bytes_kept && now == bytes_noted()) {
    note(info, std::move(now));  // touched, or saved again with the same entries
    now.clear();
    return DiskChange::same;
  }
  return DiskChange::changed;
}

void disk_state_written(const std::string& path) {
  std::string bytes;
  struct stat info {};
  if (read_file_bytes(path, bytes, info)) note(info, std::move(bytes));
  else disk_state_forget();
}

DiskMerge merge_with_disk(std::string_view now) {
  FileLines base = split_file(bytes_noted());
  FileLines theirs = split_file(now);
  std::vector<std::string> mine = lines_in_memory();
  const bool mine_utf8 = directory_format().utf8;
  if (!state.known) base.format.utf8 = mine_utf8;
  // Lines in different encodings are compared and written in UTF-8.
  const bool utf8 = mine_utf8 || base.format.utf8 || theirs.format.utf8;
  if (utf8 && !mine_utf8) to_utf8(mine);
  if (utf8 && !base.format.utf8) to_utf8(base.lines);
  if (utf8 && !theirs.format.utf8) to_utf8(theirs.lines);
  // A sort here moved entries that the other program did not change: compared in the
  // file's order, they are no change, and the merged directory is sorted again.
  if (state.sorted_here) mine = in_order_of(base.lines, mine);
  DiskMerge merge = merge_lines(base.lines, mine, theirs.lines);
  // Without the file as it was read, every entry here counts as added: nothing is lost, but
  // the user is asked first.
  if (state.known && !state.bytes_kept && merge.clashes.empty() && merge.kept.added + merge.kept.changed > 0)
    merge.clashes.push_back(mine.empty() ? std::string() : mine.front());
  merge.sort = state.sorted_here;
  merge.bom = theirs.format.utf8 ? theirs.format.bom : utf8 && directory_format().bom;
  merge.crlf = theirs.format.crlf;
  return merge;
}

std::string merged_bytes(const DiskMerge& merge, bool mine_only, std::size_t first, std::size_t count) {
  const std::vector<std::string>& lines = mine_only ? merge.lines_mine : merge.lines;
  std::string bytes;
  if (merge.bom) bytes += kBom;
  const std::size_t end = std::min(lines.size(), first + count);
  for (std::size_t i = std::min(first, end); i < end; ++i) (bytes += lines[i]) += merge.crlf ? "\r\n" : "\n";
  return bytes;
}
