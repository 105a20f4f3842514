/*
 * Applies a user's change to a vCard that another writer may have changed meanwhile, and builds
 * new 3.0 cards. edit_card parses both texts, looks for each changed TEL of `base` in `theirs`,
 * and asks the caller through ClashQuestion when the two no longer agree. The changes are gathered
 * in an Edit as splices on byte ranges of `theirs` and applied together by result(), so bytes
 * outside those ranges come through untouched. Properties and ranges refer to the text as it was
 * parsed, not to a partly edited one.
 */
#include "directory/vdir/card_edit.h"

#include <algorithm>
#include <array>

#include "contacts/vcard_reader.h"
#include "directory/vdir/card_text.h"

namespace {

// Only A to Z change, whatever the locale, so the bytes of UTF-8 characters pass through intact.
char lower_ascii(char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch; }
char upper_ascii(char ch) { return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch; }

std::string lowercase(std::string_view text) {
  std::string out(text);
  for (char& ch : out) ch = lower_ascii(ch);
  return out;
}

std::string uppercase(std::string_view text) {
  std::string out(text);
  for (char& ch : out) ch = upper_ascii(ch);
  return out;
}

bool is_ascii_text(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x80; });
}

// The words of a row's kind and the TEL types that stand for them, as the reader maps them.
struct KindType {
  // `word` is lower case, as kind_type compares it; `type` goes into the TEL parameters; `apple`
  // goes inside the `_$!<...>!$_` label and is empty where the label is written as plain text.
  std::string_view word, type, apple;
};
constexpr std::array kKindTypes = {
    KindType{"mobile", "CELL", "Mobile"}, KindType{"home", "HOME", "Home"},    KindType{"work", "WORK", "Work"},
    KindType{"main", "MAIN", "Main"},     KindType{"fax", "FAX", "FAX"},       KindType{"pager", "PAGER", "Pager"},
    KindType{"car", "CAR", "Car"},        KindType{"isdn", "ISDN", "ISDN"},    KindType{"modem", "MODEM", "Modem"},
    KindType{"bbs", "BBS", "BBS"},        KindType{"video", "VIDEO", "Video"}, KindType{"textphone", "TEXTPHONE", ""},
    KindType{"text", "TEXT", ""},         KindType{"other", "OTHER", "Other"},
};
// Types the reader takes for a kind, the ones above and their other spellings.
constexpr std::array<std::string_view, 16> kKindTypeNames = {"CELL",  "MOBILE",    "IPHONE", "HOME", "WORK",  "MAIN",
                                                             "FAX",   "PAGER",     "CAR",    "ISDN", "MODEM", "BBS",
                                                             "VIDEO", "TEXTPHONE", "TEXT",   "OTHER"};

const KindType* kind_type(std::string_view word) {
  for (const KindType& kind : kKindTypes) {
    if (kind.word == word) return &kind;
  }
  return nullptr;
}

bool is_kind_type(std::string_view type) {
  const std::string upper = uppercase(type);
  return std::find(kKindTypeNames.begin(), kKindTypeNames.end(), upper) != kKindTypeNames.end();
}

std::vector<std::string_view> words_of(std::string_view text) {
  std::vector<std::string_view> words;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t end = std::min(text.find(' ', pos), text.size());
    if (end > pos) words.push_back(text.substr(pos, end - pos));
    pos = end + 1;
  }
  return words;
}

// The kind's types when every word of it has one; empty otherwise (a kind of the user's own).
std::vector<const KindType*> kind_types(std::string_view label) {
  std::vector<const KindType*> types;
  for (std::string_view word : words_of(label)) {
    const KindType* kind = kind_type(lowercase(word));
    // One unknown word empties the whole answer: "work fax" gives WORK and FAX, "work club" gives
    // nothing. An empty label gives nothing too, so callers test for it separately.
    if (kind == nullptr) return {};
    types.push_back(kind);
  }
  return types;
}

