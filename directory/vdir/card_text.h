#pragma once
// One vCard file as bytes, taken apart into its properties without losing a byte: each
// property knows where it lies (its folded lines and line end included), so that a change
// rewrites that property alone and every other byte of the file stays as it was.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct CardProperty {
  std::size_t begin = 0, end = 0;  // its bytes in the card, continuation lines and line end included
  std::string line;                // the logical line: unfolded, a quoted-printable value's soft breaks joined
  std::string group;               // "item1" of "item1.TEL"
  std::string name;                // uppercase
  std::string params;              // ";TYPE=CELL;PREF=1" as written, "" for none
  std::string value;               // raw: still escaped and encoded
  int depth = 0;                   // 1 for the card's own properties (BEGIN and END included)
};

struct CardText {
  std::vector<CardProperty> properties;
  std::string line_end = "\r\n";  // the one the card's first line uses, for lines written anew
  std::string version;            // "2.1", "3.0", "4.0" or ""
  int cards = 0;                  // BEGIN:VCARD ... END:VCARD blocks at the top level
  bool complete = true;           // every BEGIN has its END
};

// Takes the bytes apart the way the vCard reader (contacts/vcard_reader.h) reads them, so
// that the card's TEL properties come in the order of the contact's phones.
CardText card_text(std::string_view bytes);

// The properties of the card's own level named `name` (uppercase), in order.
std::vector<const CardProperty*> card_properties(const CardText& card, std::string_view name);

// One property's line as written anew, folded at 75 bytes (never inside a UTF-8
// character) and ended with `line_end`.
std::string folded_property(std::string_view logical, std::string_view line_end);

// A text value escaped for the card's version: backslash, comma and semicolon (2.1 knows
// only the semicolon).
std::string escaped_text(std::string_view text, std::string_view version);
