#include "directory/directory_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string_view>
#include <vector>

#include "directory/directory.h"
#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/temp_file.h"

namespace {

constexpr const char* kDefaultFile = "telvanto.dir";
constexpr char kEndMark = 0x1A;  // DOS end of file

// How the loaded file was written; a save writes it the same way. A new file gets LF.
struct FileFormat {
  bool crlf = false;
  bool utf8 = false;
  bool bom = false;  // a UTF-8 byte order mark at the start: kept, never shown
};
FileFormat format;
// The bytes of the loaded entries that need them (DirectoryLine::original - 1). Only added
// to while a file loads: an entry copied or moved keeps its number and its bytes.
std::vector<std::string> originals;

constexpr std::string_view kBom = "\xEF\xBB\xBF";
// Every entry takes at most 80 characters of four UTF-8 bytes and a CR LF from the file,
// so the list is full long before this much is read; of the rest only the lines are counted.
constexpr std::size_t kMostBytesKept = static_cast<std::size_t>(kMaxEntries + 1) * (kLineWidth * 4 + 2) + 3;

struct FileDescriptor {
  int fd = -1;
  explicit FileDescriptor(int f) : fd(f) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd >= 0) ::close(fd);
  }
};

// ---- Reading ----------------------------------------------------------------------------

// The file's bytes, mapped from the page cache rather than copied: a full directory is
// read on every start. Only the size the file had when it was opened is looked at.
struct FileContent {
  void* mapped = MAP_FAILED;
  std::size_t size = 0;
  long lines_not_kept = 0;  // lines that begin after what was kept
  bool whole = true;
  bool memory_ran_out = false;  // what was kept is what could be read before memory ran out
  std::string read_bytes;       // where the file could not be mapped: as much as could be read
  FileContent() = default;
  FileContent(const FileContent&) = delete;
  FileContent& operator=(const FileContent&) = delete;
  ~FileContent() {
    if (mapped != MAP_FAILED) ::munmap(mapped, size);
  }
  std::string_view kept() const {
    if (mapped == MAP_FAILED) return read_bytes;
    return {static_cast<const char*>(mapped), size};
  }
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

// Without room for the mapping (a low address-space limit), the file is read in pieces,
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

// Only a regular file is a directory file: a FIFO would block the open or the read, a
// device such as /dev/zero never ends. The open itself never blocks. Of a file larger than
// the list can ever take, the rest is only counted.
bool read_regular_file(const char* path, FileContent& content) {
  FileDescriptor file(::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat info {};
  if (file.fd < 0 || ::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode)) return false;
  const auto size = static_cast<std::size_t>(std::max<off_t>(info.st_size, 0));
  const std::size_t kept = std::min(size, kMostBytesKept);
  if (kept == 0) return true;
  content.mapped = ::mmap(nullptr, kept, PROT_READ, MAP_PRIVATE | MAP_POPULATE, file.fd, 0);
  if (content.mapped == MAP_FAILED) {
    if (!read_what_fits(file.fd, kept, content)) return false;
    if (content.memory_ran_out) return true;
  } else {
    content.size = kept;
  }
  if (size == kept) return true;
  content.whole = false;
  return count_lines_after(file.fd, kept, content.kept().back() == '\n', content.lines_not_kept);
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

// A file that is valid UTF-8 with a byte order mark or a character beyond ASCII is UTF-8;
// anything else is CP437 bytes.
FileFormat detect_format(std::string_view& raw) {
  FileFormat found;
  const std::size_t lf = raw.find('\n');
  found.crlf = lf != std::string_view::npos && lf > 0 && raw[lf - 1] == '\r';
  const bool bom = raw.starts_with(kBom);
  const std::string_view body = bom ? raw.substr(kBom.size()) : raw;
  if ((bom || !is_ascii(body)) && utf8_is_valid(body)) {
    found.utf8 = true;
    found.bom = bom;
    raw = body;
  }
  return found;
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
  // An entry takes at most 80 characters and a line end from the file.
  const std::size_t most_bytes_per_entry = (format.utf8 ? 4 * kLineWidth : kLineWidth) + 2;
  expect_entries(static_cast<int>(std::min<std::size_t>(raw.size() / most_bytes_per_entry, kMaxEntries)));
  LineCursor cursor{raw};
  std::vector<std::size_t> starts;
  std::string decoded;
  try {
    for (std::string_view line; cursor.next(line);) {
      ++counts.lines;
      if (counts.cut) continue;
      std::string_view text = line;
      std::string_view bytes;
      starts.clear();
      if (format.utf8 && !is_ascii(line)) {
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
    format = detect_format(raw);
    directory_clear();
    originals.clear();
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

bool load_file(const char* path, LoadReport& report) {
  FileContent content;
  if (!read_regular_file(path, content)) return false;
  load_content(content.kept(), content.whole, content.lines_not_kept, content.memory_ran_out, path, report);
  return true;
}

// ---- Writing ----------------------------------------------------------------------------

std::string_view trimmed(const DirectoryLine& line) {
  std::string_view text(line.text.data(), kLineWidth);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

std::string_view without_trailing_blanks(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// The entry still shows what its bytes in the file show.
bool shows_original(const DirectoryLine& line) {
  std::string shown = utf8_to_cp437(originals[line.original - 1]);
  if (shown.size() > static_cast<std::size_t>(kLineWidth)) return false;
  shown.resize(kLineWidth, ' ');
  return std::string_view(line.text.data(), kLineWidth) == shown;
}

// The file's bytes: in CP437, or in UTF-8 where an entry the user did not change is written
// as it was read and a changed one as what it shows. An entry that ends in CR keeps it by
// ending with CR LF even in an LF file: the reader takes the CR before the LF as part of the
// line end.
void append_entry_bytes(std::string& out, const DirectoryLine& entry, bool utf8) {
  const std::string_view text = trimmed(entry);
  if (!utf8) out += text;
  else if (entry.original != 0 && shows_original(entry))
    out += without_trailing_blanks(originals[entry.original - 1]);
  else out += cp437_to_utf8(text);
}

std::string directory_bytes(bool utf8) {
  std::string out;
  out.reserve(static_cast<std::size_t>(directory().entry_count) * 40);
  if (utf8 && format.bom) out += kBom;
  for (const auto& entry : directory().entries) {
    append_entry_bytes(out, *entry, utf8);
    const std::string_view text = trimmed(*entry);
    out += format.crlf || (!text.empty() && text.back() == '\r') ? "\r\n" : "\n";
  }
  return out;
}

std::string parent_folder(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The file a chain of symbolic links ends at (which need not exist yet).
std::string resolve_links(std::string path) {
  for (int hop = 0; hop < 40; ++hop) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    std::array<char, 4096> target;
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n < 0 || static_cast<std::size_t>(n) == target.size()) return path;
    const std::string link(target.data(), static_cast<std::size_t>(n));
    path = link.front() == '/' ? link : parent_folder(path) + "/" + link;
  }
  return path;
}

mode_t new_file_mode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

bool write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// The new file beside the old one; removed again unless it was renamed into place.
struct TempFile {
  std::string path;
  int fd;
  bool placed = false;
  TempFile(const std::string& folder, const std::string& name) : fd(temp_file_create(folder, name, path)), created(fd >= 0) {}
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile() {
    if (fd >= 0) ::close(fd);
    if (created && !placed) ::unlink(path.c_str());
  }
  bool close() {
    const int f = fd;
    fd = -1;
    return ::close(f) == 0;
  }

 private:
  bool created;
};

std::string error_text() { return std::strerror(errno); }

SaveReport failed(std::string reason) { return {.ok = false, .reason = std::move(reason)}; }

void sync_folder(const std::string& folder) {
  FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.fd >= 0) ::fsync(dir.fd);
}

bool reads_back(int fd, std::string_view content) {
  std::string back(content.size() + 1, '\0');
  std::size_t got = 0;
  while (got < back.size()) {
    const ssize_t n = ::pread(fd, back.data() + got, back.size() - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return std::string_view(back.data(), got) == content;
}

// A file with other hard links, or in a folder where no new file can be made, is written
// where it is: a new file renamed over it would leave the other links on the old content,
// or could not be made at all. Written, flushed and read back; any failure is reported.
SaveReport write_in_place(const std::string& name, const std::string& target, std::string_view content) {
  FileDescriptor file(::open(target.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (file.fd < 0) return failed("cannot write " + name + ": " + error_text());
  struct stat info {};
  if (::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode)) return failed(name + " is not a regular file");
  // Room first: a disk that fills up, or the file size limit, must stop the save before a
  // byte of the old content is overwritten.
  rlimit size_limit {};
  if (::getrlimit(RLIMIT_FSIZE, &size_limit) == 0 && size_limit.rlim_cur != RLIM_INFINITY &&
      content.size() > size_limit.rlim_cur)
    return failed("cannot write " + name + ": " + std::strerror(EFBIG));
  if (static_cast<off_t>(content.size()) > info.st_size) {
    if (const int error = ::posix_fallocate(file.fd, 0, static_cast<off_t>(content.size())); error != 0) {
      [[maybe_unused]] const int restored = ::ftruncate(file.fd, info.st_size);  // its old length
      return failed("cannot write " + name + ": " + std::strerror(error));
    }
  }
  if (!write_all(file.fd, content) || ::ftruncate(file.fd, static_cast<off_t>(content.size())) != 0 ||
      ::fsync(file.fd) != 0)
    return failed("cannot write " + name + ": " + error_text());
  if (!reads_back(file.fd, content)) return failed(name + " does not read back as it was written");
  return {.ok = true, .reason = {}};
}

SaveReport replace_file(const std::string& name, const std::string& target, std::string_view content) {
  struct stat old {};
  const bool exists = ::stat(target.c_str(), &old) == 0;
  if (!exists && errno != ENOENT) return failed(name + ": " + error_text());
  if (exists && S_ISDIR(old.st_mode)) return failed(name + " is a folder");
  // Mode bits rather than access(): as root access() allows everything.
  if (exists && (old.st_mode & 0222) == 0) return failed(name + " is read-only");
  const bool in_place_possible = exists && S_ISREG(old.st_mode);
  if (in_place_possible && old.st_nlink > 1) return write_in_place(name, target, content);

  const std::string folder = parent_folder(target);
  const std::size_t slash = target.rfind('/');
  const std::string file_name = target.substr(slash == std::string::npos ? 0 : slash + 1);
  // What an earlier save killed in mid-write left behind.
  temp_file_remove_stale(folder, file_name);
  TempFile temp(folder, file_name);
  if (temp.fd < 0 && in_place_possible) return write_in_place(name, target, content);
  if (temp.fd < 0) return failed("cannot create a file beside " + name + ": " + error_text());
  if (!write_all(temp.fd, content) || ::fsync(temp.fd) != 0) return failed("cannot write " + name + ": " + error_text());
  if (exists && (old.st_uid != ::geteuid() || old.st_gid != ::getegid())) {
    // Keeps the owner when allowed (root saving someone's file); otherwise the saver owns it.
    if (::fchown(temp.fd, old.st_uid, old.st_gid) != 0) {
    }
  }
  if (::fchmod(temp.fd, exists ? old.st_mode & 07777 : new_file_mode()) != 0 || !temp.close())
    return failed("cannot write " + name + ": " + error_text());
  if (::rename(temp.path.c_str(), target.c_str()) != 0) return failed("cannot replace " + name + ": " + error_text());
  temp.placed = true;
  sync_folder(folder);
  return {.ok = true, .reason = {}};
}

}  // namespace

bool load_directory(const char* argument, LoadReport& report) {
  if (argument != nullptr && load_file(argument, report)) return true;
  if (load_file(kDefaultFile, report)) return true;
  console_write("Can't open file\n");
  console_write("Check to make sure telvanto.dir is present.\n");
  return false;
}

DirectoryOpen open_directory_file(const char* path, LoadReport& report) {
  struct stat info {};
  if (::lstat(path, &info) != 0 && errno == ENOENT) {
    directory_clear();
    format = {.crlf = false, .utf8 = true, .bom = false};
    report = {.path = path, .lines_in_file = 0, .entries_loaded = 0, .cut = false, .long_lines = 0};
    return DirectoryOpen::missing;
  }
  // A file cut short by memory running out is not read: a tool would save or export it cut.
  return load_file(path, report) && !report.memory_ran_out ? DirectoryOpen::loaded : DirectoryOpen::unreadable;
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

SaveReport write_directory_file(const char* path) {
  try {
    std::string bytes = directory_bytes(format.utf8);
    // CP437 bytes that happen to read as UTF-8 would load as other characters: such a
    // file is written in UTF-8, so it loads back as the same entries.
    const bool utf8 = format.utf8 || (!is_ascii(bytes) && utf8_is_valid(bytes));
    if (utf8 && !format.utf8) bytes = cp437_to_utf8(bytes);
    const SaveReport report = replace_file(path, resolve_links(path), bytes);
    if (report.ok) format.utf8 = utf8;
    return report;
  } catch (const std::bad_alloc&) {
    return failed("not enough memory to save " + std::string(path));
  }
}

bool directory_file_is_utf8() { return format.utf8; }

void append_entry_as_saved(std::string& out, const DirectoryLine& line) { append_entry_bytes(out, line, format.utf8); }

std::string_view entry_original(const DirectoryLine& line) {
  return line.original == 0 ? std::string_view{} : std::string_view(originals[line.original - 1]);
}

void entry_set_original(DirectoryLine& line, std::string_view bytes) {
  if (bytes.empty()) {
    line.original = 0;
    return;
  }
  originals.emplace_back(bytes);
  line.original = static_cast<std::uint32_t>(originals.size());
}