// Separators between double quotes don't split, and the quotes stay in the parts. Empty text still
// gives one empty part, which is why parts[0] can be read without a check.
std::vector<std::string> split_outside_quotes(std::string_view text, char separator) {
  std::vector<std::string> parts;
  bool quoted = false;
  std::string part;
  for (char ch : text) {
    if (ch == '"') quoted = !quoted;
    if (ch == separator && !quoted) {
      parts.push_back(std::move(part));
      // A moved-from string has no promised content, so it is emptied before the next part.
      part.clear();
    } else {
      part += ch;
    }
  }
  parts.push_back(std::move(part));
  return parts;
}

std::string joined(const std::vector<std::string>& parts, char separator) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += separator;
    out += parts[i];
  }
  return out;
}

bool encoding_param(std::string_view param) {
  const std::string upper = uppercase(param);
  return upper.starts_with("ENCODING=") || upper.starts_with("CHARSET=") || upper == "QUOTED-PRINTABLE";
}

// ";A;B=c" without the kinds: a TYPE list keeps its other types (VOICE, PREF), a 2.1 bare
// kind goes.
std::string params_without_kinds(std::string_view params) {
  // ";TYPE=CELL,VOICE;PREF=1" becomes ";TYPE=VOICE;PREF=1". The empty part before the leading
  // semicolon is skipped, and the loop at the end puts the semicolons back.
  std::vector<std::string> kept;
  for (std::string& param : split_outside_quotes(params, ';')) {
    if (param.empty()) continue;
    const std::size_t equals = param.find('=');
    if (equals == std::string::npos) {
      if (!is_kind_type(param)) kept.push_back(param);
      continue;
    }
    if (uppercase(param.substr(0, equals)) != "TYPE") {
      kept.push_back(param);
      continue;
    }
    std::string list = param.substr(equals + 1);
    const bool quoted = list.size() >= 2 && list.front() == '"' && list.back() == '"';
    // The quotes come off first, since split_outside_quotes would take a quoted list as one type;
    // they go back on below.
    if (quoted) list = list.substr(1, list.size() - 2);
    std::vector<std::string> types;
    for (std::string& type : split_outside_quotes(list, ',')) {
      if (!type.empty() && !is_kind_type(type)) types.push_back(std::move(type));
    }
    // A TYPE that listed nothing but kinds is dropped whole instead of being left as "TYPE=".
    if (types.empty()) continue;
    const std::string rest = joined(types, ',');
    kept.push_back(param.substr(0, equals + 1) + (quoted ? "\"" + rest + "\"" : rest));
  }
  std::string out;
  for (const std::string& param : kept) out += ";" + param;
  return out;
}

std::string params_without_encoding(std::string_view params) {
  std::string out;
  for (const std::string& param : split_outside_quotes(params, ';')) {
    if (!param.empty() && !encoding_param(param)) out += ";" + param;
  }
  return out;
}

// For WORK and FAX this gives ";WORK;FAX" in 2.1, ";TYPE=work,fax" in 4.0 and ";TYPE=WORK,FAX" in
// any other version. No types give no parameter at all.
std::string kind_params(const std::vector<const KindType*>& types, std::string_view version) {
  std::string out;
  if (types.empty()) return out;
  if (version == "2.1") {
    for (const KindType* kind : types) out += ";" + std::string(kind->type);
    return out;
  }
  out = ";TYPE=";
  for (std::size_t i = 0; i < types.size(); ++i) {
    if (i > 0) out += ',';
    out += version == "4.0" ? lowercase(kind_type(types[i]->word)->type) : std::string(types[i]->type);
  }
  return out;
}

int hex_digit(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  return -1;
}

