#pragma once
// A directory row of a card taken apart again into what the import made it from: the name,
// the kind in brackets after it, the number and the note after the number.
#include <string>
#include <string_view>

struct RowFields {
  std::string name;    // "Doe, Jane"
  std::string label;   // "mobile", "" for none
  std::string number;  // "+1 (555) 010-4477"
  std::string note;
};

// From the row's text in UTF-8 ("Doe, Jane (mobile)     +1 (555) 010-4477 note").
RowFields row_fields(std::string_view row);
