#pragma once
// libtelvanto-phone.so, loaded on first use: found beside the program (the build tree) or in
// lib/telvanto under the program's prefix (an installed program, /usr/bin/telvanto finds
// /usr/lib/telvanto). Without it every phone-number function reports nothing found, and the
// dialer dials every digit of a line.
#include <string>

#include "contacts/phone_library/phone_library_abi.h"

struct PhoneLibrary {
  decltype(&tvphone_find) find = nullptr;
  decltype(&tvphone_vanity) vanity = nullptr;
  decltype(&tvphone_tel_uri) tel_uri = nullptr;
  decltype(&tvphone_international) international = nullptr;
  decltype(&tvphone_key) key = nullptr;
  decltype(&tvphone_valid) valid = nullptr;
};

// Loads the library the first time it is asked for; nullptr when it is missing, cannot be
// loaded or was built for another interface.
const PhoneLibrary* phone_library();

// The next phone_library() loads this file instead of looking for one (tests point it at
// the library they were built with, or at a path that does not exist).
void phone_library_use_file(std::string path);
