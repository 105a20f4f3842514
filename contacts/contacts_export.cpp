#include "contacts/contacts_export.h"

#include <algorithm>
#include <cstdio>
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

constexpr std::size_t kFoldAt = 75;  // octets per vCard line before it is folded

// File names and what files hold reach the terminal escaped, never as control sequences.
void say(const std::string& text) { std::fprintf(stderr, "telvanto: %s\n", printable_text(text).c_str()); }

// An entry's number for address books: with a home region the first number found on the
// line, as a tel: URI in international form and for people ("+1 617-555-0100"); else the
// digits the dialer dials.
struct ExportedNumber {
  std::string uri;       // "tel:+1-617-555-0100", "tel:6175550100"; empty without digits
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
      each(entry_name_in_utf8(original), exported_number(text), std::string(original));
    }
  }
}

std::string vcard_text(std::string_view text) {
  std::string out;
  for (char ch : text) {
    if (ch == '\\' || ch == ',' || ch == ';') out += '\\';
    out += ch;
  }
  return out;
}

// Lines longer than 75 octets go on in lines that begin with a blank, never inside a
// UTF-8 sequence.
void append_folded(std::string& out, const std::string& line) {
  std::size_t start = 0;
  std::size_t width = kFoldAt;
  while (line.size() - start > width) {
    std::size_t cut = start + width;
    while (cut > start && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
    out.append(line, start, cut - start);
    out += "\r\n ";
    start = cut;
    width = kFoldAt - 1;
  }
  out.append(line, start);
  out += "\r\n";
}

std::string csv_field(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos && (text.empty() || (text.front() != ' ' && text.back() != ' ')))
    return text;
  std::string out = "\"";
  for (char ch : text) {
    if (ch == '"') out += '"';
    out += ch;
  }
  return out + "\"";
}

}  // namespace

std::string directory_as_vcards() {
  std::string out;
  for_each_entry([&](const std::string& name, const ExportedNumber& number, const std::string& text) {
    out += "BEGIN:VCARD\r\nVERSION:4.0\r\n";
    append_folded(out, "FN:" + vcard_text(printable_text(name)));
    if (!number.uri.empty()) append_folded(out, "TEL;VALUE=uri:" + number.uri);
    append_folded(out, "NOTE:" + vcard_text(text));
    out += "END:VCARD\r\n";
  });
  return out;
}

std::string directory_as_csv() {
  std::string out = "Name,Phone,Note\r\n";
  for_each_entry([&](const std::string& name, const ExportedNumber& number, const std::string& text) {
    out += csv_field(printable_text(name)) + "," + csv_field(number.for_people) + "," + csv_field(text) + "\r\n";
  });
  return out;
}

int export_directory(std::string_view format, const char* file) {
  if (format != "vcard" && format != "csv") {
    say("unknown export format '" + std::string(format) + "': use vcard or csv");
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
  const std::string out = format == "vcard" ? directory_as_vcards() : directory_as_csv();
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
