#include "contacts/csv_reader.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "contacts/phone_kinds.h"

namespace {

// A field of a record: a view of its bytes in the text where they lie together there (most
// fields); else (a doubled quote, bytes after a closing quote, a field cut to its bound) a
// copy built in `built`.
struct Field {
  std::string_view bytes;
  std::string built;
  bool is_built = false;
};

// The fields of one record. One Record serves a whole file: its fields keep their capacity
// from record to record, so a file of short records allocates nothing per record.
struct Record {
  std::vector<Field> fields;  // the first `count` are this record's
  std::size_t count = 0;
  bool line_breaks = false;  // whether a field may hold a CR or LF
};

std::string lowercase(std::string_view text) {
  std::string out(text);
  for (char& ch : out) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return out;
}

bool is_space_or_tab(char ch) { return ch == ' ' || ch == '\t'; }
bool is_blank_byte(char ch) { return is_space_or_tab(ch) || ch == '\r' || ch == '\n'; }

// The text without the bytes `blank` says are blanks around it.
template <typename Blank>
std::string_view trimmed_view(std::string_view text, Blank blank) {
  std::size_t first = 0;
  std::size_t end = text.size();
  while (first < end && blank(text[first])) ++first;
  while (end > first && blank(text[end - 1])) --end;
  return text.substr(first, end - first);
}

std::string_view trimmed_view(std::string_view text) { return trimmed_view(text, is_space_or_tab); }

std::string trimmed(std::string_view text) { return std::string(trimmed_view(text)); }

// ---- Records ----------------------------------------------------------------------------

char separator_of(std::string_view text) {
  std::array<std::pair<char, int>, 3> counts = {{{',', 0}, {';', 0}, {'\t', 0}}};
  bool quoted = false;
  for (char ch : text) {
    if (ch == '"') quoted = !quoted;
    if (!quoted && (ch == '\n' || ch == '\r')) break;
    for (auto& [separator, count] : counts) count += !quoted && ch == separator;
  }
  return std::max_element(counts.begin(), counts.end(), [](auto a, auto b) { return a.second < b.second; })->first;
}

Field& current_field(Record& record) { return record.fields[record.count - 1]; }

std::string_view text_of(const Field& field) { return field.is_built ? field.built : field.bytes; }

void clear_field(Field& field) {
  field.bytes = {};
  field.built.clear();
  field.is_built = false;
}

void start_record(Record& record) {
  if (record.fields.empty()) record.fields.emplace_back();
  clear_field(record.fields[0]);
  record.count = 1;
  record.line_breaks = false;
}

// Keeps bytes of the text for the current field while it is within its bound; the rest of a
// field that long is scanned for its end and dropped.
void add_bytes(Record& record, std::string_view run) {
  Field& field = current_field(record);
  const std::size_t size = text_of(field).size();
  if (run.empty() || size > kMostFieldBytes) return;
  run = run.substr(0, kMostFieldBytes + 1 - size);
  if (!field.is_built) {
    if (field.bytes.empty()) {
      field.bytes = run;
      return;
    }
    if (field.bytes.data() + field.bytes.size() == run.data()) {
      field.bytes = {field.bytes.data(), field.bytes.size() + run.size()};
      return;
    }
    field.built.assign(field.bytes);
    field.is_built = true;
  }
  field.built.append(run);
}

void end_field(Record& record) {
  Field& field = current_field(record);
  if (!field.is_built && field.bytes.size() > kMostFieldBytes) {
    field.built.assign(field.bytes);
    field.is_built = true;
  }
  if (field.is_built) cut_field(field.built);
}

void new_field(Record& record) {
  end_field(record);
  if (record.count == kMostRecordFields) {
    clear_field(current_field(record));  // fields past the bound are dropped
    return;
  }
  if (record.count == record.fields.size()) record.fields.emplace_back();
  else clear_field(record.fields[record.count]);
  ++record.count;
}

// The bytes that end a run of plain bytes outside quotes.
std::array<bool, 256> stops_for(char separator) {
  std::array<bool, 256> stops{};
  for (const char ch : {separator, '"', '\r', '\n'}) stops[static_cast<unsigned char>(ch)] = true;
  return stops;
}

struct RecordReader {
  std::string_view text;
  char separator;
  std::array<bool, 256> stops;
  std::size_t pos = 0;
  int line = 1;
  std::string error;

