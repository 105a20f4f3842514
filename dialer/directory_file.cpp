#include "dialer/directory_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <new>
#include <optional>
#include <string_view>

#include "dialer/directory.h"
#include "platform/console.h"
#include "platform/cp437.h"

namespace {

constexpr const char* kDefaultFile = "telvanto.dir";
constexpr char kEndMark = 0x1A;  // DOS end of file

// How the loaded file was written; a save writes it the same way. A new file gets LF.
struct FileFormat {
  bool crlf = false;
  bool utf8 = false;
};
FileFormat format;

struct FileDescriptor {
  int fd = -1;
  explicit FileDescriptor(int f) : fd(f) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd >= 0) ::close(fd);
  }
};

// ---- Encodings --------------------------------------------------------------------------

// Valid UTF-8 with at least one non-ASCII character, every one of which CP437 can show.
bool is_cp437_in_utf8(std::string_view text) {
  bool non_ascii = false;
  for (std::size_t pos = 0; pos < text.size();) {
    const long c = utf8_next(text, pos);
    if (c < 0) return false;
    if (c < 0x80) continue;
    if (unicode_to_cp437(static_cast<char32_t>(c)) < 0) return false;
    non_ascii = true;
  }
  return non_ascii;
}

std::string utf8_to_cp437(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const long c = utf8_next(text, pos);
    out += static_cast<char>(c < 0x80 ? c : unicode_to_cp437(static_cast<char32_t>(c)));
  }
  return out;
}

std::string cp437_to_utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 2);
  for (char ch : text) {
    const auto byte = static_cast<unsigned char>(ch);
    if (byte < 0x80) out += ch;
    else utf8_append(out, cp437_to_unicode(byte));
  }
  return out;
}

// ---- Reading ----------------------------------------------------------------------------

std::optional<std::string> read_whole_file(const char* path) {
  FileDescriptor file(::open(path, O_RDONLY | O_CLOEXEC));
  struct stat info {};
  if (file.fd < 0 || ::fstat(file.fd, &info) != 0 || S_ISDIR(info.st_mode)) return std::nullopt;
  std::string content;
  std::array<char, 65536> buffer;
  try {
    for (;;) {
      const ssize_t n = ::read(file.fd, buffer.data(), buffer.size());
      if (n == 0) return content;
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return std::nullopt;
      content.append(buffer.data(), static_cast<std::size_t>(n));
    }
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

std::string_view before_end_mark(std::string_view text) { return text.substr(0, text.find(kEndMark)); }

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

FileFormat detect_format(std::string_view raw) {
  const std::size_t lf = raw.find('\n');
  return {.crlf = lf != std::string_view::npos && lf > 0 && raw[lf - 1] == '\r', .utf8 = is_cp437_in_utf8(raw)};
}

long count_lines(std::string_view text) {
  long lines = 0;
  LineCursor cursor{text};
  for (std::string_view line; cursor.next(line);) ++lines;
  return lines;
}

bool add_entry(std::string_view chunk) {
  std::array<char, kLineWidth> padded;
  padded.fill(' ');
  chunk.copy(padded.data(), chunk.size());
  return insert_entry(directory().entry_count, padded.data());
}

// A line longer than an entry goes on in the next entries, 80 characters each.
// Returns false when an entry could not be added (list full, memory out).
bool add_line(std::string_view line) {
  do {
    if (!add_entry(line.substr(0, kLineWidth))) return false;
    line.remove_prefix(std::min<std::size_t>(line.size(), kLineWidth));
  } while (!line.empty());
  return true;
}

bool load_file(const char* path, LoadReport& report) {
  const std::optional<std::string> content = read_whole_file(path);
  if (!content) return false;
  const std::string_view raw = before_end_mark(*content);
  try {
    format = detect_format(raw);
    const std::string text = format.utf8 ? utf8_to_cp437(raw) : std::string(raw);
    directory_clear();
    bool cut = false;
    LineCursor cursor{text};
    for (std::string_view line; !cut && cursor.next(line);) cut = !add_line(line);
    report = {.path = path, .lines_in_file = count_lines(text), .entries_loaded = directory().entry_count, .cut = cut};
    return true;
  } catch (const std::bad_alloc&) {
    directory_clear();
    return false;
  }
}

// ---- Writing ----------------------------------------------------------------------------

std::string_view trimmed(const DirectoryLine& line) {
  std::string_view text(line.text.data(), kLineWidth);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// The file's text in CP437. An entry that ends in CR keeps it by ending with CR LF even in
// an LF file: the reader takes the CR before the LF as part of the line end.
std::string directory_text() {
  std::string out;
  out.reserve(static_cast<std::size_t>(directory().entry_count) * 40);
  for (const auto& entry : directory().entries) {
    const std::string_view text = trimmed(*entry);
    out += text;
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
  explicit TempFile(std::string pattern) : path(std::move(pattern)), fd(::mkstemp(path.data())), created(fd >= 0) {}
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

SaveReport replace_file(const std::string& name, const std::string& target, std::string_view content) {
  struct stat old {};
  const bool exists = ::stat(target.c_str(), &old) == 0;
  if (!exists && errno != ENOENT) return failed(name + ": " + error_text());
  if (exists && S_ISDIR(old.st_mode)) return failed(name + " is a folder");
  // Mode bits rather than access(): as root access() allows everything.
  if (exists && (old.st_mode & 0222) == 0) return failed(name + " is read-only");

  const std::string folder = parent_folder(target);
  const std::size_t slash = target.rfind('/');
  TempFile temp(folder + "/." + target.substr(slash == std::string::npos ? 0 : slash + 1) + "-XXXXXX");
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
    format = {.crlf = false, .utf8 = true};
    report = {.path = path, .lines_in_file = 0, .entries_loaded = 0, .cut = false};
    return DirectoryOpen::missing;
  }
  return load_file(path, report) ? DirectoryOpen::loaded : DirectoryOpen::unreadable;
}

SaveReport write_directory_file(const char* path) {
  try {
    const std::string text = directory_text();
    // CP437 bytes that happen to read as UTF-8 would load as other characters: such a
    // file is written in UTF-8, so it loads back as the same entries.
    const bool utf8 = format.utf8 || is_cp437_in_utf8(text);
    const SaveReport report = replace_file(path, resolve_links(path), utf8 ? cp437_to_utf8(text) : text);
    if (report.ok) format.utf8 = utf8;
    return report;
  } catch (const std::bad_alloc&) {
    return failed("not enough memory to save " + std::string(path));
  }
}

bool directory_file_is_utf8() { return format.utf8; }
