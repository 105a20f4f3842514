// The caller's entry among the directory's, and the name the title bar shows for a line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "contacts/home_region.h"
#include "contacts/numbers_kept.h"
#include "contacts/phone_library.h"
#include "dialer/incoming_call.h"
#include "directory/directory.h"

namespace {

// Appends six entries, then checks for each region and reported number which entry caller_entry
// picks.
TEST(IncomingCall, TheFirstEntryHoldingTheNumberIsTheCallers) {
  phone_library_use_file(TELVANTO_PHONE_LIBRARY);
  directory_clear();
  // Inserting at entry_count appends, so a line's place in this list is the index the cases
  // expect: Office is 0, the Vet is 5.
  for (const char* line :
       {"Office               030 1234567", "Doe, Jane            (617) 555-0102", "Doe, John            617-555-0102",
        "Extension            204", "Mueller, Juergen     030 7654321 ab 18 Uhr", "Vet (617) 555-0199 ext. 12  24 h"})
    ASSERT_TRUE(insert_entry_text(directory().entry_count, line));
  struct Case {
    const char* region;
    const char* reported;
    // Index of the expected entry, or -1 when no entry may match.
    int entry;
  };
  // 6175550102 stands in entries 1 and 2, and the lower index wins. 204 matches the whole
  // extension, but 49204 does not, and 67 finds nothing although entry 0 ends in those digits. The
  // 18 of "ab 18 Uhr" is no number either.
  for (const Case& c :
       {Case{"", "6175550102", 1}, Case{"", "5550102", 1}, Case{"", "16175550102", 1}, Case{"", "49301234567", 0},
        Case{"", "301234567", 0}, Case{"", "204", 3}, Case{"", "49204", -1}, Case{"", "2125550102", -1},
        Case{"", "", -1}, Case{"", "6175550199", 5}, Case{"", "67", -1}, Case{"US", "6175550199", 5},
        Case{"US", "16175550102", 1}, Case{"US", "67", -1}, Case{"DE", "+49307654321", 4}, Case{"DE", "0307654321", 4},
        Case{"DE", "18", -1}, Case{"DE", "67", -1}}) {
    ::setenv(kRegionVariable, c.region, 1);
    // Must follow setenv and precede the lookup, so that no case runs with the region of the one
    // before.
    home_region_forget();
    EXPECT_EQ(caller_entry(c.reported), c.entry) << c.reported << " from " << c.region;
  }
  ::unsetenv(kRegionVariable);
  home_region_forget();
  numbers_kept_forget();
  directory_clear();
}

TEST(IncomingCall, ShownName) {
  struct Case {
    const char* line;
    const char* name;
  };
  // A bracketed word such as (mobile) stays in the name while a bracketed area code ends it; a
  // line that starts with its number gives an empty name.
  for (const Case& c :
       {Case{"Doe, Jane            (617) 555-0102", "Doe, Jane"}, Case{"  Dr. No 007", "Dr. No"},
        Case{"+49 30 1234567 Berlin", ""}, Case{"(617) 555-0102", ""}, Case{"Hotline -- 0800", "Hotline"},
        Case{"Roe, Jo (mobile)     0171 2222222", "Roe, Jo (mobile)"},
        Case{"Ashford Vet (work)   (503) 555-0188", "Ashford Vet (work)"}, Case{"", ""}})
    EXPECT_EQ(shown_name(c.line), c.name) << c.line;
}

}  // namespace
