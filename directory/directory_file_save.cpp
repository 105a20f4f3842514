// Saving the directory file: its bytes in the format it was read in, replacing the old file.
#include "directory/directory_file.h"

#include <new>
#include <string>

#include "directory/directory.h"
#include "directory/directory_file_encoding.h"
#include "platform/files/file_create_new.h"
#include "platform/files/file_replace.h"
#include "platform/text/cp437.h"

namespace {

// An entry that ends in CR keeps it by ending with CR LF even in an LF file: the reader
// takes the CR before the LF as part of the line end.
std::string directory_bytes(bool utf8) {
  // Room for the longest entries: the string never grows, so the bytes are never copied,
  // and the pages of the room not written are never touched.
  const std::size_t most_per_entry = (utf8 ? 3 : 1) * static_cast<std::size_t>(kLineWidth) + 2;
  std::string out;
  out.reserve(static_cast<std::size_t>(directory().entry_count) * most_per_entry + kBom.size());
  if (utf8 && directory_format().bom) out += kBom;
  for (const auto& entry : directory().entries) {
    append_entry_bytes(out, *entry, utf8);
    const std::string_view text = entry_trimmed(*entry);
    out += directory_format().crlf || (!text.empty() && text.back() == '\r') ? "\r\n" : "\n";
  }
  return out;
}

// The file's bytes, and whether they are UTF-8.
std::string file_bytes(bool& utf8) {
  const FileFormat& format = directory_format();
  // A file of ASCII alone has no CP437 bytes to keep: it takes UTF-8 for characters that
  // only UTF-8 holds (an imported name), rather than lose them.
  const bool utf8_wanted = format.utf8 || (format.ascii && directory_has_hidden_characters());
  std::string bytes = directory_bytes(utf8_wanted);
  // CP437 bytes that happen to read as UTF-8 would load as other characters: such a
  // file is written in UTF-8, so it loads back as the same entries.
  utf8 = utf8_wanted || (!is_ascii(bytes) && utf8_is_valid(bytes));
  if (utf8 && !utf8_wanted) bytes = cp437_to_utf8(bytes);
  return bytes;
}

}  // namespace

SaveReport write_directory_copy(const std::string& path, unsigned mode, bool& name_taken) {
  name_taken = false;
  try {
    bool utf8 = false;
    const std::string bytes = file_bytes(utf8);
    FileCreateResult made = file_create_new(path, bytes, static_cast<mode_t>(mode));
    name_taken = made.name_taken;
    return {.ok = made.ok, .reason = std::move(made.reason)};
  } catch (const std::bad_alloc&) {
    return {.ok = false, .reason = "not enough memory to save " + path};
  }
}

SaveReport write_directory_file(const char* path) {
  try {
    FileFormat& format = directory_format();
    bool utf8 = false;
    const std::string bytes = file_bytes(utf8);
    FileReplaceResult replaced = file_replace(path, bytes);
    if (replaced.ok) {
      format.utf8 = utf8;
      format.ascii = format.ascii && is_ascii(bytes);
    }
    return {.ok = replaced.ok, .reason = std::move(replaced.reason)};
  } catch (const std::bad_alloc&) {
    return {.ok = false, .reason = "not enough memory to save " + std::string(path)};
  }
}
