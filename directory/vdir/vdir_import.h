#pragma once
// telvanto --import FILE and --export FORMAT when the directory is a vdir: contacts go in as
// new cards, one a contact with the numbers the folder lacks; the export hands out the
// cards as they are.

// Reports on standard error; returns the exit code as import_contacts does: 0 done, 1
// nothing changed, 3 some numbers did not fit.
int import_into_vdir(const char* file, const char* folder);

// vcard: every readable card of the folder, byte for byte, one after the other; csv: the
// rows, as the export of a directory file writes them. The exit code as export_directory's.
int export_vdir(const char* format, const char* folder);