// A 2.1 value as its bytes: quoted-printable undone, soft line breaks gone.
std::string value_bytes(const CardProperty& property) {
  if (uppercase(property.params).find("QUOTED-PRINTABLE") == std::string::npos) return property.value;
  const std::string_view text = property.value;
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '=') {
      out += text[i];
    } else if (i + 2 < text.size() && hex_digit(text[i + 1]) >= 0 && hex_digit(text[i + 2]) >= 0) {
      // "=C3=A9" gives the two bytes C3 and A9; for the first, 12 * 16 + 3 = 195.
      out += static_cast<char>(hex_digit(text[i + 1]) * 16 + hex_digit(text[i + 2]));
      i += 2;
    } else {
      while (i + 1 < text.size() && (text[i + 1] == '\r' || text[i + 1] == '\n')) ++i;  // a soft line break
    }
  }
  return out;
}

std::string quoted_printable(std::string_view text) {
  constexpr std::string_view kHex = "0123456789ABCDEF";
  std::string out;
  for (char ch : text) {
    const auto byte = static_cast<unsigned char>(ch);
    // '=' must be escaped because it opens an escape itself, and control bytes because a raw line
    // break would end the property. The high four bits pick the first digit, the low four the
    // second: byte 0xE9 is written as "=E9".
    if (byte >= 0x80 || ch == '=' || byte < 0x20) {
      out += '=';
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    } else {
      out += ch;
    }
  }
  return out;
}

// A text property's parameters and value for the card's version: a 2.1 card writes text
// beyond ASCII quoted-printable, as its readers expect.
std::string text_property(const CardProperty& old, std::string_view name, std::string_view escaped,
                          std::string_view version) {
  std::string head = old.group.empty() ? std::string(name) : old.group + "." + std::string(name);
  if (version != "2.1") return head + old.params + ":" + std::string(escaped);
  // The old encoding no longer describes the new value, so it goes even when the new text is plain
  // ASCII.
  head += params_without_encoding(old.params);
  if (is_ascii_text(escaped)) return head + ":" + std::string(escaped);
  return head + ";CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:" + quoted_printable(escaped);
}

std::string tel_value(const CardProperty& old, std::string_view number) {
  // A number that was written as a tel: URI keeps that form, which has no room for spaces: "(030)
  // 12 34" becomes "tel:030-12-34".
  if (!lowercase(old.value).starts_with("tel:")) return std::string(number);
  std::string uri = "tel:";
  for (char ch : number) {
    if (ch != '(' && ch != ')') uri += ch == ' ' ? '-' : ch;
  }
  return uri;
}

// One splice of the card being written: bytes [begin, end) of `theirs` become `text`.
struct Splice {
  std::size_t begin, end;
  std::string text;
};

// `theirs` and `card` are borrowed and must outlive the Edit. Properties passed to its methods
// must come from `card`, since their begin and end are used as offsets into `theirs`. `used` runs
// parallel to card.properties.
struct Edit {
  std::string_view theirs;
  const CardText& card;
  std::vector<Splice> splices;
  std::vector<bool> used;  // properties of `theirs` already matched to one of the base's

  void replace(const CardProperty& property, std::string text) {
    splices.push_back({property.begin, property.end, std::move(text)});
  }
  void insert_after(const CardProperty& property, std::string text) {
    splices.push_back({property.end, property.end, std::move(text)});
  }
  void insert_before(const CardProperty& property, std::string text) {
    splices.push_back({property.begin, property.begin, std::move(text)});
  }
  std::string line(std::string_view logical) const { return folded_property(logical, card.line_end); }

  // The property of `theirs` that is the base's `wanted` byte for byte, not matched yet.
  const CardProperty* same_as(const CardProperty& wanted) {
    for (std::size_t i = 0; i < card.properties.size(); ++i) {
      const CardProperty& property = card.properties[i];
      // Marking the match lets two identical lines of the base pair with two separate lines here,
      // not twice with the first.
      if (!used[i] && property.depth == 1 && property.line == wanted.line) {
        used[i] = true;
        return &property;
      }
    }
    return nullptr;
  }

  const CardProperty* last_end() const {
    const CardProperty* found = nullptr;
    for (const CardProperty& property : card.properties) {
      if (property.depth == 1 && property.name == "END") found = &property;
    }
    return found;
  }

