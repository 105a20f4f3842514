// The find's search: containment with A-Z and a-z alike, starting after the bar's entry,
// going round to the top and ending on the bar's own entry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "directory/directory.h"
#include "dialer/find.h"

namespace {

void fill(const std::vector<std::string>& lines) {
  directory_clear();
  for (std::string line : lines) {
    line.resize(kLineWidth, ' ');
    ASSERT_TRUE(insert_entry(directory().entry_count, line.c_str()));
  }
}

TEST(FindEntry, MatchesAndGoesRound) {
  fill({"Abernathy, Clara   (212) 555-0134", "Brookside Dental   (614) 555-0123   Dr. Hale", "M\x81ller, Hans   555 0101",
        "Cho, Daniel   (646) 555-0192", "BROOKSIDE Vets   555-0177"});
  const struct {
    std::string text;
    int from;
    int found;
  } cases[] = {
      {"brookside", 0, 1},            // case aside, A-Z as a-z
      {"brookside", 1, 4},            // the next one after the bar's entry
      {"brookside", 4, 1},            // round to the top
      {"Clara", 0, 0},                // only the bar's own entry holds it: found last
      {"555-01", 3, 4},
      {"(646)", 2, 3},                // brackets and digits like any character
      {"Dental   (614)", 0, 1},       // blanks inside the text count
      {"0134" + std::string(47, ' '), 4, 0},  // the padding blanks are part of an entry
      {"M\x81ller", 0, 2},
      {"M\x9Aller", 0, -1},           // CP437 capital U-umlaut is not folded, as in the sort
      {"Nobody", 2, -1},
      {"Cho", 30, 3},                 // the bar on a blank row below the last entry
      {std::string(81, 'a'), 0, -1},  // longer than an entry
      {"", 0, -1},
      {"  Dr. h", 0, 1},              // blanks before the first character looked out for
      {"hans   555", 0, 2},
      {"   Cho", 0, -1},              // no room for the blanks before column 1
      {" ", 4, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(find_entry(c.text, c.from), c.found) << '"' << c.text << "\" from " << c.from;
  directory_clear();
  EXPECT_EQ(find_entry("Cho", 0), -1) << "empty directory";
}

}  // namespace
