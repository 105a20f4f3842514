/*
 * Turns a label into a list of kinds and writes that list out in another language. The label is
 * split at blanks, each word is folded to lowercase and looked up in one table shared by all the
 * languages, so the label's own language is neither asked nor guessed. The kinds found then index
 * the word list of the language wanted. A single unknown word stops this, and the label comes back
 * as written. The only state kept between calls is the last answer of label_in_language.
 */
#include "contacts/phone_kinds.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace {

// The order is that of the words in each LanguageKinds row, which a kind indexes directly. kKinds
// stays last, as it sizes those rows; a new kind goes before it and needs a word at the same place
// in every row.
enum Kind { mobile, home, work, fax, pager, main_number, other, car, assistant, kKinds };

// Only the label's side is folded before the comparison, so a word with a capital here would never
// match, nor would one with a blank in it.
struct KindWord {
  std::string_view word;  // lowercase UTF-8
  Kind kind;
};
// The words of kinds in the languages the import reads, lowercase.
constexpr std::array kKindWords = {
    KindWord{"mobile", mobile},
    KindWord{"mobil", mobile},
    KindWord{"cell", mobile},
    KindWord{"handy", mobile},
    KindWord{"mobiltelefon", mobile},
    KindWord{"m\xC3\xB3vil", mobile},
    KindWord{"movil", mobile},
    KindWord{"cellulare", mobile},
    KindWord{"mobiel", mobile},
    KindWord{"mobiele", mobile},
    KindWord{"portable", mobile},
    KindWord{"iphone", mobile},
    KindWord{"home", home},
    KindWord{"privat", home},
    KindWord{"private", home},
    KindWord{"domicile", home},
    KindWord{"casa", home},
    KindWord{"thuis", home},
    KindWord{"work", work},
    KindWord{"business", work},
    KindWord{"arbeit", work},
    KindWord{"gesch\xC3\xA4"
             "ftlich",
             work},
    KindWord{"dienstlich", work},
    KindWord{"travail", work},
    KindWord{"bureau", work},
    KindWord{"trabajo", work},
    KindWord{"lavoro", work},
    KindWord{"ufficio", work},
    KindWord{"werk", work},
    KindWord{"zakelijk", work},
    KindWord{"fax", fax},
    KindWord{"telefax", fax},
    KindWord{"t\xC3\xA9l\xC3\xA9"
             "copie",
             fax},
    KindWord{"pager", pager},
    KindWord{"main", main_number},
    KindWord{"haupt", main_number},
    KindWord{"principal", main_number},
    KindWord{"principale", main_number},
    KindWord{"hoofd", main_number},
    KindWord{"other", other},
    KindWord{"andere", other},
    KindWord{"weitere", other},
    KindWord{"autre", other},
    KindWord{"otro", other},
    KindWord{"altro", other},
    KindWord{"overig", other},
    KindWord{"car", car},
    KindWord{"auto", car},
    KindWord{"autotelefon", car},
    KindWord{"voiture", car},
    KindWord{"coche", car},
    KindWord{"assistant", assistant},
    KindWord{"assistent", assistant},
    KindWord{"assistente", assistant},
    KindWord{"asistente", assistant},
};

struct LanguageKinds {
  std::string_view language;
  std::array<std::string_view, kKinds> words;
  bool fax_first;  // "Fax privat", "fax domicile": the fax before whose it is
};
// English stays first, because kinds_in falls back to the front row. A literal is broken after
// \xA4 where an f follows, since the f would be read as one more hex digit.
constexpr std::array kLanguages = {
    LanguageKinds{"en", {"mobile", "home", "work", "fax", "pager", "main", "other", "car", "assistant"}, false},
    LanguageKinds{"de",
                  {"Mobil", "Privat",
                   "Gesch\xC3\xA4"
                   "ftlich",
                   "Fax", "Pager", "Haupt", "Andere", "Auto", "Assistent"},
                  true},
    LanguageKinds{
        "fr", {"mobile", "domicile", "travail", "fax", "pager", "principal", "autre", "voiture", "assistant"}, true},
    LanguageKinds{
        "es",
        {"m\xC3\xB3vil", "casa", "trabajo", "fax", "buscapersonas", "principal", "otro", "coche", "asistente"},
        true},
    LanguageKinds{"it",
                  {"cellulare", "casa", "lavoro", "fax", "cercapersone", "principale", "altro", "auto", "assistente"},
                  true},
    LanguageKinds{"nl", {"mobiel", "thuis", "werk", "fax", "pieper", "hoofd", "overig", "auto", "assistent"}, true},
};

