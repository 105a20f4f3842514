#include "contacts/contacts_export.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <string>

#include "contacts/command_input.h"
#include "contacts/contact_entry.h"
#include "contacts/home_region.h"
#include "contacts/phone_numbers.h"
#include "directory/directory.h"
#include "directory/directory_file.h"
#include "directory/directory_place.h"
#include "platform/text/printable_text.h"

namespace {

// File names and what files hold reach the terminal escaped, never as control sequences.
void say(const std::string& text) { std::fprintf(stderr, "telvanto: %s\n", printable_text(text).c_str()); }

// An entry's number for address books: with a home region the first number found on the
// line, as a tel: URI in international form and for people ("+1 617-555-0100"); else the
// digits the dialer dials.
struct ExportedNumber {
  std::string uri;  // "tel:+1-617-555-0100", "tel:6175550100"; empty without digits
  std::string for_people;
};

ExportedNumber exported_number(std::string_view line) {
  const std::string& region = home_region();
  const std::vector<LineNumber> found = region.empty() ? std::vector<LineNumber>() : numbers_on_line(line, region);
  // The first number the library read; runs it read none in go as the line's digits.
  const auto read = std::find_if(found.begin(), found.end(), [](const LineNumber& n) { return !n.tel_uri.empty(); });
  if (read != found.end()) {
    const std::string written = utf8_from_cp437(line.substr(read->column, read->width));
    std::string for_people = international_of(written, region);
    if (for_people.empty()) for_people = read->tel_uri.substr(4);
    return {read->tel_uri, std::move(for_people)};
  }
  const std::string digits = line_digits(line);
  return {digits.empty() ? std::string() : "tel:" + digits, digits};
}

// The entries that are not blank, trimmed, as UTF-8.
template <typename Each>
void for_each_entry(Each each) {
  for (const auto& entry : directory().entries) {
    std::string_view text(entry->text.data(), kLineWidth);
    // The array is read at its full width; text without a NUL stays whole, since substr takes npos
    // as "to the end".
    text = text.substr(0, text.find('\0'));
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    if (text.find_first_not_of(' ') == std::string_view::npos) continue;
    // With the characters behind its placeholder cells, which CP437 lacks.
    const std::string kept = entry_original(*entry);
    std::string_view original = kept;
    if (original.empty()) {
      each(utf8_from_cp437(entry_name(text)), exported_number(text), utf8_from_cp437(text));
    } else {
      while (!original.empty() && original.back() == ' ') original.remove_suffix(1);
      // Name and note come from the kept UTF-8 line, but the number still from the cells, because
      // exported_number works on CP437 columns.
      each(entry_name_in_utf8(original), exported_number(text), std::string(original));
    }
  }
}

// A text value: backslash, comma and semicolon escaped (a reader that follows the standard,
// as khard's does, cuts an unescaped comma's value there), control characters as blanks.
std::string vcard_text(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const bool c1_control = byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                            static_cast<unsigned char>(text[i + 1]) <= 0x9F;
    if (byte < 0x20 || byte == 0x7F || c1_control) {
      out += ' ';
      if (c1_control) ++i;
      continue;
    }
    if (byte == '\\' || byte == ',' || byte == ';') out += '\\';
    out += text[i];
  }
  return out;
}

// The name as "Surname, Given": its one comma parts the two, and no kind ("(mobile)") is in it.
struct PersonName {
  std::string_view family, given;
};
// The name without the kind an import put after it.
std::string_view without_kind(std::string_view name) {
  if (const std::size_t kind = name.find(" ("); kind != std::string_view::npos && name.ends_with(')'))
    name = name.substr(0, kind);
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  return name;
}

