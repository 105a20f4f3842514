// One number however it is written: the comparison that caller ID, an entry's calls, find
// and the import's duplicates share, and the entry that holds a number.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "contacts/home_region.h"
#include "contacts/number_match.h"
#include "contacts/numbers_kept.h"
#include "contacts/phone_library.h"
#include "directory/directory.h"

namespace {

class NumberMatch : public ::testing::Test {
 protected:
  void SetUp() override { phone_library_use_file(TELVANTO_PHONE_LIBRARY); }
};

// Whether `asked` is one of the numbers on the line, for a user in `region`.
bool line_has(const std::string& line, const std::string& asked, const std::string& region) {
  const NumberKey key = number_key_of(asked, region);
  for (const LineNumber& number : numbers_on_line(line, region)) {
    if (numbers_match(number.key, key)) return true;
  }
  return false;
}

TEST_F(NumberMatch, TheReportedNumberAgainstTheNumbersOfALine) {
  struct Case {
    std::string line, asked, region;
    bool matches;
  };
  const Case cases[] = {
      // The numbers of the line, not every digit of it.
      {"Doe, Jane     (617) 555-0100 ext. 12", "6175550100", "US", true},
      {"Doe, Jane     (617) 555-0100 ext. 12", "6175550100", "", true},
      {"Corrigan      (617) 555-0199   24 h", "6175550199", "US", true},
      {"Corrigan      (617) 555-0199   24 h", "16175550199", "US", true},
      {"Corrigan      (617) 555-0199   24 h", "5550199", "US", true},
      {"Corrigan      (617) 555-0199   24 h", "5550198", "US", false},
      // National and international, the trunk 0, 00 and +.
      {"Kraus, Karl   +49 30 1234567", "0301234567", "DE", true},
      {"Kraus, Karl   +49 30 1234567", "301234567", "DE", true},
      {"Kraus, Karl   +49 30 1234567", "0049301234567", "DE", true},
      {"Kraus, Karl   +49 30 1234567", "49301234567", "DE", true},
      {"Kraus, Karl   030 1234567", "+49301234567", "DE", true},
      {"Kraus, Karl   +49 30 1234567", "01149301234567", "US", true},
      {"Kraus, Karl   030 1234567", "1234567", "DE", true},
      {"Berner, Urs   +41 31 123 45 67", "0311234567", "CH", true},
      {"Berner, Urs   +41 31 123 45 67", "41311234567", "DE", true},
      {"Berner, Urs   +41 31 123 45 67", "0311234567", "DE", false},
      {"Handy         0176 12345678", "+4917612345678", "DE", true},
      {"Handy         0176 12345678", "017612345678", "DE", true},
      {"Handy         0176 12345678", "12345678", "DE", false},
      {"Handy         +49 176 12345678", "0176/12345678", "DE", true},
      // Never on fewer digits than a subscriber number.
      {"Mueller, Juergen  030 1234567", "67", "DE", false},
      {"Mueller, Juergen  030 1234567", "67", "", false},
      {"Mueller, Juergen  030 1234567", "4567", "DE", false},
      {"Mueller, Juergen  030 1234567", "234567", "", false},
      // With an extension or without.
      {"Doe, Jane     (617) 555-0100 ext. 12", "tel:+1-617-555-0100;ext=12", "US", true},
      {"Doe, Jane     (617) 555-0100", "6175550100 x12", "US", true},
      // A short internal number is matched whole only.
      {"Empfang       204", "204", "DE", true},
      {"Empfang       204", "49204", "", false},
      {"Empfang       204", "2204", "DE", false},
      {"Empfang       204", "04", "DE", false},
      // The former digit rule where no region reads the numbers.
      {"Doe           6175550102", "16175550102", "", true},
      {"Office        030 1234567", "49301234567", "", true},
      {"Office        030 1234567", "301234567", "", true},
      {"Office        12345", "9912345", "", false},
      {"Doe           6175550102", "0", "", false},
      {"Doe           6175550102", "", "US", false},
      // Vanity letters, a trunk 0 in brackets: numbers whose digits are not all written.
      {"Flowers       1-800-FLOWERS", "18003569377", "US", true},
      {"Flowers       1-800-FLOWERS", "8003569377", "", true},
      {"Mueller       +49 (0)30 1234567", "0301234567", "DE", true},
      {"Smith         +44 (0)20 7946 0958", "00442079460958", "DE", true},
  };
  directory_clear();
  for (const Case& c : cases) {
    EXPECT_EQ(line_has(c.line, c.asked, c.region), c.matches) << c.line << " / " << c.asked << " from " << c.region;
    // The same through the directory, whose kept digits pass over lines that cannot hold it.
    ::setenv(kRegionVariable, c.region.c_str(), 1);
    home_region_forget();
    ASSERT_TRUE(insert_entry_text(0, c.line));
    EXPECT_EQ(entry_with_number(number_key_of(c.asked, c.region)), c.matches ? 0 : -1)
        << c.line << " / " << c.asked << " from " << c.region << ", in the directory";
    directory_clear();
  }
  ::unsetenv(kRegionVariable);
  home_region_forget();
  numbers_kept_forget();
}

TEST_F(NumberMatch, NumbersWrittenOnTheirOwn) {
  EXPECT_TRUE(same_number("+49 30 1234567", "030/1234567", "DE"));
  EXPECT_TRUE(same_number("(617) 555-0100", "+1 617 555 0100", "US"));
  EXPECT_FALSE(same_number("(617) 555-0100", "+1 617 555 0100", "DE")) << "a German number there";
  EXPECT_FALSE(same_number("(617) 555-0100", "(617) 555-0101", "US"));
  EXPECT_FALSE(same_number("", "", "US"));
}

// Sets TELVANTO_REGION for the scope, and then puts back what it was.
class RegionSetting {
 public:
  explicit RegionSetting(const char* region) {
    if (const char* was = std::getenv(kRegionVariable)) was_ = was;
    ::setenv(kRegionVariable, region, 1);
    home_region_forget();
  }
  ~RegionSetting() {
    if (was_) ::setenv(kRegionVariable, was_->c_str(), 1);
    else ::unsetenv(kRegionVariable);
    home_region_forget();
  }

