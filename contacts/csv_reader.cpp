#include "contacts/csv_reader.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <string>
#include <vector>

namespace {

using Record = std::vector<std::string>;

std::string lowercase(std::string_view text) {
  std::string out(text);
  for (char& ch : out) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return out;
}

std::string_view trimmed_view(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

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

struct RecordReader {
  std::string_view text;
  char separator;
  std::size_t pos = 0;
  int line = 1;
  std::string error;

  // Keeps a byte of the current field while it and the record are within their bounds;
  // the rest of a field that long is scanned for its end and dropped.
  static void add_byte(Record& record, char ch) {
    if (record.back().size() < kMostFieldBytes + 1) record.back() += ch;
  }
  static void new_field(Record& record) {
    cut_field(record.back());
    if (record.size() < kMostRecordFields) record.emplace_back();
    else record.back().clear();  // fields past the bound are dropped
  }
  static Record& finished(Record& record) {
    cut_field(record.back());
    return record;
  }

  // The next record; nullopt at the end of the text or on an unterminated quote (error set).
  std::optional<Record> next() {
    if (pos >= text.size()) return std::nullopt;
    Record record(1);
    const int start_line = line;
    bool quoted = false;
    while (pos < text.size()) {
      const char ch = text[pos++];
      if (quoted) {
        if (ch == '"' && pos < text.size() && text[pos] == '"') {
          add_byte(record, '"');
          ++pos;
        } else if (ch == '"') {
          quoted = false;
        } else {
          if (ch == '\n') ++line;
          add_byte(record, ch);
        }
      } else if (ch == '"' && record.back().empty()) {
        quoted = true;
      } else if (ch == separator) {
        new_field(record);
      } else if (ch == '\n') {
        ++line;
        return std::move(finished(record));
      } else if (ch != '\r' || (pos < text.size() && text[pos] != '\n')) {
        add_byte(record, ch);
      }
    }
    if (quoted) {
      error = "line " + std::to_string(start_line) + ": a quoted field is not closed";
      return std::nullopt;
    }
    return std::move(finished(record));
  }
};

bool is_blank(const Record& record) {
  return std::all_of(record.begin(), record.end(), [](const std::string& field) { return trimmed_view(field).empty(); });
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
    "phone",    "telephone",   "tel",      "telefon",  "mobile",  "mobil",    "cell",      "fax",
    "pager",    "mobiltelefon", "autotelefon", "handy", "téléphone", "tél",   "télécopie", "teléfono",
    "móvil",    "telefono",    "cellulare", "telefoon", "mobiele", "mobiel"};
// Words of a phone column's header that say nothing about the number's kind: the phone
// words, "number" and "value" in each language, and the small words between ("Telefoon op
// werk", "Teléfono del trabajo").
constexpr std::array<std::string_view, 27> kPlainWords = {
    "phone",  "telephone", "tel",    "telefon", "number", "value",   "s",       "téléphone", "tél",
    "teléfono", "telefono", "telefoon", "nummer", "numéro", "número", "numero", "wert",     "valeur",
    "valor",  "valore",    "waarde", "de",      "du",     "del",     "di",      "op",        "van"};

struct LabelSynonym {
  std::string_view word;
  std::string_view label;
};
// The kind stays in the file's language: "Mobiltelefon" is "mobil", "Téléphone mobile" "mobile".
constexpr std::array kLabelSynonyms = {LabelSynonym{"cell", "mobile"},         LabelSynonym{"business", "work"},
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
  std::string label;                        // from the header, when there is no label column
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
  if (std::any_of(kLabelColumnWords.begin(), kLabelColumnWords.end(), [&](std::string_view w) { return has_word(words, w); }))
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
  for (std::size_t i = 0; i < header.size(); ++i) {
    const std::string other = lowercase(trimmed(header[i]));
    for (std::string_view label_word : kLabelColumnWords) {
      if (other == stem + std::string(label_word)) return i;
    }
  }
  return std::nullopt;
}

Columns columns_of(const Record& header) {
  // English, then German, French, Spanish, Italian and Dutch headers of the same columns.
  constexpr std::array<std::string_view, 9> kName = {"name",      "full name",      "display name",
                                                     "formatted name", "anzeigename", "nom complet",
                                                     "nombre completo", "nome completo", "volledige naam"};
  constexpr std::array<std::string_view, 8> kGiven = {"first name", "given name", "first", "vorname",
                                                      "prénom",     "nombre",     "nome",  "voornaam"};
  constexpr std::array<std::string_view, 9> kMiddle = {"middle name",    "additional name", "middle",
                                                       "weitere vornamen", "deuxième prénom", "segundo nombre",
                                                       "secondo nome",   "middelste naam",  "tussenvoegsel"};
  constexpr std::array<std::string_view, 11> kFamily = {"last name", "family name",    "surname",   "last",
                                                        "nachname",  "nom",            "nom de famille", "apellidos",
                                                        "apellido",  "cognome",        "achternaam"};
  constexpr std::array<std::string_view, 13> kOrganization = {
      "company",  "organization", "organisation", "organization 1 - name", "organization name",
      "firma",    "organisation 1 - name", "société", "entreprise", "empresa", "società", "organizzazione", "bedrijf"};
  constexpr std::array<std::string_view, 8> kNote = {"notes", "note", "notizen", "notiz", "remarques", "notas",
                                                     "notities", "opmerkingen"};
  Columns columns;
  const auto take = [](std::optional<std::size_t>& slot, const auto& names, const std::string& text, std::size_t i) {
    if (!slot && std::find(names.begin(), names.end(), text) != names.end()) slot = i;
  };
  for (std::size_t i = 0; i < header.size(); ++i) {
    const std::string text = lowercase(trimmed(header[i]));
    take(columns.name, kName, text, i);
    take(columns.given, kGiven, text, i);
    take(columns.middle, kMiddle, text, i);
    take(columns.family, kFamily, text, i);
    take(columns.organization, kOrganization, text, i);
    take(columns.note, kNote, text, i);
    const std::vector<std::string> words = words_of(text);
    if (!is_phone_header(words)) continue;
    PhoneColumn column{.value = i, .label_column = find_label_column(header, text), .label = {}};
    if (!column.label_column) column.label = label_from_words(words);
    columns.phones.push_back(std::move(column));
  }
  return columns;
}

// ---- Contacts ---------------------------------------------------------------------------

std::string field(const Record& record, std::optional<std::size_t> column) {
  if (!column || *column >= record.size()) return {};
  std::string text(trimmed_view(record[*column]));
  std::replace(text.begin(), text.end(), '\n', ' ');
  std::replace(text.begin(), text.end(), '\r', ' ');
  return trimmed(text);
}

std::string name_of(const Record& record, const Columns& columns) {
  std::string given = field(record, columns.given);
  const std::string middle = field(record, columns.middle);
  if (!middle.empty()) given = given.empty() ? middle : given + " " + middle;
  const std::string family = field(record, columns.family);
  if (!family.empty() && !given.empty()) return family + ", " + given;
  if (!family.empty() || !given.empty()) return family + given;
  if (std::string name = field(record, columns.name); !name.empty()) return name;
  return field(record, columns.organization);
}

// "* Mobile" (a phone export marks the primary number with a star) gives "mobile".
std::string label_from_field(std::string text) {
  if (text.starts_with("* ")) text.erase(0, 2);
  return label_from_words(words_of(text));
}

void add_numbers(std::vector<ContactPhone>& phones, const std::string& label, std::string_view value) {
  constexpr std::string_view kSplit = " ::: ";
  for (;;) {
    const std::size_t at = value.find(kSplit);
    if (std::string number = trimmed(value.substr(0, at)); !number.empty()) phones.push_back({label, std::move(number)});
    if (at == std::string_view::npos) return;
    value.remove_prefix(at + kSplit.size());
  }
}

Contact contact_of(const Record& record, const Columns& columns) {
  Contact contact{.name = name_of(record, columns), .phones = {}, .note = field(record, columns.note)};
  for (const PhoneColumn& column : columns.phones) {
    const std::string label = column.label_column ? label_from_field(field(record, column.label_column)) : column.label;
    add_numbers(contact.phones, label, field(record, column.value));
  }
  return contact;
}

}  // namespace

bool looks_like_contacts_csv(std::string_view text) {
  RecordReader reader{.text = text, .separator = separator_of(text), .pos = 0, .line = 1, .error = {}};
  const std::optional<Record> header = reader.next();
  return header && !columns_of(*header).phones.empty();
}

ContactsRead read_csv_contacts(std::string_view text, const ContactSink& sink, const ReadProgress& progress) {
  RecordReader reader{.text = text, .separator = separator_of(text), .pos = 0, .line = 1, .error = {}};
  const std::optional<Record> header = reader.next();
  if (!header) return {.ok = false, .error = reader.error.empty() ? "no header line" : reader.error, .contacts = {}};
  const Columns columns = columns_of(*header);
  if (columns.phones.empty()) return {.ok = false, .error = "the header names no phone column", .contacts = {}};
  ContactsRead result;
  while (const std::optional<Record> record = reader.next()) {
    if (is_blank(*record)) continue;
    Contact contact = contact_of(*record, columns);
    if (sink) sink(contact);
    else result.contacts.push_back(std::move(contact));
    if (progress) progress(reader.pos);
  }
  if (!reader.error.empty()) return {.ok = false, .error = reader.error, .contacts = {}};
  result.ok = true;
  return result;
}