  std::string result() {
    // Stable, so that several insertions at one place keep the order they were made in: TELs added
    // before END stay ahead of a REV added there later.
    std::stable_sort(splices.begin(), splices.end(),
                     [](const Splice& a, const Splice& b) { return a.begin < b.begin; });
    std::string out;
    std::size_t at = 0;
    for (const Splice& splice : splices) {
      // With [10, 30) replaced, `at` is 30: a second change starting at 10 is dropped, while an
      // insertion at 30 is still written.
      if (splice.begin < at) continue;  // two changes of one property: the first wins
      out.append(theirs.substr(at, splice.begin - at)).append(splice.text);
      at = splice.end;
    }
    out.append(theirs.substr(at));
    return out;
  }
};

// "mobile" is written as "_$!<Mobile>!$_", the form for built-in labels. A label of two kinds such
// as "work fax", or one whose kind has no `apple` word, is written as the user's own text.
std::string group_label_line(std::string_view group, std::string_view label) {
  const std::vector<const KindType*> types = kind_types(label);
  std::string text(label);
  if (types.size() == 1 && !types.front()->apple.empty()) text = "_$!<" + std::string(types.front()->apple) + ">!$_";
  return std::string(group) + ".X-ABLabel:" + escaped_text(text, "3.0");
}

const CardProperty* group_label_of(const CardText& card, std::string_view group) {
  // A property in no group has no label; without this test an empty name would match an X-ABLABEL
  // that stands in no group either.
  if (group.empty()) return nullptr;
  for (const CardProperty& property : card.properties) {
    if (property.depth == 1 && property.name == "X-ABLABEL" && lowercase(property.group) == lowercase(group))
      return &property;
  }
  return nullptr;
}

// The lowest unused number wins: with item1 and item3 in the card the answer is item2. Names are
// compared in lower case, so "ITEM1" counts as taken.
std::string free_group(const CardText& card) {
  for (int n = 1;; ++n) {
    const std::string group = "item" + std::to_string(n);
    const bool taken = std::any_of(card.properties.begin(), card.properties.end(),
                                   [&](const CardProperty& p) { return lowercase(p.group) == group; });
    if (!taken) return group;
  }
}

// The TEL `old` with the change made to it, written in place of `at` of the card being
// edited, its group's label along with it; `at` null: added before END, in no group of
// the card's unless its kind needs one.
void write_tel(Edit& edit, const CardProperty& old, const TelChange& change, const CardProperty* at,
               std::string_view version) {
  // A TEL being added starts in no group, because `old` comes from the base and its group name may
  // belong to something else in the card being edited.
  std::string group = at != nullptr ? old.group : std::string();
  std::string params = old.params;
  const std::string value = change.number ? tel_value(old, *change.number) : old.value;
  // The new number is written as plain text, so parameters announcing an encoded value must go.
  // Without a new number, the old value and its encoding stay together.
  if (change.number && version == "2.1") params = params_without_encoding(params);
  const CardProperty* label_at = group_label_of(edit.card, group);
  std::string label_line;
  if (change.label) {
    const std::vector<const KindType*> types = kind_types(*change.label);
    // The old kinds are stripped whichever way the new one is written, so none lingers beside it.
    // The new kind becomes a group label if the TEL already has one or the kind is the user's own,
    // and type parameters otherwise.
    params = params_without_kinds(params);
    if (label_at != nullptr || (types.empty() && !change.label->empty())) {
      if (group.empty()) group = free_group(edit.card);
      label_line = edit.line(group_label_line(group, *change.label));
    } else {
      params += kind_params(types, version);
    }
  }
  const std::string tel = edit.line((group.empty() ? "" : group + ".") + "TEL" + params + ":" + value);
  if (at == nullptr) {
    edit.insert_before(*edit.last_end(), tel + label_line);
    return;
  }
  edit.replace(*at, tel);
  if (label_line.empty()) return;
  if (label_at != nullptr) edit.replace(*label_at, label_line);
  else edit.insert_after(*at, label_line);
}

