#pragma once
// The character set of the user's locale.

// Whether the locale's character set is UTF-8 (LC_ALL, LC_CTYPE, LANG), read without
// changing the program's own locale.
bool locale_is_utf8();
