#include "directory/directory_file_encoding.h"

#include <cstdint>
#include <vector>

#include "directory/directory_file.h"
#include "platform/cp437.h"

namespace {

FileFormat format;
// The bytes of the loaded entries that need them (DirectoryLine::original - 1). Only added
// to while a file loads: an entry copied or moved keeps its number and its bytes.
std::vector<std::string> originals;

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

}  // namespace

FileFormat& directory_format() { return format; }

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

void forget_originals() { originals.clear(); }

std::string_view entry_trimmed(const DirectoryLine& line) {
  return without_trailing_blanks(std::string_view(line.text.data(), kLineWidth));
}

void append_entry_bytes(std::string& out, const DirectoryLine& entry, bool utf8) {
  const std::string_view text = entry_trimmed(entry);
  if (!utf8) out += text;
  else if (entry.original != 0 && shows_original(entry))
    out += without_trailing_blanks(originals[entry.original - 1]);
  else out += cp437_to_utf8(text);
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
