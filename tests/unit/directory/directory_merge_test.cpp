// The merge of the directory in memory with a file another program saved meanwhile.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "directory/directory_disk.h"

namespace {

using Lines = std::vector<std::string>;

TEST(DirectoryMerge, TakesInTheOtherSideAndKeepsTheUsersChangesOnTop) {
  const struct {
    const char* what;
    Lines base, mine, theirs, merged;
    bool clash;
  } cases[] = {
      {"nothing here", {"a", "b"}, {"a", "b"}, {"a", "x", "b"}, {"a", "x", "b"}, false},
      {"both added", {"a", "b"}, {"a", "b", "y"}, {"x", "a", "b"}, {"x", "a", "b", "y"}, false},
      {"added after its neighbour", {"a", "b", "c"}, {"a", "y", "b", "c"}, {"a", "b", "x", "c"},
       {"a", "y", "b", "x", "c"}, false},
      {"added at the top", {"a"}, {"y", "a"}, {"a", "x"}, {"y", "a", "x"}, false},
      {"edited here, other added", {"a", "b"}, {"a2", "b"}, {"a", "b", "x"}, {"a2", "b", "x"}, false},
      {"deleted here, other edited another", {"a", "b"}, {"b"}, {"a", "b2"}, {"b2"}, false},
      {"deleted in both", {"a", "b"}, {"b"}, {"b"}, {"b"}, false},
      {"same line added in both", {"a"}, {"a", "x"}, {"a", "x"}, {"a", "x", "x"}, false},
      {"one of two equal lines deleted", {"a", "a", "b"}, {"a", "b"}, {"a", "a", "b", "x"}, {"a", "b", "x"}, false},
      {"edited in both", {"a", "b"}, {"a-mine", "b"}, {"a-theirs", "b"}, {"a-mine", "a-theirs", "b"}, true},
      {"edited here, deleted there", {"a", "b"}, {"a-mine", "b"}, {"b"}, {"a-mine", "b"}, true},
      {"a new file, made meanwhile", {}, {"y"}, {"x"}, {"y", "x"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const DiskMerge merge = merge_lines(c.base, c.mine, c.theirs);
    EXPECT_EQ(merge.lines, c.merged);
    EXPECT_EQ(!merge.clashes.empty(), c.clash);
  }
}

TEST(DirectoryMerge, CountsWhatCameFromEachSide) {
  const DiskMerge merge = merge_lines({"a", "b", "c"}, {"a", "b2", "c", "y"}, {"x", "a", "c"});
  EXPECT_EQ(merge.lines, (Lines{"x", "a", "b2", "c", "y"}));
  EXPECT_EQ(merge.taken_added, 1);
  EXPECT_EQ(merge.taken_removed, 1);
  EXPECT_EQ(merge.kept_added, 2);
  EXPECT_EQ(merge.kept_removed, 1);
  EXPECT_EQ(merge.clashes, Lines{"b"}) << "b was changed here and is gone there";
}

}  // namespace
