// Loading a directory file that a save would write again byte for byte, from small pieces.
#include "directory/directory_file_as_read.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "directory/directory.h"
#include "directory/directory_disk.h"
#include "directory/directory_file_encoding.h"
#include "directory/hidden_characters.h"
#include "directory/line_ends.h"
#include "platform/cp437.h"
#include "platform/locale_charset.h"

namespace {

// Small enough that its pages are few, large enough that the reads are few. A line must
// fit in it: an entry's line is at most 80 characters of four bytes and a CR LF.
constexpr std::size_t kPieceBytes = 65536;

// Reads the file's `size` bytes from its start in pieces into `buffer` and hands `take`
// each run of whole lines, each ended by LF. False when a read fails, the file has fewer
// bytes now, a line does not fit in the buffer, the last byte does not end a line, or
// `take` returns false.
template <typename Take>
bool read_whole_lines(int fd, std::size_t size, std::span<char> buffer, Take&& take) {
  std::size_t held = 0;  // the start of a line from the piece before, at the buffer's start
  for (std::size_t at = 0; at < size;) {
    const std::size_t want = std::min(buffer.size() - held, size - at);
    if (want == 0) return false;
    const ssize_t n = ::pread(fd, buffer.data() + held, want, static_cast<off_t>(at));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    at += static_cast<std::size_t>(n);
    held += static_cast<std::size_t>(n);
    const std::string_view piece(buffer.data(), held);
    const std::size_t last = piece.rfind('\n');
    if (last == std::string_view::npos) continue;
    if (!take(piece.substr(0, last + 1))) return false;
    held -= last + 1;
    std::memmove(buffer.data(), buffer.data() + last + 1, held);
  }
  return held == 0;
}

// The first pass: the file's format, found as detect_format finds it on the whole file.
struct Survey {
  bool first = true;
  bool bom = false;
  bool crlf = false;
  bool ascii = true;      // of the text after a byte order mark
  bool utf8_valid = true;  // the same
  long lines = 0;

  bool take(std::string_view lines_run) {
    if (first) {
      first = false;
      bom = lines_run.starts_with(kBom);
      const std::size_t lf = lines_run.find('\n');
      crlf = lf > 0 && lines_run[lf - 1] == '\r';
      if (bom) lines_run.remove_prefix(kBom.size());
    }
    lines += static_cast<long>(count_line_ends(lines_run));
    if (lines > kMaxEntries) return false;
    if (ascii && is_ascii(lines_run)) return true;
    ascii = false;
    utf8_valid = utf8_valid && utf8_is_valid(lines_run);
    return true;
  }

  FileFormat format() const {
    FileFormat found;
    found.crlf = crlf;
    found.ascii = !bom && ascii;
    if ((bom || !found.ascii) && utf8_valid) {
      found.utf8 = true;
      found.bom = bom;
    }
    return found;
  }
};

// The second pass: each line made an entry, as long as a save would write it back as it is.
struct Entries {
  FileFormat format;
  bool strip_bom = false;   // the first run begins with the byte order mark of a UTF-8 file
  bool may_decode = false;  // lines beyond ASCII are UTF-8
  std::uint16_t lines = 0;
  std::string decoded;
  std::vector<std::size_t> starts;
  std::string saved;

  bool take(std::string_view lines_run) {
    if (strip_bom) {
      lines_run.remove_prefix(kBom.size());
      strip_bom = false;
    }
    for (std::size_t pos = 0; pos < lines_run.size();) {
      const std::size_t end = lines_run.find('\n', pos);
      std::string_view line = lines_run.substr(pos, end - pos);
      pos = end + 1;
      const bool cr = !line.empty() && line.back() == '\r';
      if (cr != format.crlf) return false;
      if (cr) line.remove_suffix(1);
      if (!line.empty() && line.back() == ' ') return false;
      if (!add(line)) return false;
    }
    return true;
  }

  bool add(std::string_view line) {
    const bool decode = may_decode && !is_ascii(line);
    if (decode) decoded = utf8_to_cp437(line, &starts);
    const std::string_view text = decode ? std::string_view(decoded) : line;
    if (text.size() > static_cast<std::size_t>(kLineWidth)) return false;
    if (!insert_entry_text(directory().entry_count, text)) return false;
    DirectoryLine& entry = *directory().entries.back();
    entry.as_read = ++lines;
    if (!decode) return true;
    if (cp437_to_utf8(text) != line) entry_set_original(entry, line);
    saved.clear();
    append_entry_bytes(saved, entry, true);
    return saved == line;
  }
};

bool unchanged_since(int fd, const struct stat& info) {
  struct stat now {};
  return ::fstat(fd, &now) == 0 && now.st_size == info.st_size && now.st_mtim.tv_sec == info.st_mtim.tv_sec &&
         now.st_mtim.tv_nsec == info.st_mtim.tv_nsec;
}

}  // namespace

bool load_file_as_read(int fd, const struct stat& info, const char* path, LoadReport& report) {
  if (info.st_size <= 0) return false;
  const auto size = static_cast<std::size_t>(info.st_size);
  std::array<char, kPieceBytes> buffer;
  Survey survey;
  if (!read_whole_lines(fd, size, buffer, [&](std::string_view run) { return survey.take(run); })) return false;

  Entries entries;
  entries.format = survey.format();
  entries.strip_bom = entries.format.bom;
  entries.may_decode = entries.format.utf8 && !entries.format.ascii;
  directory_format() = entries.format;
  if (directory_format().ascii) directory_format().utf8 = locale_is_utf8();
  directory_clear();
  forget_hidden_characters();
  expect_entries(static_cast<int>(survey.lines));
  try {
    directory().entries.reserve(static_cast<std::size_t>(survey.lines));
    if (!read_whole_lines(fd, size, buffer, [&](std::string_view run) { return entries.take(run); })) return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (entries.lines != survey.lines || !unchanged_since(fd, info)) return false;

  report = {.path = path,
            .lines_in_file = survey.lines,
            .entries_loaded = directory().entry_count,
            .cut = false,
            .long_lines = 0};
  disk_state_read_entries(info, directory().entry_count, directory_format());
  return true;
}
