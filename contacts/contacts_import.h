#pragma once
// telvanto --import FILE: contacts from a vCard or CSV file (or "-", standard input) added
// to telvanto.dir in the current folder, without the full-screen interface.

// Reports on standard error; returns the exit code: 0 done, 1 nothing changed (the file or
// the directory could not be read, parsed or saved), 3 saved, but some numbers did not fit.
int import_contacts(const char* file);
