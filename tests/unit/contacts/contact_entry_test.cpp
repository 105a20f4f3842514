// Entries made from contacts: the layout the dialer reads (name in the first 39 columns
// without digits, the number whole after it), and the name and number read back from
// entries of any layout.
#include <gtest/gtest.h>

#include <string>

#include "contacts/contact_entry.h"
#include "contacts/phone_library.h"

namespace {

// Checks how a contact becomes one 80-column dialer line and how a line is taken apart again.
// contact_entry() lays out name, label, number and note, and the tests compare its text, with the
// padding trimmed off, to lines built by at_column(). entry_name() and entry_identity() go the
// other way, from lines of any layout. The last group sets the phone library's file first, then
// tests vanity numbers, notes and lines that come back from the dialer's own export.
std::string trimmed(const ContactEntry& entry) {
  std::string text(entry.text.data(), entry.text.size());
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// Columns count from 1, so the name is padded, or cut, to column - 1 characters: for column 40,
// "Pizza Roma" gets 29 blanks after its 10 letters.
std::string at_column(std::size_t column, std::string name, std::string_view number) {
  name.resize(column - 1, ' ');
  return name + std::string(number);
}

std::string at_column_40(std::string name, std::string_view number) { return at_column(40, std::move(name), number); }

// The zero byte is a real character of the string and keeps the end of the name apart from the
// first digit.
std::string identity(std::string name, std::string_view digits) { return name + '\0' + std::string(digits); }

TEST(ContactEntry, NameFirstThenTheNumberWholeAndNoOtherDigit) {
  const std::string long_name = "Featherstonehaugh-Cholmondeley, Bartholomew Alexander";
  const std::string long_number = "+44 (0) 20 7946 0000 extension 4821 ask for the front desk";  // 58 characters
  // The name may fill 38 columns, with a blank before column 40. " (work)" takes 7 of them, which
  // leaves 31, and the comma left at the cut is dropped. The 58-character number starts at column
  // 80 - 58 + 1 = 23. The 83-character one is reduced to its 77 digits, which leaves three columns
  // for "Fa" and a blank.
  const struct {
    const char* what;
    std::string name, label, number, line;
  } cases[] = {
      {"name and label, the number at column 40", "Doe, Jane", "mobile", "(555) 010-4477",
       at_column_40("Doe, Jane (mobile)", "(555) 010-4477")},
      {"no label", "Pizza Roma", "", "555-0150", at_column_40("Pizza Roma", "555-0150")},
      {"digits in the name and label are left out", "Flat 4B Tenants, 2nd floor", "line 2", "555 0199",
       at_column_40("Flat B Tenants, nd floor (line)", "555 0199")},
      {"a long name is cut, its label kept", long_name, "work", "555-0101",
       at_column_40("Featherstonehaugh-Cholmondeley (work)", "555-0101")},
      {"cut inside the given name", "Featherstone, Bartholomew", "mobile", "555-0101",
       at_column_40("Featherstone, Bartholomew (mobile)", "555-0101")},
      {"cut without a label", long_name, "", "555-0101",
       at_column_40("Featherstonehaugh-Cholmondeley, Bartho", "555-0101")},
      {"a long number moves left and the name makes room", "Reception", "", long_number,
       at_column(kLineWidth - long_number.size() + 1, "Reception", long_number)},
      {"a number longer than a line keeps its digits", "Far Away", "",
       std::string(40, '1') + " - " + std::string(37, '2'), "Fa " + std::string(40, '1') + std::string(37, '2')},
      {"blanks, tabs and line breaks squeezed", "  Lee,\t  Ann \n", " home ", " 555   0101 ",
       at_column_40("Lee, Ann (home)", "555 0101")},
      {"no name: the label alone", "", "fax", "555-0102", at_column_40("(fax)", "555-0102")},
      {"CP437 letters kept, others as the placeholder, dashes and quotes made plain", "Łukasz “Łuki” Müller–Smith", "",
       "555 0103", at_column_40("\xFEukasz \"\xFEuki\" M\x81ller-Smith", "555 0103")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ContactEntry entry = contact_entry(c.name, {c.label, c.number});
    ASSERT_EQ(entry.problem, EntryProblem::none);
    EXPECT_EQ(trimmed(entry), c.line);
    const std::string_view text(entry.text.data(), entry.text.size());
    EXPECT_EQ(line_digits(text), line_digits(c.number)) << "every digit dialed is the number's own";
  }
}

TEST(ContactEntry, CharactersCp437LacksAreKeptInUtf8) {
  const ContactEntry entry = contact_entry("Wróbel, Łukasz", {"", "555 0101"});
  // Columns are counted in characters, not bytes. The name has 14 characters in 16 bytes, so 41
  // bytes fill 39 columns, and the full line is 82 bytes long.
  std::string expected = at_column(42, "Wróbel, Łukasz", "555 0101");  // two bytes more for ó and Ł
  expected.resize(kLineWidth + 2, ' ');
  EXPECT_EQ(entry.original, expected);
  // The literal is split after \xA2 because the b and e of "bel" are hex digits and would be read
  // as part of the escape.
  EXPECT_EQ(trimmed(entry), at_column_40("Wr\xA2"
                                         "bel, \xFEukasz",
                                         "555 0101"));
  // The UTF-8 form is kept only when the CP437 text loses a character; ó has a code there, so it
  // stays empty.
  EXPECT_EQ(contact_entry("Wróbel, Jan", {"", "555 0101"}).original, "") << "CP437 holds every character";
}

TEST(ContactEntry, NumbersThatMakeNoEntry) {
  // A text without a digit counts as no number, the same as an empty one.
  EXPECT_EQ(contact_entry("Ann", {"", "none"}).problem, EntryProblem::no_number);
  EXPECT_EQ(contact_entry("Ann", {"home", ""}).problem, EntryProblem::no_number);
  EXPECT_EQ(contact_entry("Ann", {"", std::string(80, '7')}).problem, EntryProblem::number_too_long);
  // 79 digits is the longest run that still makes an entry on a line of 80 columns.
  EXPECT_EQ(contact_entry("Ann", {"", std::string(79, '7')}).problem, EntryProblem::none);
}

TEST(ContactEntry, NameAndIdentityOfEntriesOfAnyLayout) {
  // The name is what stands before the number, or after it when the line begins with the number.
  // Dashes that lead up to the number are dropped, and so is a note behind it, such as "work". A
  // bracket with digits belongs to the number, one with letters to the name. A blank line still
  // has an identity, the zero byte alone.
  const struct {
    std::string line, name, identity;
  } cases[] = {
      {"Abernathy, Clara          (212) 555-0134   work", "Abernathy, Clara",
       identity("abernathy, clara", "2125550134")},
      {"Doe, Jane (mobile)                     +1 555 0104", "Doe, Jane (mobile)",
       identity("doe, jane (mobile)", "15550104")},
      {"555-0123 Pizza Roma (late)", "Pizza Roma (late)", identity("pizza roma (late)", "5550123")},
      {"   ", "", identity("", "")},
      {"Brookside Dental Inc.  +1 (614) 555-0123", "Brookside Dental Inc.",
       identity("brookside dental inc.", "16145550123")},
      {"Doe, Jane -- 555 0104", "Doe, Jane", identity("doe, jane", "5550104")},
      {"Doe, Jane(555)0104", "Doe, Jane", identity("doe, jane", "5550104")},
      {"Notes without a number", "Notes without a number", identity("notes without a number", "")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(entry_name(c.line), c.name) << c.line;
    EXPECT_EQ(entry_identity(c.line), c.identity) << c.line;
  }
  // The same entry, however it is spaced and written.
  EXPECT_EQ(entry_identity("Doe, Jane   555 0104"), entry_identity("  DOE,  jane (555) 01-04"));
  EXPECT_NE(entry_identity("Doe, Jane   555 0104"), entry_identity("Doe, Jane   555 0105"));
  // Same digits, one more letter in the name: the number alone does not make two entries the same.
  EXPECT_NE(entry_identity("Doe, Jane   555 0104"), entry_identity("Doe, Janet  555 0104"));
  EXPECT_EQ(entry_identity("555-0123 Pizza Roma"), entry_identity("Pizza Roma     555 0123"));
}

}  // namespace

namespace {

class ContactEntryWithPhoneLibrary : public ::testing::Test {
 protected:
  // Runs before each test of the group, so a test run by itself has the library's file set too.
  void SetUp() override { phone_library_use_file(TELVANTO_PHONE_LIBRARY); }
};

TEST_F(ContactEntryWithPhoneLibrary, VanityLettersBecomeDigitsAndNotesFollowTheNumber) {
  // On the telephone keypad FLOWERS is 356-9377; the word stays behind the digits as a reminder.
  // The letters of "ext." are not turned into digits. Unlike a name, a note keeps its digits, as
  // in "ab 18 Uhr". From column 40 there are 41 columns; the number and a blank take 12, which
  // leaves 29 for the long note.
  const struct {
    const char* what;
    std::string number, note, line;
  } cases[] = {
      {"vanity number: the letters after it", "1-800-FLOWERS", "", at_column_40("Flowers", "1-800-356-9377 FLOWERS")},
      {"vanity number and a note", "1-800-FLOWERS", "same day",
       at_column_40("Flowers", "1-800-356-9377 FLOWERS same day")},
      {"a note after the number", "030 1234567", "ab 18 Uhr", at_column_40("Flowers", "030 1234567 ab 18 Uhr")},
      {"a long note is cut at the line's end", "030 1234567", std::string(60, 'n'),
       at_column_40("Flowers", "030 1234567 " + std::string(80 - 39 - 12, 'n'))},
      {"an extension is no vanity number", "(617) 555-0100 ext. 12", "",
       at_column_40("Flowers", "(617) 555-0100 ext. 12")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ContactEntry entry = contact_entry("Flowers", {"", c.number}, c.note);
    ASSERT_EQ(entry.problem, EntryProblem::none);
    EXPECT_EQ(trimmed(entry), c.line);
  }
}

TEST_F(ContactEntryWithPhoneLibrary, AnEntryOfTheOwnExportComesBackWhole) {
  // The exported line travels as the contact's note. It is taken back only if the contact has a
  // single number and both name and number agree with the line. With a region, +1-412-555-0139
  // matches (412) 555-0139; without one, 412555013924 matches all the digits of the line, the 24
  // of "24 h" included.
  const std::string line = "Corrigan Plumbing         (412) 555-0139   24 h";
  const struct {
    const char* what;
    Contact contact;
    std::string region;
    bool whole;
  } cases[] = {
      {"the number as a tel: URI", {"Corrigan Plumbing", {{"", "+1-412-555-0139"}}, line}, "US", true},
      {"the digits as dialed, no region", {"Corrigan Plumbing", {{"", "412555013924"}}, line}, "", true},
      {"a note that is not the entry: another number",
       {"Corrigan Plumbing", {{"", "+1-412-555-0140"}}, line},
       "US",
       false},
      {"a note that is not the entry: another name", {"Corrigan", {{"", "+1-412-555-0139"}}, line}, "US", false},
      {"two numbers", {"Corrigan Plumbing", {{"", "+1-412-555-0139"}, {"", "555-0140"}}, line}, "US", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<ContactEntry> entry = entry_of_own_export(c.contact, c.region);
    ASSERT_EQ(entry.has_value(), c.whole);
    // Refused contacts give an empty optional, which must not be dereferenced. An accepted one has
    // to equal the line with its own spacing, not a new layout with the number at column 40.
    if (entry) {
      EXPECT_EQ(trimmed(*entry), line);
    }
  }
}

}  // namespace
