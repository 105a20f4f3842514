#pragma once
// Contacts as the address books of phones and mail programs hand them out: a name and its
// phone numbers, read from vCard or CSV exports. All text is UTF-8.
#include <string>
#include <string_view>
#include <vector>

struct ContactPhone {
  std::string label;   // "mobile", "work", ... or empty
  std::string number;  // as written, e.g. "+1 (555) 010-4477"
};

struct Contact {
  std::string name;  // "Doe, Jane" from family and given names, else the display name
  std::vector<ContactPhone> phones;
  std::string note;  // the card's NOTE, the CSV export's notes column; line breaks as blanks
};

struct ContactsRead {
  bool ok = false;
  std::string error;  // when not ok: what is wrong with the text, for the user
  std::vector<Contact> contacts;
};

// Tells vCard from CSV by the text itself and reads it. Takes UTF-8 (a BOM is dropped),
// UTF-16 with a BOM, or another 8-bit set where the file itself says so.
ContactsRead read_contacts(std::string_view text);
