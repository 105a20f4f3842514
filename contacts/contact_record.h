#pragma once
// A contact as the address books of phones and mail programs hand it out: a name and its
// phone numbers; and what reading an export gave. All text is UTF-8.
#include <cstddef>
#include <functional>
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
  std::string error;              // when not ok: what is wrong with the text, for the user
  std::vector<Contact> contacts;  // empty when they were handed to a ContactSink instead
};

// Takes each contact as soon as it is read, so that a file of millions of contacts is never
// held whole as records.
using ContactSink = std::function<void(Contact&)>;

// Told now and then, as a reader goes on, that it is done with the text before `offset`;
// a later pass over the text starts again from a smaller offset.
using ReadProgress = std::function<void(std::size_t offset)>;

// The most bytes of one field (a CSV field, a vCard property's unfolded line) that are
// read; the rest is dropped before any conversion. Far more than an 80-column entry shows,
// so a number cut here is still seen to be too long for a line.
inline constexpr std::size_t kMostFieldBytes = 4096;
// The most fields of a CSV record that are read; address books export about a hundred.
inline constexpr std::size_t kMostRecordFields = 1024;

// Cuts UTF-8 (or any 8-bit) text to at most `most` bytes, never inside a UTF-8 character.
void cut_field(std::string& text, std::size_t most = kMostFieldBytes);
