#include "contacts/contacts.h"

#include <algorithm>
#include <cctype>

#include "contacts/charsets.h"
#include "contacts/csv_reader.h"
#include "contacts/vcard_reader.h"
#include "platform/text/cp437.h"

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

bool begins_with_vcard(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return false;
  constexpr std::string_view kBegin = "begin:vcard";
  if (text.size() - first < kBegin.size()) return false;
  for (std::size_t i = 0; i < kBegin.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[first + i])) != kBegin[i]) return false;
  }
  return true;
}

// Whether the text is whole UTF-8, told a piece at a time so that a mapped file's pages can
// be given back as the check goes on. Pieces end before a byte that starts a character, so
// a character is never split between two.
bool is_utf8(std::string_view text, const ReadProgress& progress) {
  constexpr std::size_t kPiece = 256 * 1024;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = std::min(text.size(), start + kPiece);
    while (end < text.size() && end > start && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    if (end == start) end = std::min(text.size(), start + kPiece);
    if (!utf8_is_valid(text.substr(start, end - start))) return false;
    if (progress) progress(end);
    start = end;
  }
  return true;
}

}  // namespace

void cut_field(std::string& text, std::size_t most) {
  if (text.size() <= most) return;
  std::size_t end = most;
  // Back to the first byte of the character the cut would split.
  for (int back = 0; back < 3 && end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80; ++back) --end;
  text.resize(end);
}

ContactsRead read_contacts(std::string_view text, const ContactSink& sink, const ReadProgress& progress) {
  std::string converted;
  // Progress is told only for the text given: not for a converted copy of it.
  const ReadProgress none;
  const ReadProgress* told = &progress;
  if (utf16_to_utf8(text, converted)) {
    text = converted;
    told = &none;
  }
  if (text.starts_with(kUtf8Bom)) text.remove_prefix(kUtf8Bom.size());
  if (text.find_first_not_of(" \t\r\n") == std::string_view::npos)
    return {.ok = false, .error = "the file is empty", .contacts = {}};
  // A vCard says in each value which character set it uses; a CSV file says nothing.
  if (begins_with_vcard(text)) return read_vcards(text, sink, *told);
  // Text that is UTF-8 already is read where it lies: no second copy of the whole file.
  std::string converted_csv;
  if (!is_utf8(text, *told)) {
    text = converted_csv = to_utf8(text);
    told = &none;
  }
  if (looks_like_contacts_csv(text)) return read_csv_contacts(text, sink, *told);
  return {.ok = false, .error = "neither a vCard file nor CSV whose header line names a phone column", .contacts = {}};
}
