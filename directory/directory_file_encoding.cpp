/*
 * Detects a file's line ends and encoding from its bytes, and turns entries back into bytes by the
 * one format record that loading sets and append_entry_as_saved follows.
 */
#include "directory/directory_file_encoding.h"

#include "directory/directory_file.h"
#include "platform/text/cp437.h"

namespace {

FileFormat format;

std::string_view without_trailing_blanks(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

}  // namespace

FileFormat& directory_format() { return format; }

FileFormat detect_format(std::string_view& raw) {
  FileFormat found;
  const std::size_t lf = raw.find('\n');
  // The first LF decides for the whole file: "a\r\nb\n" counts as CR LF.
  found.crlf = lf != std::string_view::npos && lf > 0 && raw[lf - 1] == '\r';
  const bool bom = raw.starts_with(kBom);
  const std::string_view body = bom ? raw.substr(kBom.size()) : raw;
  found.ascii = !bom && is_ascii(body);
  // With a mark but invalid UTF-8 after it, `raw` keeps the mark, whose three bytes then load as
  // CP437 text.
  if ((bom || !found.ascii) && utf8_is_valid(body)) {
    found.utf8 = true;
    found.bom = bom;
    raw = body;
  }
  return found;
}

// The view points into `line`, so it must not outlive the entry.
std::string_view entry_trimmed(const DirectoryLine& line) {
  return without_trailing_blanks(std::string_view(line.text.data(), kLineWidth));
}

void append_entry_bytes(std::string& out, const DirectoryLine& entry, bool utf8) {
  const std::string_view text = entry_trimmed(entry);
  // Text holds one byte per cell, so text.size() below is also the number of cells to write.
  if (!utf8) out += text;
  else if (entry.original != 0) append_cells_utf8(out, entry, text.size());
  else cp437_append_utf8(out, text);
}

bool directory_file_is_utf8() { return format.utf8; }

void append_entry_as_saved(std::string& out, const DirectoryLine& line) { append_entry_bytes(out, line, format.utf8); }
