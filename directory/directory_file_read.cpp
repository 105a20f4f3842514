// Reading the directory file: only a regular file, read once, its lines cut into entries.
#include "directory/directory_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

#include "directory/directory.h"
#include "directory/directory_disk.h"
#include "directory/directory_file_as_read.h"
#include "directory/directory_file_encoding.h"
#include "directory/directory_place.h"
#include "directory/file_pages.h"
#include "platform/files/file_descriptor.h"
#include "platform/files/link_rule.h"
#include "platform/files/user_places.h"
#include "platform/pc/console.h"
#include "platform/text/cp437.h"
#include "platform/text/locale_charset.h"

namespace {

constexpr char kEndMark = 0x1A;  // DOS end of file
// Every entry takes at most 80 characters of four UTF-8 bytes and a CR LF from the file,
// so the list is full long before this much is read; of the rest only the lines are counted.
constexpr std::size_t kMostBytesKept = static_cast<std::size_t>(kMaxEntries + 1) * (kLineWidth * 4 + 2) + 3;
// A file this much larger than a full list of the widest entries is no directory (a
// sparse file of gigabytes, a disk image): it is refused before a byte of it is read.
constexpr off_t kMostBytesOpened = static_cast<off_t>(4 * kMostBytesKept);

// The file's bytes, read once into pages of their own: a full directory is read on every
// start. Only the size the file had when it was opened is looked at.
struct FileContent {
  FilePages pages;
  long lines_not_kept = 0;  // lines that begin after what was kept
  bool whole = true;
  bool memory_ran_out = false;  // what was kept is what could be read before memory ran out
  std::string read_bytes;       // where no pages could be mapped: as much as could be read
  struct stat info {};          // the file as it was opened
  std::string_view kept() const { return pages.mapped() ? pages.view() : std::string_view(read_bytes); }
};

// Counts the lines that begin after the first `from` bytes of the file.
bool count_lines_after(int fd, std::size_t from, bool at_line_start, long& lines) {
  std::array<char, 65536> buffer;
  for (off_t at = static_cast<off_t>(from);;) {
    const ssize_t n = ::pread(fd, buffer.data(), buffer.size(), at);
    if (n == 0) return true;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    at += n;
    for (const char c : std::string_view(buffer.data(), static_cast<std::size_t>(n))) {
      if (at_line_start) ++lines;
      at_line_start = c == '\n';
    }
  }
}

// The first `bytes` of the file, in as few reads as it takes; fewer when it has fewer now.
bool read_into_pages(int fd, std::size_t bytes, FilePages& pages) {
  while (pages.size < bytes) {
    const ssize_t n = ::read(fd, pages.data() + pages.size, bytes - pages.size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    pages.size += static_cast<std::size_t>(n);
  }
  return true;
}

// Without room for the pages (a low address-space limit), the file is read in pieces,
// and what fits is kept: it is loaded, and the user told.
bool read_what_fits(int fd, std::size_t size, FileContent& content) {
  std::array<char, 65536> buffer;
  try {
    while (content.read_bytes.size() < size) {
      const ssize_t n = ::read(fd, buffer.data(), std::min(buffer.size(), size - content.read_bytes.size()));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return false;
      if (n == 0) return true;
      content.read_bytes.append(buffer.data(), static_cast<std::size_t>(n));
    }
  } catch (const std::bad_alloc&) {
    content.whole = false;
    content.memory_ran_out = true;
    return true;
  }
  return true;
}

// Reads the open file whole (content.info is its fstat). Of a file larger than the list
// can ever take, the rest is only counted.
bool read_regular_file(int fd, FileContent& content) {
  const auto size = static_cast<std::size_t>(std::max<off_t>(content.info.st_size, 0));
  const std::size_t kept = std::min(size, kMostBytesKept);
  if (kept == 0) return true;
  if (content.pages.map(kept)) {
    if (!read_into_pages(fd, kept, content.pages)) return false;
  } else {
    if (!read_what_fits(fd, kept, content)) return false;
    if (content.memory_ran_out) return true;
  }
  if (size == kept) return true;
  content.whole = false;
  const std::string_view read = content.kept();
  return count_lines_after(fd, kept, read.empty() || read.back() == '\n', content.lines_not_kept);
}

// Only 0x1A bytes at the very end are the DOS end-of-file mark; one with text after it is
// a character of its line.
std::string_view before_end_mark(std::string_view text) {
  while (!text.empty() && text.back() == kEndMark) text.remove_suffix(1);
  return text;
}

// Lines end at LF; a CR right before the LF belongs to the line end, any other CR is text.
struct LineCursor {
  std::string_view text;
  std::size_t pos = 0;

  bool next(std::string_view& line) {
    if (pos >= text.size()) return false;
    const std::size_t end = text.find('\n', pos);
    line = text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
    pos = end == std::string_view::npos ? text.size() : end + 1;
    if (end != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    return true;
  }
};

// Counted in blocks of 255 bytes, each with a byte-wide sum: a loop the compiler makes into
// vector instructions, several times as fast as std::count on a full directory.
std::size_t lines_in(std::string_view text) {
  constexpr std::size_t kBlock = 255;
  std::size_t ends = 0;
  for (std::size_t at = 0; at < text.size(); at += kBlock) {
    const std::string_view block = text.substr(at, kBlock);
    std::uint8_t in_block = 0;
    for (const char c : block) in_block = static_cast<std::uint8_t>(in_block + (c == '\n'));
    ends += in_block;
  }
  return ends + (!text.empty() && text.back() != '\n' ? 1 : 0);
}

bool add_entry(std::string_view chunk, std::string_view original) {
  if (!insert_entry_text(directory().entry_count, chunk)) return false;
  if (!original.empty() && cp437_to_utf8(chunk) != original) entry_set_original(*directory().entries.back(), original);
  return true;
}

struct LoadCounts {
  long lines = 0;
  long long_lines = 0;
  bool cut = false;
  bool memory_ran_out = false;
};

// A line longer than an entry goes on in the next entries, 80 characters each. `text` is
// what the entries show; in a UTF-8 file `raw` holds the line's bytes, so that each entry
// keeps the bytes it came from. Returns false when an entry could not be added.
bool add_line(std::string_view text, std::string_view raw, const std::vector<std::size_t>& starts) {
  std::size_t first = 0;
  do {
    const std::size_t count = std::min<std::size_t>(text.size() - first, kLineWidth);
    std::string_view original;
    if (!raw.empty()) {
      const std::size_t from = starts[first];
      const std::size_t to = first + count < starts.size() ? starts[first + count] : raw.size();
      original = raw.substr(from, to - from);
    }
    if (!add_entry(text.substr(first, count), original)) return false;
    first += count;
  } while (first < text.size());
  return true;
}

LoadCounts add_lines(std::string_view raw) {
  LoadCounts counts;
  // Untouched room costs no memory, and counting the lines first costs a pass over the file.
  try {
    directory().entries.reserve(kMaxEntries);
  } catch (const std::bad_alloc&) {
    // Then the list grows as entries come, as far as memory goes.
  }
  // Every line is at least one entry: their blocks come in one piece, not slab by slab.
  expect_entries(static_cast<int>(std::min<std::size_t>(lines_in(raw), kMaxEntries)));
  LineCursor cursor{raw};
  std::vector<std::size_t> starts;
  std::string decoded;
  // A file found to be all ASCII has no line to decode: its lines are not looked at again.
  const bool may_decode = directory_format().utf8 && !directory_format().ascii;
  try {
    for (std::string_view line; cursor.next(line);) {
      ++counts.lines;
      if (counts.cut) continue;
      std::string_view text = line;
      std::string_view bytes;
      starts.clear();
      if (may_decode && !is_ascii(line)) {
        decoded = utf8_to_cp437(line, &starts);
        text = decoded;
        bytes = line;
      }
      if (text.size() > static_cast<std::size_t>(kLineWidth)) ++counts.long_lines;
      counts.cut = !add_line(text, bytes, starts);
      // The list refuses an entry when it is full or when memory is out.
      if (counts.cut && directory().entry_count < kMaxEntries) counts.memory_ran_out = true;
    }
  } catch (const std::bad_alloc&) {
    counts.cut = true;
    counts.memory_ran_out = true;
  }
  return counts;
}

// Makes the directory of what was read of a file. `kept` is all of it when `whole`; else
// its first part, with `lines_not_kept` lines after it.
void load_content(std::string_view kept, bool whole, long lines_not_kept, bool memory_ran_out, const char* path,
                  LoadReport& report) {
  try {
    std::string_view raw = whole ? before_end_mark(kept) : kept;
    directory_format() = detect_format(raw);
    if (directory_format().ascii) directory_format().utf8 = locale_is_utf8();
    directory_clear();
    forget_hidden_characters();
    const LoadCounts counts = add_lines(raw);
    report = {.path = path,
              .lines_in_file = counts.lines + lines_not_kept,
              .entries_loaded = directory().entry_count,
              .cut = counts.cut || !whole,
              .long_lines = counts.long_lines,
              .memory_ran_out = counts.memory_ran_out || memory_ran_out};
  } catch (const std::bad_alloc&) {
    // Still the file that was asked for: what it gave is the directory, and the user is told.
    report = {.path = path,
              .lines_in_file = 0,
              .entries_loaded = directory().entry_count,
              .cut = true,
              .long_lines = 0,
              .memory_ran_out = true};
  }
}

// A link that a save would refuse to follow (another user's, in a shared folder) is not
// followed to read either: what it leads to would be shown, and copied when rescued.
bool refused_link(const char* path, LoadReport& report) {
  struct stat info {};
  if (::lstat(path, &info) != 0 || !S_ISLNK(info.st_mode) || ::stat(path, &info) != 0) return false;
  const ResolvedPath resolved = resolve_links_as_kernel_would(path);
  if (resolved.refusal.empty()) return false;
  report = {.path = path,
            .lines_in_file = 0,
            .entries_loaded = 0,
            .cut = false,
            .long_lines = 0,
            .refusal = resolved.refusal + ": it is not followed."};
  return true;
}

bool refused_size(const char* path, const struct stat& info, LoadReport& report) {
  if (info.st_size <= kMostBytesOpened) return false;
  const long long megabytes = static_cast<long long>(info.st_size / (1024 * 1024));
  report = {.path = path,
            .lines_in_file = 0,
            .entries_loaded = 0,
            .cut = false,
            .long_lines = 0,
            .refusal = std::string(path) + " is " + std::to_string(megabytes) + " MB, far more than " +
                       std::to_string(kMaxEntries) + " entries can be: it was not read."};
  return true;
}

// Only a regular file is a directory file: a FIFO would block the open or the read, a
// device such as /dev/zero never ends. The open itself never blocks.
bool load_file(const char* path, LoadReport& report) {
  report.refusal.clear();
  if (refused_link(path, report)) return false;
  FileDescriptor file(::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  FileContent content;
  if (file.fd < 0 || ::fstat(file.fd, &content.info) != 0 || !S_ISREG(content.info.st_mode)) return false;
  if (refused_size(path, content.info, report)) return false;
  if (load_file_as_read(file.fd, content.info, path, report)) return true;
  if (!read_regular_file(file.fd, content)) return false;
  load_content(content.kept(), content.whole, content.lines_not_kept, content.memory_ran_out, path, report);
  if (content.pages.mapped()) disk_state_read(content.info, std::move(content.pages));
  else disk_state_read(content.info, content.kept());
  return true;
}

void start_new_directory(const std::string& path, LoadReport& report) {
  directory_clear();
  forget_hidden_characters();
  disk_state_forget();
  directory_format() = {.crlf = false, .utf8 = true, .bom = false};
  report = {.path = path, .lines_in_file = 0, .entries_loaded = 0, .cut = false, .long_lines = 0, .new_file = true};
}

// "Can't open file" and why; the program ends.
bool say_refused(const LoadReport& report) {
  console_write("Can't open file\n");
  console_write(report.refusal + "\n");
  return false;
}

}  // namespace

bool load_directory(const char* argument, LoadReport& report) {
  if (argument != nullptr && load_file(argument, report)) {
    set_directory_file_path(argument);
    return true;
  }
  if (!report.refusal.empty()) return say_refused(report);
  const std::string fallback = default_directory_file();
  if (path_exists(fallback)) {
    if (load_file(fallback.c_str(), report)) {
      set_directory_file_path(fallback);
      return true;
    }
    if (!report.refusal.empty()) return say_refused(report);
    // A file that is there but cannot be read is never replaced by an empty directory.
    console_write("Can't open file\n");
    console_write("Check to make sure telvanto.dir is present.\n");
    return false;
  }
  // No directory anywhere: a new, empty one, made where the user named it, else in the
  // user's data folder, on the first save.
  const bool named_new = argument != nullptr && *argument != '\0' && !path_exists(argument);
  const std::string path = named_new ? std::string(argument) : fallback;
  start_new_directory(path, report);
  set_directory_file_path(path);
  return true;
}

DirectoryOpen open_directory_file(const char* path, LoadReport& report) {
  struct stat info {};
  if (::lstat(path, &info) != 0 && errno == ENOENT) {
    directory_clear();
    directory_format() = {.crlf = false, .utf8 = true, .bom = false};
    report = {.path = path, .lines_in_file = 0, .entries_loaded = 0, .cut = false, .long_lines = 0};
    return DirectoryOpen::missing;
  }
  // A file cut short by memory running out is not read: a tool would save or export it cut.
  return load_file(path, report) && !report.memory_ran_out ? DirectoryOpen::loaded : DirectoryOpen::unreadable;
}

bool read_directory_copy(const std::string& path, std::string& bytes) {
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW));
  struct stat info {};
  if (file.fd < 0 || ::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode)) return false;
  try {
    bytes.assign(std::min(static_cast<std::size_t>(std::max<off_t>(info.st_size, 0)), kMostBytesKept), '\0');
  } catch (const std::bad_alloc&) {
    return false;
  }
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = ::read(file.fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  bytes.resize(got);
  return true;
}

DirectoryOpen load_directory_bytes(std::string_view bytes, const char* name, LoadReport& report) {
  // Only as much as a file would be read of; the rest is counted, as for a file.
  const std::string_view kept = bytes.substr(0, std::min(bytes.size(), kMostBytesKept));
  long lines_after = 0;
  bool at_line_start = !kept.empty() && kept.back() == '\n';
  for (const char c : bytes.substr(kept.size())) {
    if (at_line_start) ++lines_after;
    at_line_start = c == '\n';
  }
  load_content(kept, kept.size() == bytes.size(), lines_after, false, name, report);
  return report.memory_ran_out ? DirectoryOpen::unreadable : DirectoryOpen::loaded;
}