// ASCII letters and the Latin-1 capitals of UTF-8 (two bytes, C3 80 to C3 9E) as lowercase.
std::string lowercase(std::string_view word) {
  std::string out(word);
  for (std::size_t k = 0; k < out.size(); ++k) {
    const auto byte = static_cast<unsigned char>(out[k]);
    if (byte >= 'A' && byte <= 'Z') out[k] = static_cast<char>(byte - 'A' + 'a');
    if (byte == 0xC3 && k + 1 < out.size()) {
      const auto next = static_cast<unsigned char>(out[k + 1]);
      // The small letter lies 0x20 above its capital: C3 84 (Ä) becomes C3 A4 (ä). C3 97 is the
      // multiplication sign, which has no lowercase.
      if (next >= 0x80 && next <= 0x9E && next != 0x97) out[k + 1] = static_cast<char>(next + 0x20);
      // The second byte is dealt with, so the loop steps over it.
      ++k;
    }
  }
  return out;
}

std::optional<Kind> kind_of(std::string_view word) {
  const std::string folded = lowercase(word);
  for (const KindWord& known : kKindWords) {
    if (known.word == folded) return known.kind;
  }
  return std::nullopt;
}

// The kinds of every word, or nothing when a word is no kind.
std::optional<std::vector<Kind>> kinds_of(std::string_view label) {
  std::vector<Kind> kinds;
  std::size_t start = 0;
  while (start < label.size()) {
    const std::size_t end = std::min(label.find(' ', start), label.size());
    // Two blanks in a row, or one at the start, give an empty word, which is passed over rather
    // than taken for an unknown one.
    if (end > start) {
      const std::optional<Kind> kind = kind_of(label.substr(start, end - start));
      if (!kind) return std::nullopt;
      // Words of the same kind count once: "Mobil Handy" gives mobile alone, not "mobile mobile".
      if (std::find(kinds.begin(), kinds.end(), *kind) == kinds.end()) kinds.push_back(*kind);
    }
    start = end + 1;
  }
  // An empty or blank label has no kinds, so it is kept as written and is_label_of_kinds denies
  // it.
  if (kinds.empty()) return std::nullopt;
  return kinds;
}

const LanguageKinds& kinds_in(std::string_view language) {
  for (const LanguageKinds& kinds : kLanguages) {
    if (kinds.language == language) return kinds;
  }
  return kLanguages.front();
}

std::string translated(std::string_view label, std::string_view language) {
  std::optional<std::vector<Kind>> kinds = kinds_of(label);
  if (!kinds) return std::string(label);
  const LanguageKinds& words = kinds_in(language);
  // The fax goes last in English ("home fax"), first in the others ("Fax privat").
  const auto is_fax = [](Kind kind) { return kind == fax; };
  if (std::find_if(kinds->begin(), kinds->end(), is_fax) != kinds->end()) {
    // Where fax_first is set the fax satisfies the test and moves to the front; otherwise all the
    // other kinds do, and it ends up last. The partition is stable, so the others keep the label's
    // order. "home fax" for "de" becomes fax, home and then "Fax privat"; "Fax privat" for "en"
    // becomes "home fax".
    std::stable_partition(kinds->begin(), kinds->end(), [&](Kind kind) { return is_fax(kind) == words.fax_first; });
  }
  std::string out;
  for (const Kind kind : *kinds) {
    std::string word(words.words[kind]);
    // A kind after the first is lowercase in German too: "Fax privat".
    if (!out.empty()) word = lowercase(word);
    out += (out.empty() ? "" : " ") + word;
  }
  return out;
}

}  // namespace

std::string label_in_language(std::string_view label, std::string_view language) {
  // An import's contacts mostly repeat a few labels.
  static std::string last_label, last_language, last_shown;
  // Before the first call all three strings are empty, which is already the right answer for an
  // empty label. The language is compared too, as the same label reads differently in another.
  if (label == last_label && language == last_language) return last_shown;
  last_label = label;
  last_language = language;
  last_shown = translated(label, language);
  return last_shown;
}

bool is_label_of_kinds(std::string_view label) { return kinds_of(label).has_value(); }
