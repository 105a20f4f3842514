// The find's search: containment with A-Z and a-z alike, starting after the bar's entry,
// going round to the top and ending on the bar's own entry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "contacts/home_region.h"
#include "contacts/numbers_kept.h"
#include "contacts/phone_library.h"
#include "dialer/find.h"
#include "directory/directory.h"

namespace {

void fill(const std::vector<std::string>& lines) {
  directory_clear();
  for (std::string line : lines) {
    line.resize(kLineWidth, ' ');
    ASSERT_TRUE(insert_entry(directory().entry_count, line.c_str()));
  }
}

TEST(FindEntry, MatchesAndGoesRound) {
  fill({"Abernathy, Clara   (212) 555-0134", "Brookside Dental   (614) 555-0123   Dr. Hale",
        "M\x81ller, Hans   555 0101", "Cho, Daniel   (646) 555-0192", "BROOKSIDE Vets   555-0177"});
  const struct {
    std::string text;
    int from;
    int found;
  } cases[] = {
      {"brookside", 0, 1},  // case aside, A-Z as a-z
      {"brookside", 1, 4},  // the next one after the bar's entry
      {"brookside", 4, 1},  // round to the top
      {"Clara", 0, 0},      // only the bar's own entry holds it: found last
      {"555-01", 3, 4},
      {"(646)", 2, 3},                        // brackets and digits like any character
      {"Dental   (614)", 0, 1},               // blanks inside the text count
      {"0134" + std::string(47, ' '), 4, 0},  // the padding blanks are part of an entry
      {"M\x81ller", 0, 2},
      {"M\x9Aller", 0, -1},  // CP437 capital U-umlaut is not folded, as in the sort
      {"Nobody", 2, -1},
      {"Cho", 30, 3},                 // the bar on a blank row below the last entry
      {std::string(81, 'a'), 0, -1},  // longer than an entry
      {"", 0, -1},
      {"  Dr. h", 0, 1},  // blanks before the first character looked out for
      {"hans   555", 0, 2},
      {"   Cho", 0, -1},  // no room for the blanks before column 1
      {" ", 4, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(find_entry(c.text, c.from), c.found) << '"' << c.text << "\" from " << c.from;
  directory_clear();
  EXPECT_EQ(find_entry("Cho", 0), -1) << "empty directory";
}

// Digits find the entries that hold the number in any form; text finds stay as they are.
TEST(FindEntry, ANumberInAnyForm) {
  phone_library_use_file(TELVANTO_PHONE_LIBRARY);
  fill({"Abernathy, Clara   (212) 555-0134", "Kraus, Karl   +49 30 1234567", "Mueller   030 1234567 ab 18 Uhr",
        "Doe, Jane   (617) 555-0100 ext. 12", "Room 301"});
  const struct {
    const char* region;
    std::string text;
    int from;
    int found;
  } cases[] = {
      {"DE", "0301234567", 0, 1},
      {"DE", "0301234567", 1, 2},
      {"DE", "301234567", 0, 1},
      {"DE", "+49301234567", 1, 2},
      {"DE", "+49 30 1234567", 2, 1},
      {"DE", "0049 30 1234567", 0, 1},
      {"US", "6175550100", 0, 3},
      {"US", "617-555-0100", 0, 3},
      {"US", "+1 617 555 0100", 0, 3},
      {"", "0301234567", 0, 1},
      {"", "6175550100", 0, 3},
      // Digits that no number holds: a text find.
      {"DE", "301", 0, 4},
      {"DE", "18", 0, 2},
      {"DE", "0309999999", 0, -1},
      {"US", "555-01", 0, 3},
  };
  for (const auto& c : cases) {
    ::setenv(kRegionVariable, c.region, 1);
    home_region_forget();
    EXPECT_EQ(find_entry(c.text, c.from), c.found) << '"' << c.text << "\" from " << c.from << " in " << c.region;
  }
  ::unsetenv(kRegionVariable);
  home_region_forget();
  numbers_kept_forget();
  directory_clear();
}

}  // namespace