void remove_tel(Edit& edit, const CardProperty& tel) {
  edit.replace(tel, "");
  if (const CardProperty* label = group_label_of(edit.card, tel.group)) {
    // The TEL and its label make two; a third property in the group means the label still serves
    // something else, so it stays.
    const bool shared =
        std::count_if(edit.card.properties.begin(), edit.card.properties.end(), [&](const CardProperty& p) {
          return p.depth == 1 && lowercase(p.group) == lowercase(tel.group);
        }) > 2;
    if (!shared) edit.replace(*label, "");
  }
}

std::string first_phone_text(const CardProperty* tel) {
  if (tel == nullptr) return {};
  // Wrapping the line in a minimal card lets the contacts reader itself extract the number, so a
  // clash shows the text that reader gives.
  const ContactsRead read = read_vcards("BEGIN:VCARD\nVERSION:3.0\n" + tel->line + "\nEND:VCARD\n");
  if (!read.ok || read.contacts.empty() || read.contacts.front().phones.empty()) return {};
  return read.contacts.front().phones.front().number;
}

void change_tel(Edit& edit, const CardText& base, const TelChange& change, std::string_view version,
                const ClashQuestion& ask, int& clashes) {
  const std::vector<const CardProperty*> base_tels = card_properties(base, "TEL");
  // `change.tel` counts the TELs of the base, not of `theirs`; an index outside them changes
  // nothing.
  if (change.tel < 0 || static_cast<std::size_t>(change.tel) >= base_tels.size()) return;
  const CardProperty& old = *base_tels[static_cast<std::size_t>(change.tel)];
  // An identical line means this TEL was left alone, wherever it now stands in the card, so the
  // change goes in without a question.
  if (const CardProperty* same = edit.same_as(old)) {
    if (change.remove) remove_tel(edit, *same);
    else write_tel(edit, old, change, same, version);
    return;
  }
  // The other writer changed or removed this TEL: the one at its place, if any, is theirs.
  const std::vector<const CardProperty*> their_tels = card_properties(edit.card, "TEL");
  const CardProperty* counterpart = static_cast<std::size_t>(change.tel) < their_tels.size()
                                        ? their_tels[static_cast<std::size_t>(change.tel)]
                                        : nullptr;
  ++clashes;
  // A removal is put to the caller as an empty text, and so is a place where `theirs` has no TEL.
  const std::string mine = change.remove ? std::string() : change.number.value_or(first_phone_text(&old));
  const ClashChoice choice = ask(CardClash{true, mine, first_phone_text(counterpart)});
  // Keeping both when mine is a removal leaves their TEL as it is. For a changed TEL, `both` falls
  // through to the last branch and adds mine beside theirs, as does `mine` when there is no
  // counterpart to replace.
  if (choice == ClashChoice::theirs || (choice == ClashChoice::both && change.remove)) return;
  if (choice == ClashChoice::mine && counterpart != nullptr) {
    if (change.remove) remove_tel(edit, *counterpart);
    else write_tel(edit, old, change, counterpart, version);
  } else if (!change.remove) {
    write_tel(edit, old, change, nullptr, version);
  }
}

// Whether the contact's name was made from N (its family or given name), as the reader does.
bool name_from_n(const CardText& card) {
  const std::vector<const CardProperty*> n = card_properties(card, "N");
  if (n.empty()) return false;
  const std::vector<std::string> parts = split_outside_quotes(n.front()->value, ';');
  const auto has_text = [](const std::string& part) { return part.find_first_not_of(" \t") != std::string::npos; };
  return has_text(parts[0]) || (parts.size() > 1 && has_text(parts[1]));
}

std::string name_of_card(std::string_view bytes) {
  const ContactsRead read = read_vcards(bytes);
  return read.ok && !read.contacts.empty() ? read.contacts.front().name : std::string();
}

