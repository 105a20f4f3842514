// The merge of the directory in memory with a file another program saved meanwhile.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "directory/directory_disk.h"

namespace {

using Lines = std::vector<std::string>;

// Each row is a three-way merge: `base` is the common starting point, `mine` and `theirs` are the
// two lists that grew out of it, and every row goes through the same three checks in the loop
// below the table. Order counts, since whole vectors are compared.
TEST(DirectoryMerge, TakesInTheOtherSideAndKeepsTheUsersChangesOnTop) {
  const struct {
    const char* what;
    // `merged` holds both versions of an entry edited on both sides, the user's first: base "a"
    // with "a-mine" and "a-theirs" gives "a-mine", "a-theirs", "b".
    Lines base, mine, theirs, merged;
    bool clash;
    // Because empty stands for "same as `merged`", a row cannot use this field to expect an empty
    // list.
    Lines merged_mine = {};  // where the user's version of a clash is to win; `merged` when empty
  } cases[] = {
      {"nothing here", {"a", "b"}, {"a", "b"}, {"a", "x", "b"}, {"a", "x", "b"}, false},
      {"both added", {"a", "b"}, {"a", "b", "y"}, {"x", "a", "b"}, {"x", "a", "b", "y"}, false},
      {"added after its neighbour",
       {"a", "b", "c"},
       {"a", "y", "b", "c"},
       {"a", "b", "x", "c"},
       {"a", "y", "b", "x", "c"},
       false},
      {"added at the top", {"a"}, {"y", "a"}, {"a", "x"}, {"y", "a", "x"}, false},
      {"edited here, other added", {"a", "b"}, {"a2", "b"}, {"a", "b", "x"}, {"a2", "b", "x"}, false},
      {"deleted here, other edited another", {"a", "b"}, {"b"}, {"a", "b2"}, {"b2"}, false},
      {"deleted in both", {"a", "b"}, {"b"}, {"b"}, {"b"}, false},
      {"same line added in both, at one place", {"a"}, {"a", "x"}, {"a", "x"}, {"a", "x"}, false},
      {"same line added in both, at two places",
       {"a", "b"},
       {"x", "a", "b"},
       {"a", "b", "x"},
       {"x", "a", "b", "x"},
       false},
      {"one of two equal lines deleted", {"a", "a", "b"}, {"a", "b"}, {"a", "a", "b", "x"}, {"a", "b", "x"}, false},
      {"edited in both",
       {"a", "b"},
       {"a-mine", "b"},
       {"a-theirs", "b"},
       {"a-mine", "a-theirs", "b"},
       true,
       {"a-mine", "b"}},
      {"edited in both, the other also added next to it",
       {"Abe 1", "Bo 2", "Cy 3"},
       {"Abe 1 home", "Bo 2", "Cy 3"},
       {"AAA Quincy 030", "Abe 1 work", "Bo 2", "Cy 4"},
       {"Abe 1 home", "AAA Quincy 030", "Abe 1 work", "Bo 2", "Cy 4"},
       true,
       {"Abe 1 home", "AAA Quincy 030", "Bo 2", "Cy 4"}},
      {"untouched entries keep their order",
       {"a", "b", "c", "d"},
       {"a", "c", "b2", "d"},
       {"a", "b", "c", "d", "x"},
       {"a", "c", "b2", "d", "x"},
       false},
      {"the other's entries around an edit here",
       {"p", "q", "r", "s"},
       {"p", "q2", "r", "s"},
       {"s", "p", "q", "r"},
       {"s", "p", "q2", "r"},
       false},
      {"edited here, deleted there", {"a", "b"}, {"a-mine", "b"}, {"b"}, {"a-mine", "b"}, true},
      {"a new file, made meanwhile", {}, {"y"}, {"x"}, {"y", "x"}, false},
  };
  for (const auto& c : cases) {
    // Names the row in a failure message; the EXPECT checks let the remaining rows run after one
    // fails.
    SCOPED_TRACE(c.what);
    const DiskMerge merge = merge_lines(c.base, c.mine, c.theirs);
    EXPECT_EQ(merge.lines, c.merged);
    // Only whether there was a clash is compared here, not which entries clashed.
    EXPECT_EQ(!merge.clashes.empty(), c.clash);
    // The user's version replaces the other side only in the clash itself: in the "Abe 1" row "Abe
    // 1 work" goes, while "AAA Quincy 030" and "Cy 4" stay.
    EXPECT_EQ(merge.lines_mine, c.merged_mine.empty() ? c.merged : c.merged_mine);
  }
}

TEST(DirectoryMerge, CountsWhatCameFromEachSide) {
  // The other side adds "x" and drops "b"; the user turns "b" into "b2" and adds "y".
  const DiskMerge merge = merge_lines({"a", "b", "c"}, {"a", "b2", "c", "y"}, {"x", "a", "c"});
  EXPECT_EQ(merge.lines, (Lines{"x", "a", "b2", "c", "y"}));
  EXPECT_EQ(merge.taken.added, 1);
  // The deletion of "b" is counted although the user's "b2" stays in the merged lines.
  EXPECT_EQ(merge.taken.deleted, 1);
  EXPECT_EQ(merge.taken.changed, 0);
  EXPECT_EQ(merge.kept.added, 1);
  EXPECT_EQ(merge.kept.changed, 1);
  EXPECT_EQ(merge.kept.deleted, 0);
  // A clash is listed by its base text, "b", not by the edited "b2".
  EXPECT_EQ(merge.clashes, Lines{"b"}) << "b was changed here and is gone there";
}

// One edit on each side, of different entries: one change each, nothing added or deleted.
TEST(DirectoryMerge, AnEditCountsAsOneChange) {
  const DiskMerge merge = merge_lines({"a", "b", "c"}, {"a2", "b", "c"}, {"a", "b", "c2"});
  EXPECT_EQ(merge.lines, (Lines{"a2", "b", "c2"}));
  EXPECT_EQ(merge.taken.changed, 1);
  EXPECT_EQ(merge.kept.changed, 1);
  // An edit must not also show up as a deletion plus an addition, on either side.
  EXPECT_EQ(merge.taken.added + merge.taken.deleted + merge.kept.added + merge.kept.deleted, 0);
}

}  // namespace
