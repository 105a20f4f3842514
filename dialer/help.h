#pragma once
// The dialer's two help pages: the keys of the directory screen, then the editing keys.

extern const char* const help_page_1[];
extern const char* const help_page_2[];

// Shows page 1 over the screen; Enter or PgDn turns to page 2, Enter or PgUp back again,
// anything else leaves. The screen under the pages comes back; the cursor is left hidden.
void show_help();