 private:
  std::optional<std::string> was_;
};

TEST_F(NumberMatch, TheEntryThatHoldsANumberAndItsLinesEdited) {
  const RegionSetting germany("DE");
  directory_clear();
  for (const char* line : {"Mueller, Juergen     030 1234567", "Kraus, Karl          +49 30 7654321",
                           "Doe, Jane            +1 617 555 0100 ext. 12", "Empfang              204"})
    ASSERT_TRUE(insert_entry_text(directory().entry_count, line));
  EXPECT_EQ(entry_with_number(number_key_of("0307654321", "DE")), 1);
  EXPECT_EQ(entry_with_number(number_key_of("+49 30 1234567", "DE")), 0);
  EXPECT_EQ(entry_with_number(number_key_of("0016175550100", "DE")), 2);
  EXPECT_EQ(entry_with_number(number_key_of("204", "DE")), 3);
  EXPECT_EQ(entry_with_number(number_key_of("67", "DE")), -1);
  {  // Without a region the columns' numbers: the first column's, never the "24" of the next.
    const RegionSetting none("");
    ASSERT_TRUE(insert_entry_text(directory().entry_count, "Vet                  (617) 555-0199   24 h"));
    EXPECT_EQ(entry_with_number(number_key_of("6175550199", "")), 4);
    EXPECT_EQ(entry_with_number(number_key_of("617555019924", "")), 4);
    EXPECT_EQ(entry_with_number(number_key_of("24", "")), -1);
    delete_entry(4);
  }
  // Going round from an entry, ending with it.
  EXPECT_EQ(entry_with_number(number_key_of("0301234567", "DE"), 0), 0);
  // An entry edited is read again; one deleted and one new are told apart.
  DirectoryLine changed = *directory().entries[0];
  const std::string text = "Mueller, Juergen     030 9999999";
  std::copy(text.begin(), text.end(), changed.text.begin());
  replace_entry(0, changed);
  EXPECT_EQ(entry_with_number(number_key_of("0301234567", "DE")), -1);
  EXPECT_EQ(entry_with_number(number_key_of("0309999999", "DE")), 0);
  delete_entry(1);
  ASSERT_TRUE(insert_entry_text(1, "Neu                  0171 2222222"));
  EXPECT_EQ(entry_with_number(number_key_of("0307654321", "DE")), -1);
  EXPECT_EQ(entry_with_number(number_key_of("+49 171 2222222", "DE")), 1);
  directory_clear();
  numbers_kept_forget();
}

}  // namespace