void write_name(Edit& edit, const CardText& base, std::string_view name, std::string_view version) {
  // Only the first ", " divides the name: "Lee, Ann" gives family "Lee", given "Ann" and the
  // formatted name "Ann Lee". Without one, the whole name is the family part.
  const std::size_t comma = name.find(", ");
  const std::string family(comma == std::string_view::npos ? name : name.substr(0, comma));
  std::string given(comma == std::string_view::npos ? std::string_view() : name.substr(comma + 2));
  const std::string formatted = given.empty() ? family : given + " " + family;
  const std::vector<const CardProperty*> n = card_properties(edit.card, "N");
  const std::vector<const CardProperty*> fn = card_properties(edit.card, "FN");
  // N is rewritten only if the base's name was made from it; otherwise FN alone changes.
  if (name_from_n(base) && !n.empty()) {
    std::vector<std::string> parts = split_outside_quotes(value_bytes(*n.front()), ';');
    parts.resize(std::max<std::size_t>(parts.size(), 2));
    // The reader adds the additional names to the given name: they stay where they were.
    if (parts.size() > 2 && !parts[2].empty() && given.ends_with(" " + parts[2]))
      given.resize(given.size() - parts[2].size() - 1);
    // By now `given` is without the additional names: for an N of "Lee;Ann;May;;" and the name
    // "Lee, Ann May" it was cut from 7 characters to the 3 of "Ann", so "May" is not written
    // twice.
    parts[0] = escaped_text(family, version);
    parts[1] = escaped_text(given, version);
    edit.replace(*n.front(), edit.line(text_property(*n.front(), "N", joined(parts, ';'), version)));
  }
  const std::string escaped = escaped_text(formatted, version);
  if (!fn.empty()) {
    edit.replace(*fn.front(), edit.line(text_property(*fn.front(), "FN", escaped, version)));
  } else {
    CardProperty none;
    const std::vector<const CardProperty*> begin = card_properties(edit.card, "BEGIN");
    const std::vector<const CardProperty*> at = card_properties(edit.card, "VERSION");
    // A new FN goes after VERSION, so as not to come between it and BEGIN; a card without VERSION
    // takes it right after BEGIN.
    const CardProperty& after = at.empty() ? *begin.front() : *at.front();
    edit.insert_after(after, edit.line(text_property(none, "FN", escaped, version)));
  }
}

void change_name(Edit& edit, const CardText& base, std::string_view theirs, std::string_view name,
                 std::string_view version, const ClashQuestion& ask, int& clashes) {
  const auto lines_of = [](const CardText& card) {
    std::string lines;
    for (const char* wanted : {"FN", "N"}) {
      for (const CardProperty* property : card_properties(card, wanted)) lines += property->line + "\n";
    }
    return lines;
  };
  // The FN and N lines are compared, not the names read from them, so a changed parameter counts
  // as a difference too. If their card already gives the wanted name, nothing is asked or written.
  if (lines_of(base) != lines_of(edit.card)) {
    const std::string their_name = name_of_card(theirs);
    if (their_name == name) return;
    ++clashes;
    // A contact here has one name, so `both` is handled like `mine`.
    if (ask(CardClash{false, std::string(name), their_name}) == ClashChoice::theirs) return;
  }
  write_name(edit, base, name, version);
}

void write_rev(Edit& edit, std::string_view rev) {
  const std::vector<const CardProperty*> revs = card_properties(edit.card, "REV");
  if (!revs.empty()) {
    const CardProperty& old = *revs.front();
    edit.replace(old,
                 edit.line((old.group.empty() ? "" : old.group + ".") + "REV" + old.params + ":" + std::string(rev)));
  } else if (const CardProperty* end = edit.last_end()) {
    edit.insert_before(*end, edit.line("REV:" + std::string(rev)));
  }
}

