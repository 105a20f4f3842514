// Loading a directory file that a save would write again byte for byte, from small pieces.
#include "directory/directory_file_as_read.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "directory/directory.h"
#include "directory/directory_disk.h"
#include "directory/directory_file_encoding.h"
#include "directory/hidden_characters.h"
#include "platform/text/cp437.h"
#include "platform/text/locale_charset.h"

namespace {

// Small enough that its pages are few, large enough that the reads are few. A line must
// fit in it: an entry's line is at most 80 characters of four bytes and a CR LF.
constexpr std::size_t kPieceBytes = 65536;

// Where the line at `at` ends: its LF, looked for 16 bytes at a time in the 80 bytes that
// may be read there, else by memchr (80 bytes or more before the LF: a full line, its CR,
// UTF-8). Most lines are short, and a call of memchr for each cost more than the search:
// a full directory loaded 0.13 ms sooner.
const char* line_feed_from(const char* at, const char* end) {
  using Piece = signed char __attribute__((vector_size(16)));
  if constexpr (std::endian::native == std::endian::little) {
    const Piece feeds = Piece{} + '\n';
    for (std::size_t i = 0; i < kLineWidth; i += sizeof(Piece)) {
      Piece piece;
      std::memcpy(&piece, at + i, sizeof piece);
      const Piece found = piece == feeds;
      std::array<std::uint64_t, 2> halves;
      std::memcpy(halves.data(), &found, sizeof found);
      // The first byte found is the lowest set one. The run ends in an LF, so the first
      // one from `at` is this line's.
      if (halves[0] != 0) return at + i + static_cast<std::size_t>(std::countr_zero(halves[0]) / 8);
      if (halves[1] != 0) return at + i + 8 + static_cast<std::size_t>(std::countr_zero(halves[1]) / 8);
    }
  }
  return static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)));
}

// Reads the file's `size` bytes from its start in pieces into `buffer` and hands `take`
// each run of whole lines, each ended by LF. Every run is followed in the buffer by at
// least kLineWidth bytes that may be read (append_entry_from). False when a read fails,
// the file has fewer bytes now, a line does not fit in the buffer, the last byte does not
// end a line, or `take` returns false.
template <typename Take>
bool read_whole_lines(int fd, std::size_t size, std::span<char> buffer, Take&& take) {
  const std::size_t room = buffer.size() - kLineWidth;
  std::size_t held = 0;  // the start of a line from the piece before, at the buffer's start
  for (std::size_t at = 0; at < size;) {
    const std::size_t want = std::min(room - held, size - at);
    if (want == 0) return false;
    const ssize_t n = ::pread(fd, buffer.data() + held, want, static_cast<off_t>(at));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    at += static_cast<std::size_t>(n);
    held += static_cast<std::size_t>(n);
    std::memset(buffer.data() + held, 0, kLineWidth);
    const std::string_view piece(buffer.data(), held);
    const std::size_t last = piece.rfind('\n');
    if (last == std::string_view::npos) continue;
    if (!take(piece.substr(0, last + 1))) return false;
    held -= last + 1;
    std::memmove(buffer.data(), buffer.data() + last + 1, held);
  }
  return held == 0;
}

// Each line made an entry, for as long as a save would write it back as it is. The file's
// format is what detect_format finds on the whole file; it is settled here as the lines
// come: the line end by the first line, the encoding by the first run beyond ASCII (lines
// of ASCII are the same entries either way). A file that looks like UTF-8 there but is not
// further on is CP437 after all: then the lines read so far were decoded wrongly, and the
// load gives up.
struct Lines {
  enum class Text { ascii, utf8, cp437 };
  bool first = true;
  bool crlf = false;
  bool bom = false;
  Text text = Text::ascii;
  std::uint16_t count = 0;
  std::string decoded;
  std::string saved;

