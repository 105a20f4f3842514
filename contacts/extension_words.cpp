/*
 * Turns the extension words of one language into an x mark of the same length, and judges whether
 * the text between two digit runs is such a mark. mark_extension_words walks the text and asks
 * word_at how many bytes to overwrite. is_extension_gap knows only the English words and signs, so
 * other languages' words have to be marked before their gaps are judged.
 */
#include "contacts/extension_words.h"

#include <array>

namespace {

struct LanguageWords {
  std::string_view language;
  std::array<std::string_view, 7> words;  // empty ones end the list
};

// Longer words first, where one begins another ("Apparat", "App").
constexpr std::array kWords = {
    LanguageWords{"de", {"Nebenstelle", "Durchwahl", "Apparat", "App", "Nst", "DW"}},
    LanguageWords{"fr", {"extension", "poste", "ext"}},
    LanguageWords{"es", {"extensi\xC3\xB3n", "interno", "anexo", "ext", "int"}},
    LanguageWords{"it", {"interno", "int"}},
    LanguageWords{"nl", {"toestelnummer", "toestel", "tst"}},
    LanguageWords{"pt", {"ramal"}},
};
constexpr std::array<std::string_view, 3> kEnglishWords = {"extension", "ext", "x"};

bool is_digit(char c) { return c >= '0' && c <= '9'; }
// Bytes from 0x80 up count as letters, so the two UTF-8 bytes of the accented o keep "extensión"
// one word rather than ending it at "extensi".
bool is_letter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || static_cast<unsigned char>(c) >= 0x80;
}
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_word(std::string_view text, std::string_view word) {
  if (text.size() != word.size()) return false;
  for (std::size_t k = 0; k < text.size(); ++k) {
    if (lower(text[k]) != lower(word[k])) return false;
  }
  return true;
}

// Whether a digit comes before `at` with only blanks and commas between.
bool digit_before(std::string_view text, std::size_t at) {
  while (at > 0 && (text[at - 1] == ' ' || text[at - 1] == ',')) --at;
  return at > 0 && is_digit(text[at - 1]);
}

// Where the word's mark ends: its dot or colon, then blanks; npos when no digit follows.
std::size_t end_before_digit(std::string_view text, std::size_t at) {
  if (at < text.size() && (text[at] == '.' || text[at] == ':')) ++at;
  std::size_t digit = at;
  while (digit < text.size() && (text[digit] == ' ' || text[digit] == ':' || text[digit] == '-')) ++digit;
  // Gives the place after the dot or colon, not the digit's, so the blanks stay in the text: in
  // "App. 23" the word ends at 3, the mark at 4 and the digit is at 5.
  return digit < text.size() && is_digit(text[digit]) ? at : std::string_view::npos;
}

// The length of the extension word at `at` with its dot, or 0.
std::size_t word_at(std::string_view text, std::size_t at, std::string_view language) {
  std::size_t end = at;
  while (end < text.size() && is_letter(text[end])) ++end;
  const std::string_view word = text.substr(at, end - at);
  for (const LanguageWords& words : kWords) {
    if (words.language != language) continue;
    for (const std::string_view known : words.words) {
      if (known.empty() || !same_word(word, known)) continue;
      const std::size_t mark_end = end_before_digit(text, end);
      if (mark_end != std::string_view::npos) return mark_end - at;
    }
  }
  return 0;
}

}  // namespace

void mark_extension_words(std::string& text, std::string_view language) {
  if (language.empty() || language == "en") return;  // the phone library reads the English ones
  for (std::size_t at = 0; at < text.size(); ++at) {
    // Only a word's first letter may start a match, so "App" within a longer word is passed over.
    if (!is_letter(text[at]) || (at > 0 && is_letter(text[at - 1])) || !digit_before(text, at)) continue;
    const std::size_t length = word_at(text, at, language);
    if (length == 0) continue;
    // Overwriting in place keeps the text's size, so byte offsets into it still hold.
    text[at] = 'x';
    for (std::size_t k = 1; k < length; ++k) text[at + k] = '-';
    at += length - 1;
  }
}

bool is_extension_gap(std::string_view gap) {
  const auto is_filler = [](char c) { return c == ' ' || c == '-' || c == '.' || c == ':' || c == ','; };
  while (!gap.empty() && is_filler(gap.front())) gap.remove_prefix(1);
  while (!gap.empty() && is_filler(gap.back())) gap.remove_suffix(1);
  // Neither end of ";ext=" is a filler, so it survives the trimming, while "x--------" shrinks to
  // "x". A gap of fillers alone ends up empty and matches nothing.
  if (gap == "#" || gap == ";ext=") return true;
  for (const std::string_view word : kEnglishWords) {
    if (same_word(gap, word)) return true;
  }
  return false;
}
