// The caller's entry among the directory's, and the name the title bar shows for a line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialer/incoming_call.h"
#include "directory/directory.h"

namespace {

TEST(IncomingCall, TheFirstMatchingEntryIsTheCallers) {
  directory_clear();
  for (const char* line : {"Office               030 1234567", "Doe, Jane            (617) 555-0102",
                           "Doe, John            617-555-0102", "Extension            204"})
    ASSERT_TRUE(insert_entry_text(directory().entry_count, line));
  struct Case {
    const char* reported;
    int entry;
  };
  for (const Case& c : {Case{"6175550102", 1}, Case{"5550102", 1}, Case{"16175550102", 1}, Case{"49301234567", 0},
                        Case{"301234567", 0}, Case{"204", 3}, Case{"49204", -1}, Case{"2125550102", -1},
                        Case{"", -1}})
    EXPECT_EQ(caller_entry(c.reported), c.entry) << c.reported;
  directory_clear();
}

TEST(IncomingCall, ShownName) {
  struct Case {
    const char* line;
    const char* name;
  };
  for (const Case& c : {Case{"Doe, Jane            (617) 555-0102", "Doe, Jane"}, Case{"  Dr. No 007", "Dr. No"},
                        Case{"+49 30 1234567 Berlin", ""}, Case{"(617) 555-0102", ""}, Case{"Hotline -- 0800", "Hotline"},
                        Case{"", ""}})
    EXPECT_EQ(shown_name(c.line), c.name) << c.line;
}

}  // namespace