// Nothing but what every card has: its name, UID and bookkeeping.
bool only_name_left(std::string_view bytes) {
  constexpr std::array<std::string_view, 8> kBookkeeping = {"BEGIN", "END", "VERSION", "FN",
                                                            "N",     "UID", "REV",     "PRODID"};
  // The edited bytes are parsed afresh, because the CardText used for the edit still lists the
  // properties that were removed.
  const CardText card = card_text(bytes);
  return std::all_of(card.properties.begin(), card.properties.end(), [&](const CardProperty& p) {
    return p.depth != 1 || std::find(kBookkeeping.begin(), kBookkeeping.end(), p.name) != kBookkeeping.end();
  });
}

}  // namespace

EditedCard edit_card(std::string_view base, std::string_view theirs, const CardChange& change, std::string_view rev,
                     const ClashQuestion& ask) {
  const CardText base_card = card_text(base);
  const CardText their_card = card_text(theirs);
  EditedCard edited;
  // A text that does not hold exactly one complete card is handed back byte for byte, without even
  // a new REV.
  if (their_card.cards != 1 || !their_card.complete) {
    edited.bytes.assign(theirs);
    return edited;
  }
  Edit edit{theirs, their_card, {}, std::vector<bool>(their_card.properties.size(), false)};
  const std::string& version = their_card.version;
  bool removed_any = false;
  for (const TelChange& tel : change.tels) {
    change_tel(edit, base_card, tel, version, ask, edited.clashes);
    removed_any = removed_any || tel.remove;
  }
  if (change.name) change_name(edit, base_card, theirs, *change.name, version, ask, edited.clashes);
  write_rev(edit, rev);
  edited.bytes = edit.result();
  // A card that held only a name from the start is not reported for removal: the change must also
  // have asked to remove a TEL.
  edited.remove_file = removed_any && only_name_left(edited.bytes);
  return edited;
}

std::string new_card(std::string_view uid, std::string_view name, std::string_view number, std::string_view label,
                     std::string_view note, std::string_view rev) {
  return new_card(uid, name, {ContactPhone{std::string(label), std::string(number)}}, note, rev);
}

std::string new_card(std::string_view uid, std::string_view name, const std::vector<ContactPhone>& phones,
                     std::string_view note, std::string_view rev) {
  constexpr std::string_view kEnd = "\r\n";
  const std::size_t comma = name.find(", ");
  const std::string family(comma == std::string_view::npos ? name : name.substr(0, comma));
  const std::string given(comma == std::string_view::npos ? std::string_view() : name.substr(comma + 2));
  const std::string formatted = given.empty() ? family : given + " " + family;
  std::string card = "BEGIN:VCARD\r\nVERSION:3.0\r\n";
  card += folded_property("UID:" + std::string(uid), kEnd);
  card += folded_property("FN:" + escaped_text(formatted, "3.0"), kEnd);
  // N has five parts, and the closing semicolons leave the last three empty: "Lee" without a given
  // name is written as "N:Lee;;;;".
  card += folded_property("N:" + escaped_text(family, "3.0") + ";" + escaped_text(given, "3.0") + ";;;", kEnd);
  int groups = 0;
  for (const ContactPhone& phone : phones) {
    const std::vector<const KindType*> types = kind_types(phone.label);
    if (types.empty() && !phone.label.empty()) {
      // The card starts empty, so counting from 1 can't meet a group already taken. A first phone
      // labelled "club" gives an "item1.TEL" line followed by "item1.X-ABLabel:club".
      const std::string group = "item" + std::to_string(++groups);
      card += folded_property(group + ".TEL:" + phone.number, kEnd);
      card += folded_property(group_label_line(group, phone.label), kEnd);
    } else {
      card += folded_property("TEL" + kind_params(types, "3.0") + ":" + phone.number, kEnd);
    }
  }
  if (!note.empty()) card += folded_property("NOTE:" + escaped_text(note, "3.0"), kEnd);
  card += folded_property("REV:" + std::string(rev), kEnd);
  card += "END:VCARD\r\n";
  return card;
}