std::optional<PersonName> person_name(std::string_view name) {
  name = without_kind(name);
  const std::size_t comma = name.find(", ");
  if (comma == std::string_view::npos || comma == 0 || name.find(',', comma + 1) != std::string_view::npos ||
      name.substr(0, comma).find_first_of(";\"\\()&0123456789") != std::string_view::npos)
    return std::nullopt;
  std::string_view given = name.substr(comma + 2);
  while (!given.empty() && given.front() == ' ') given.remove_prefix(1);
  if (given.empty()) return std::nullopt;
  return PersonName{name.substr(0, comma), given};
}

// FN: "Doe, Jane (mobile)" as "Jane Doe (mobile)". abook shows FN as it stands, escapes
// included, so a name without its comma reads the same there as in every other address book.
std::string formatted_name(std::string_view name) {
  const std::optional<PersonName> person = person_name(name);
  if (!person) return vcard_text(name);
  const std::size_t rest = person->given.data() + person->given.size() - name.data();
  return vcard_text(std::string(person->given) + " " + std::string(person->family) + std::string(name.substr(rest)));
}

std::string vcard_n(std::string_view name) {
  const std::optional<PersonName> person = person_name(name);
  if (!person) return "N:" + vcard_text(without_kind(name)) + ";;;;";
  return "N:" + vcard_text(person->family) + ";" + vcard_text(person->given) + ";;;";
}

struct KindType {
  std::string_view word;  // as an import writes the kind into the entry, in lower case
  std::string_view type;  // the TEL type
};
constexpr std::array kKindTypes = {
    KindType{"mobile", "cell"}, KindType{"mobil", "cell"},  KindType{"cell", "cell"},   KindType{"handy", "cell"},
    KindType{"home", "home"},   KindType{"privat", "home"}, KindType{"work", "work"},   KindType{"business", "work"},
    KindType{"fax", "fax"},     KindType{"pager", "pager"}, KindType{"car", "car"},     KindType{"isdn", "isdn"},
    KindType{"modem", "modem"}, KindType{"bbs", "bbs"},     KindType{"video", "video"},
};

// The TEL types the kind words of the entry's name give ("Doe, Jane (work fax)": work,fax);
// "" when it names none (a number of the default type, voice).
std::string tel_types(std::string_view name, bool upper) {
  std::string types;
  std::string word;
  const auto take_word = [&] {
    for (const KindType& kind : kKindTypes) {
      if (word != kind.word || types.find(kind.type) != std::string::npos) continue;
      if (!types.empty()) types += ',';
      types += kind.type;
    }
    word.clear();
  };
  for (const char ch : name) {
    if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z')) word += static_cast<char>(ch | 0x20);
    else take_word();
  }
  take_word();
  if (upper)
    for (char& ch : types) ch = static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 'a' + 'A' : ch);
  return types;
}

// 64-bit FNV-1a over the text, from a basis of its own.
std::uint64_t fnv1a(std::string_view text, std::uint64_t hash) {
  for (const char ch : text) hash = (hash ^ static_cast<unsigned char>(ch)) * 0x100000001B3ULL;
  return hash;
}

// The same entry gets the same UID at every export, so an address book that takes the export
// again updates the contact instead of adding it twice: a UUID (version 8, made by this
// program) from the entry's name and the number of entries of that name before it.
std::string entry_uid(std::string_view name, int same_name_before) {
  const std::string key = std::string(name) + '\n' + std::to_string(same_name_before);
  std::uint64_t high = fnv1a(key, 0xCBF29CE484222325ULL);
  std::uint64_t low = fnv1a(key, 0x84222325CBF29CE4ULL);
  high = (high & ~0xF000ULL) | 0x8000ULL;          // version 8
  low = (low & ~(0x3ULL << 62)) | (0x2ULL << 62);  // the RFC 4122 variant
  std::array<char, 37> text{};
  std::snprintf(text.data(), text.size(), "%08x-%04x-%04x-%04x-%012llx", static_cast<unsigned>(high >> 32),
                static_cast<unsigned>((high >> 16) & 0xFFFF), static_cast<unsigned>(high & 0xFFFF),
                static_cast<unsigned>(low >> 48), static_cast<unsigned long long>(low & 0xFFFFFFFFFFFFULL));
  return "urn:uuid:" + std::string(text.data());
}

