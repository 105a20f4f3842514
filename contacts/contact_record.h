#pragma once
// A contact as the address books of phones and mail programs hand it out: a name and its
// phone numbers; and what reading an export gave. All text is UTF-8.
#include <string>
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
