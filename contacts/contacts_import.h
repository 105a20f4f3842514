#pragma once
// telvanto --import FILE: contacts from a vCard or CSV file (or "-", standard input) added
// to telvanto.dir in the current folder, without the full-screen interface.
#include <string>

// Reports on standard error; returns the exit code: 0 done, 1 nothing changed (the file or
// the directory could not be read, parsed or saved), 3 saved, but some numbers did not fit.
int import_contacts(const char* file);

// "2 entries"; "1 entry".
std::string counted(int count, const char* one, const char* many);

// What an import passed over, as its summary says it after "; skipped " ("1 contact without
// a phone number, 2 numbers already in the directory"); "" when it passed over nothing.
std::string import_skipped_text(int without_number, int already_there, int number_too_long, int did_not_fit);