std::string csv_field(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos &&
      (text.empty() || (text.front() != ' ' && text.back() != ' ')))
    return text;
  std::string out = "\"";
  for (char ch : text) {
    if (ch == '"') out += '"';
    out += ch;
  }
  return out + "\"";
}

}  // namespace

// The lines are not folded: abook takes what follows a fold for a property of its own, and
// cuts the note there.
std::string directory_as_vcards(VCardVersion version) {
  const bool v4 = version == VCardVersion::v4;
  std::string out;
  std::map<std::string, int> names_seen;
  for_each_entry([&](const std::string& name, const ExportedNumber& number, const std::string& text) {
    const std::string shown = printable_text(name);
    out += v4 ? "BEGIN:VCARD\r\nVERSION:4.0\r\n" : "BEGIN:VCARD\r\nVERSION:3.0\r\n";
    out += "UID:" + entry_uid(shown, names_seen[shown]++) + "\r\n";
    out += "FN:" + formatted_name(shown) + "\r\n";
    out += vcard_n(shown) + "\r\n";
    if (!number.uri.empty()) {
      // abook keeps a TEL with no TYPE or with one it knows (HOME, WORK, CELL, FAX), and drops VOICE.
      const std::string types = tel_types(shown, !v4);
      const std::string typed = types.empty() ? (v4 ? ";TYPE=voice" : "") : ";TYPE=" + types;
      if (v4) out += "TEL;VALUE=uri" + typed + ":" + number.uri + "\r\n";
      else out += "TEL" + typed + ":" + vcard_text(number.for_people) + "\r\n";
    }
    out += "NOTE:" + vcard_text(text) + "\r\n";
    out += "END:VCARD\r\n";
  });
  return out;
}

std::string directory_as_csv() {
  // read_csv_contacts finds its columns by these header words, so renaming one can break importing
  // the export again.
  std::string out = "Name,Phone,Note\r\n";
  for_each_entry([&](const std::string& name, const ExportedNumber& number, const std::string& text) {
    out += csv_field(printable_text(name)) + "," + csv_field(number.for_people) + "," + csv_field(text) + "\r\n";
  });
  return out;
}

int export_directory(std::string_view format, const char* file) {
  if (format != "vcard" && format != "vcard4" && format != "csv") {
    say("unknown export format '" + std::string(format) + "': use vcard (vcard4 for vCard 4.0) or csv");
    return 2;
  }
  const std::string default_file = default_directory_file();
  const char* path = file != nullptr && *file != '\0' ? file : default_file.c_str();
  LoadReport report;
  if (std::string_view(path) == "-") {
    std::string error;
    CommandInput input;
    const bool read = open_command_input(path, input, error);
    if (!read || load_directory_bytes(input.text(), "standard input", report) != DirectoryOpen::loaded) {
      say("cannot read " + (read ? std::string("standard input") : error));
      return 1;
    }
    path = "standard input";
  } else if (const DirectoryOpen opened = open_directory_file(path, report); opened != DirectoryOpen::loaded) {
    say(std::string("cannot read ") + path + (opened == DirectoryOpen::missing ? ": no such file" : ""));
    return 1;
  }
  const std::string out = format == "csv"      ? directory_as_csv()
                          : format == "vcard4" ? directory_as_vcards(VCardVersion::v4)
                                               : directory_as_vcards(VCardVersion::v3);
  directory_clear();
  if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size() || std::fflush(stdout) != 0) {
    say("cannot write the export to standard output");
    return 1;
  }
  if (report.cut) {
    say("only the first " + std::to_string(report.entries_loaded) + " lines of " + path +
        " were exported: the directory holds no more");
    return 1;
  }
  return 0;
}