  bool take(std::string_view run) {
    if (first) {
      first = false;
      const std::size_t lf = run.find('\n');
      crlf = lf > 0 && run[lf - 1] == '\r';
      if (run.starts_with(kBom)) {
        bom = utf8_is_valid(run.substr(kBom.size()));
        text = bom ? Text::utf8 : Text::cp437;
        if (bom) run.remove_prefix(kBom.size());
      }
    }
    if (text != Text::cp437 && !is_ascii(run)) {
      const bool utf8 = utf8_is_valid(run);
      if (text == Text::utf8 && !utf8) return false;
      text = utf8 ? Text::utf8 : Text::cp437;
    }
    for (const char *at = run.data(), *end = at + run.size(); at < end;) {
      const char* lf = line_feed_from(at, end);
      std::size_t n = static_cast<std::size_t>(lf - at);
      const bool cr = n > 0 && at[n - 1] == '\r';
      if (cr != crlf) return false;
      if (cr) --n;
      if (n > 0 && at[n - 1] == ' ') return false;
      if (!add(at, n)) return false;
      at = lf + 1;
    }
    return true;
  }

  // `line` runs on in the buffer (read_whole_lines).
  bool add(const char* line, std::size_t n) {
    if (text == Text::utf8 && !is_ascii({line, n})) return add_decoded({line, n});
    if (n > static_cast<std::size_t>(kLineWidth)) return false;
    DirectoryLine* entry = append_entry_from(line, n);
    if (entry == nullptr) return false;
    entry->as_read = ++count;
    return true;
  }

  // A UTF-8 line with characters beyond ASCII, kept as an entry only when the entry is
  // written back as the same bytes.
  bool add_decoded(std::string_view line) {
    decoded = utf8_to_cp437(line);
    if (decoded.size() > static_cast<std::size_t>(kLineWidth)) return false;
    if (!insert_entry_text(directory().entry_count, decoded)) return false;
    DirectoryLine& entry = *directory().entries.back();
    entry.as_read = ++count;
    if (cp437_to_utf8(decoded) != line) entry_set_original(entry, line);
    saved.clear();
    append_entry_bytes(saved, entry, true);
    return saved == line;
  }

  FileFormat format() const {
    return {.crlf = crlf, .utf8 = text == Text::utf8, .bom = bom, .ascii = text == Text::ascii};
  }
};

// A file from an editor that leaves the last line without its line end is seen to be no
// such file before any of it is read.
bool ends_a_line(int fd, std::size_t size) {
  char last = 0;
  return ::pread(fd, &last, 1, static_cast<off_t>(size - 1)) == 1 && last == '\n';
}

bool unchanged_since(int fd, const struct stat& info) {
  struct stat now {};
  return ::fstat(fd, &now) == 0 && now.st_size == info.st_size && now.st_mtim.tv_sec == info.st_mtim.tv_sec &&
         now.st_mtim.tv_nsec == info.st_mtim.tv_nsec;
}

}  // namespace

bool load_file_as_read(int fd, const struct stat& info, const char* path, LoadReport& report) {
  const auto size = static_cast<std::size_t>(std::max<off_t>(info.st_size, 0));
  if (size == 0 || !ends_a_line(fd, size)) return false;
  directory_clear();
  forget_hidden_characters();
  try {
    // Untouched room costs no memory.
    directory().entries.reserve(kMaxEntries);
    std::array<char, kPieceBytes + kLineWidth> buffer;
    Lines lines;
    const auto take = [&](std::string_view run) { return lines.take(run); };
    if (!read_whole_lines(fd, size, buffer, take)) return false;
    if (!unchanged_since(fd, info)) return false;
    directory_format() = lines.format();
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (directory_format().ascii) directory_format().utf8 = locale_is_utf8();
  report = {.path = path,
            .lines_in_file = directory().entry_count,
            .entries_loaded = directory().entry_count,
            .cut = false,
            .long_lines = 0};
  disk_state_read_entries(info, directory().entry_count, directory_format());
  return true;
}