  std::size_t next_stop() const {
    std::size_t at = pos;
    while (at < text.size() && !stops[static_cast<unsigned char>(text[at])]) ++at;
    return at;
  }

  // Reads on inside quotes up to the closing quote; false when the field is closed.
  bool read_quoted(Record& record) {
    const std::size_t quote = std::min(text.find('"', pos), text.size());
    const std::string_view run = text.substr(pos, quote - pos);
    const auto breaks = std::count(run.begin(), run.end(), '\n');
    line += static_cast<int>(breaks);
    if (breaks > 0 || run.find('\r') != std::string_view::npos) record.line_breaks = true;
    add_bytes(record, run);
    pos = quote;
    if (pos == text.size()) return true;
    if (++pos < text.size() && text[pos] == '"') {
      add_bytes(record, text.substr(pos - 1, 1));
      ++pos;
      return true;
    }
    return false;
  }

  // The next record into `record`; false at the end of the text or on an unterminated quote
  // (error set).
  bool next(Record& record) {
    if (pos >= text.size()) return false;
    start_record(record);
    const int start_line = line;
    bool quoted = false;
    while (pos < text.size()) {
      if (quoted) {
        quoted = read_quoted(record);
        continue;
      }
      const std::size_t stop = next_stop();
      add_bytes(record, text.substr(pos, stop - pos));
      pos = stop;
      if (pos == text.size()) break;
      const char ch = text[pos++];
      if (ch == '"') {
        if (text_of(current_field(record)).empty()) quoted = true;
        else add_bytes(record, text.substr(pos - 1, 1));
      } else if (ch == separator) {
        new_field(record);
      } else if (ch == '\n') {
        ++line;
        end_field(record);
        return true;
      } else if (pos < text.size() && text[pos] != '\n') {
        add_bytes(record, text.substr(pos - 1, 1));  // a CR that ends no line is part of the field
        record.line_breaks = true;
      }
    }
    if (quoted) {
      error = "line " + std::to_string(start_line) + ": a quoted field is not closed";
      return false;
    }
    end_field(record);
    return true;
  }
};

RecordReader reader_of(std::string_view text) {
  const char separator = separator_of(text);
  return {.text = text, .separator = separator, .stops = stops_for(separator), .pos = 0, .line = 1, .error = {}};
}

bool is_blank(const Record& record) {
  return std::all_of(record.fields.begin(), record.fields.begin() + static_cast<std::ptrdiff_t>(record.count),
                     [](const Field& field) { return trimmed_view(text_of(field)).empty(); });
}

// ---- The header -------------------------------------------------------------------------

std::vector<std::string> words_of(std::string_view header) {
  std::vector<std::string> words;
  std::string word;
  for (char ch : lowercase(header)) {
    // Bytes of UTF-8 sequences are letters: "geschäftlich", "Téléphone" stay one word.
    if (std::isalpha(static_cast<unsigned char>(ch)) || ch == '\'' || static_cast<unsigned char>(ch) >= 0x80) {
      word += ch;
    } else if (!word.empty()) {
      words.push_back(std::move(word));
      word.clear();
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

bool has_word(const std::vector<std::string>& words, std::string_view wanted) {
  return std::find(words.begin(), words.end(), wanted) != words.end();
}

// The words of phone columns in the languages address books export in: English, German and
// Scandinavian ("Telefon", "Mobil", "Mobiltelefon"), French, Spanish, Italian, Dutch.
constexpr std::array<std::string_view, 22> kPhoneWords = {
    "phone", "telephone",    "tel",         "telefon",  "mobile",    "mobil", "cell",      "fax",
    "pager", "mobiltelefon", "autotelefon", "handy",    "téléphone", "tél",   "télécopie", "teléfono",
    "móvil", "telefono",     "cellulare",   "telefoon", "mobiele",   "mobiel"};
// Words of a phone column's header that say nothing about the number's kind: the phone
// words, "number" and "value" in each language, and the small words between ("Telefoon op
// werk", "Teléfono del trabajo").
constexpr std::array<std::string_view, 27> kPlainWords = {
    "phone",    "telephone", "tel",      "telefon", "number", "value",  "s",      "téléphone", "tél",
    "teléfono", "telefono",  "telefoon", "nummer",  "numéro", "número", "numero", "wert",      "valeur",
    "valor",    "valore",    "waarde",   "de",      "du",     "del",    "di",     "op",        "van"};

struct LabelSynonym {
  std::string_view word;
  std::string_view label;
};
// The kind stays in the file's language: "Mobiltelefon" is "mobil", "Téléphone mobile" "mobile".
constexpr std::array kLabelSynonyms = {LabelSynonym{"cell", "mobile"},           LabelSynonym{"business", "work"},
                                       LabelSynonym{"assistant's", "assistant"}, LabelSynonym{"mobiltelefon", "mobil"},
                                       LabelSynonym{"autotelefon", "auto"},      LabelSynonym{"télécopie", "fax"}};

// "Business Phone 2" gives "work", "Mobile Number" "mobile", "Phone" nothing.
std::string label_from_words(const std::vector<std::string>& words) {
  std::string label;
  for (const std::string& word : words) {
    if (std::find(kPlainWords.begin(), kPlainWords.end(), word) != kPlainWords.end()) continue;
    std::string_view shown = word;
    for (const LabelSynonym& synonym : kLabelSynonyms) {
      if (synonym.word == word) shown = synonym.label;
    }
    if (!label.empty()) label += ' ';
    label += shown;
  }
  return label;
}

struct PhoneColumn {
  std::size_t value;
  std::optional<std::size_t> label_column;  // "Phone 1 - Label" (or "- Type") beside "Phone 1 - Value"
  std::string label;                        // from the header; with a label column, from the field last read there
  std::string label_field;                  // that field
  bool label_known = false;
};

struct Columns {
  std::optional<std::size_t> name, given, middle, family, organization, note;
  std::vector<PhoneColumn> phones;
};

// "Phone 1 - Label" ("- Type", "- Typ", "- Tipo") beside "Phone 1 - Value" ("- Wert",
// "- Valeur", "- Valor", "- Valore", "- Waarde").
constexpr std::array<std::string_view, 5> kLabelColumnWords = {"label", "type", "typ", "tipo", "étiquette"};
constexpr std::array<std::string_view, 6> kValueColumnWords = {"value", "wert", "valeur", "valor", "valore", "waarde"};

bool is_phone_header(const std::vector<std::string>& words) {
  if (std::any_of(kLabelColumnWords.begin(), kLabelColumnWords.end(),
                  [&](std::string_view w) { return has_word(words, w); }))
    return false;
  return std::any_of(kPhoneWords.begin(), kPhoneWords.end(), [&](std::string_view w) { return has_word(words, w); });
}

std::optional<std::size_t> find_label_column(const Record& header, std::string_view value_header) {
  // "Phone 1 - Value" has its label in "Phone 1 - Label" (or "- Type" in older exports).
  const std::string text = lowercase(trimmed(value_header));
  const std::size_t dash = text.rfind(" - ");
  if (dash == std::string::npos) return std::nullopt;
  const std::string_view value_word = std::string_view(text).substr(dash + 3);
  if (std::find(kValueColumnWords.begin(), kValueColumnWords.end(), value_word) == kValueColumnWords.end())
    return std::nullopt;
  const std::string stem = text.substr(0, dash + 3);
  for (std::size_t i = 0; i < header.count; ++i) {
    const std::string other = lowercase(trimmed(text_of(header.fields[i])));
    for (std::string_view label_word : kLabelColumnWords) {
      if (other == stem + std::string(label_word)) return i;
    }
  }
  return std::nullopt;
}

Columns columns_of(const Record& header) {
  // English, then German, French, Spanish, Italian and Dutch headers of the same columns.
  constexpr std::array<std::string_view, 9> kName = {
      "name",        "full name",       "display name",  "formatted name", "anzeigename",
      "nom complet", "nombre completo", "nome completo", "volledige naam"};
  constexpr std::array<std::string_view, 8> kGiven = {"first name", "given name", "first", "vorname",
                                                      "prénom",     "nombre",     "nome",  "voornaam"};
  constexpr std::array<std::string_view, 9> kMiddle = {"middle name",      "additional name", "middle",
                                                       "weitere vornamen", "deuxième prénom", "segundo nombre",
                                                       "secondo nome",     "middelste naam",  "tussenvoegsel"};
  constexpr std::array<std::string_view, 11> kFamily = {"last name", "family name", "surname",        "last",
                                                        "nachname",  "nom",         "nom de famille", "apellidos",
                                                        "apellido",  "cognome",     "achternaam"};
  constexpr std::array<std::string_view, 13> kOrganization = {"company",
                                                              "organization",
                                                              "organisation",
                                                              "organization 1 - name",
                                                              "organization name",
                                                              "firma",
                                                              "organisation 1 - name",
                                                              "société",
                                                              "entreprise",
                                                              "empresa",
                                                              "società",
                                                              "organizzazione",
                                                              "bedrijf"};
  constexpr std::array<std::string_view, 8> kNote = {"notes",     "note",  "notizen",  "notiz",
                                                     "remarques", "notas", "notities", "opmerkingen"};
  Columns columns;
  const auto take = [](std::optional<std::size_t>& slot, const auto& names, const std::string& text, std::size_t i) {
    if (!slot && std::find(names.begin(), names.end(), text) != names.end()) slot = i;
  };
  for (std::size_t i = 0; i < header.count; ++i) {
    const std::string text = lowercase(trimmed(text_of(header.fields[i])));
    take(columns.name, kName, text, i);
    take(columns.given, kGiven, text, i);
    take(columns.middle, kMiddle, text, i);
    take(columns.family, kFamily, text, i);
    take(columns.organization, kOrganization, text, i);
    take(columns.note, kNote, text, i);
    const std::vector<std::string> words = words_of(text);
    if (!is_phone_header(words)) continue;
    PhoneColumn column{.value = i,
                       .label_column = find_label_column(header, text),
                       .label = {},
                       .label_field = {},
                       .label_known = false};
    if (!column.label_column) column.label = label_from_words(words);
    columns.phones.push_back(std::move(column));
  }
  return columns;
}

// ---- Contacts ---------------------------------------------------------------------------

// A field without its blanks around; line breaks inside become blanks when it is copied.
std::string_view field_view(const Record& record, std::optional<std::size_t> column) {
  if (!column || *column >= record.count) return {};
  return trimmed_view(text_of(record.fields[*column]), is_blank_byte);
}

bool has_line_break(std::string_view text) {
  return text.find('\n') != std::string_view::npos || text.find('\r') != std::string_view::npos;
}

// Appends the field with its line breaks as blanks.
void append_field(std::string& out, const Record& record, std::optional<std::size_t> column) {
  const std::string_view field = field_view(record, column);
  const std::size_t from = out.size();
  out.append(field);
  if (!record.line_breaks) return;
  std::replace(out.begin() + static_cast<std::ptrdiff_t>(from), out.end(), '\n', ' ');
  std::replace(out.begin() + static_cast<std::ptrdiff_t>(from), out.end(), '\r', ' ');
}

// "Doe, Jane" from family and given (and middle) names, else the name column, else the company.
void name_of(std::string& name, const Record& record, const Columns& columns) {
  const bool given = !field_view(record, columns.given).empty();
  const bool middle = !field_view(record, columns.middle).empty();
  append_field(name, record, columns.family);
  if (!name.empty() && (given || middle)) name += ", ";
  append_field(name, record, columns.given);
  if (given && middle) name += ' ';
  append_field(name, record, columns.middle);
  if (name.empty()) append_field(name, record, columns.name);
  if (name.empty()) append_field(name, record, columns.organization);
}

// "* Mobile" (a phone export marks the primary number with a star) gives "mobile"; a label
// of the user's own ("Büro Paris") stays as written.
std::string label_from_field(std::string text) {
  if (text.starts_with("* ")) text.erase(0, 2);
  std::string label = label_from_words(words_of(text));
  return label.empty() || is_label_of_kinds(label) ? label : trimmed(text);
}

// The label of a label column's field; records mostly repeat the few labels there are, so
// the last one is kept with the field it came from.
const std::string& label_in(PhoneColumn& column, const Record& record, std::string& scratch) {
  scratch.clear();
  append_field(scratch, record, column.label_column);
  if (!column.label_known || scratch != column.label_field) {
    column.label = label_from_field(scratch);
    column.label_field = scratch;
    column.label_known = true;
  }
  return column.label;
}

// The next phone of the contact, reusing the strings of the contact before.
ContactPhone& next_phone(Contact& contact, std::size_t& used) {
  if (used == contact.phones.size()) contact.phones.emplace_back();
  return contact.phones[used++];
}

void add_numbers(Contact& contact, std::size_t& used, const std::string& label, std::string_view value) {
  constexpr std::string_view kSplit = " ::: ";
  for (;;) {
    const std::size_t at = value.find(':') == std::string_view::npos ? value.npos : value.find(kSplit);
    if (const std::string_view number = trimmed_view(value.substr(0, at)); !number.empty()) {
      ContactPhone& phone = next_phone(contact, used);
      phone.label = label;
      phone.number = number;
    }
    if (at == std::string_view::npos) return;
    value.remove_prefix(at + kSplit.size());
  }
}

// Fills `contact` from the record, reusing its strings; `scratch` holds a field whose line
// breaks became blanks.
void fill_contact(Contact& contact, const Record& record, Columns& columns, std::string& scratch) {
  contact.name.clear();
  name_of(contact.name, record, columns);
  contact.note.clear();
  append_field(contact.note, record, columns.note);
  std::size_t used = 0;
  for (PhoneColumn& column : columns.phones) {
    const std::string& label = column.label_column ? label_in(column, record, scratch) : column.label;
    std::string_view value = field_view(record, column.value);
    if (record.line_breaks && has_line_break(value)) {
      scratch.clear();
      append_field(scratch, record, column.value);
      value = scratch;
    }
    add_numbers(contact, used, label, value);
  }
  contact.phones.resize(used);
}

}  // namespace

bool looks_like_contacts_csv(std::string_view text) {
  RecordReader reader = reader_of(text);
  Record header;
  return reader.next(header) && !columns_of(header).phones.empty();
}

ContactsRead read_csv_contacts(std::string_view text, const ContactSink& sink, const ReadProgress& progress) {
  RecordReader reader = reader_of(text);
  Record record;
  if (!reader.next(record))
    return {.ok = false, .error = reader.error.empty() ? "no header line" : reader.error, .contacts = {}};
  Columns columns = columns_of(record);
  if (columns.phones.empty()) return {.ok = false, .error = "the header names no phone column", .contacts = {}};
  ContactsRead result;
  Contact contact;
  std::string scratch;
  while (reader.next(record)) {
    if (is_blank(record)) continue;
    fill_contact(contact, record, columns, scratch);
    if (sink) sink(contact);
    else result.contacts.push_back(std::move(contact));
    if (progress) progress(reader.pos);
  }
  if (!reader.error.empty()) return {.ok = false, .error = reader.error, .contacts = {}};
  result.ok = true;
  return result;
}
