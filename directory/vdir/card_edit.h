#pragma once
// Changes to one card from the rows of the directory screen, written into the card's bytes
// property by property: a changed name goes to FN (and to N where the name was taken from
// N), a changed number to that TEL's value, a changed kind to that TEL's TYPE (or its
// group's X-ABLabel), and REV is brought up to date. Nothing else of the card is touched.
// The change was made against the card as read (`base`); when the file holds something
// else now (`theirs`), it goes into that, and only a property changed on both sides is a
// question.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "contacts/contact_record.h"

struct TelChange {
  int tel = 0;                        // which TEL of the card as read: its contact's phone index
  bool remove = false;                // the row was deleted
  std::optional<std::string> number;  // the new value as the user wrote it
  std::optional<std::string> label;   // the new kind ("mobile", "work fax", "" for none)
};

struct CardChange {
  std::optional<std::string> name;  // "Doe, Jane", or a name without a comma
  std::vector<TelChange> tels;
};

enum class ClashChoice { mine, theirs, both };

// A property that both this program and another writer changed.
struct CardClash {
  bool number = false;  // a TEL; else the name
  std::string mine;     // what the row says now
  std::string theirs;   // what the file says now; empty when the other writer removed it
};
using ClashQuestion = std::function<ClashChoice(const CardClash&)>;

struct EditedCard {
  std::string bytes;
  bool remove_file = false;  // nothing is left but the card's name, UID and bookkeeping
  int clashes = 0;           // questions asked
};

// The card `theirs` with the change made to it; `rev` is the new REV value.
EditedCard edit_card(std::string_view base, std::string_view theirs, const CardChange& change, std::string_view rev,
                     const ClashQuestion& ask);

// A new card of version 3.0 for a row: UID, FN, N, the TEL and its kind, the note, REV.
std::string new_card(std::string_view uid, std::string_view name, std::string_view number, std::string_view label,
                     std::string_view note, std::string_view rev);
// The same with a TEL for each of the phones (an imported contact's).
std::string new_card(std::string_view uid, std::string_view name, const std::vector<ContactPhone>& phones,
                     std::string_view note, std::string_view rev);
