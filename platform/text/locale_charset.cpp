/*
 * Asks the C library for the codeset of the environment's locale, falling back to the first
 * non-empty variable when that locale cannot be loaded.
 */
#include "platform/text/locale_charset.h"

#include <langinfo.h>
#include <locale.h>

#include <cctype>
#include <string>
#include <string_view>

#include "platform/host/environment.h"

namespace {

bool names_utf8(std::string_view name) {
  // Folding lets spellings match: "de_DE.UTF-8" becomes "dede.utf8".
  std::string folded;
  for (const char c : name)
    if (c != '-' && c != '_') folded += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return folded.find("utf8") != std::string::npos;
}

}  // namespace

bool locale_is_utf8() {
  if (locale_t locale = newlocale(LC_CTYPE_MASK, "", locale_t{})) {
    const bool utf8 = names_utf8(nl_langinfo_l(CODESET, locale));
    // Freed only after the test, since the codeset string may belong to the locale.
    freelocale(locale);
    return utf8;
  }
  // A locale that is named but not installed still tells what the terminal speaks.
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"})
    if (!environment(name).empty()) return names_utf8(environment(name));
  return false;
}
