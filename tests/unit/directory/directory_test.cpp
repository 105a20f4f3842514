// The directory in memory: trimming, insert and delete at the ends, the comparison, the
// sort's order and its equality with the plain exchange sort.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "directory/directory.h"

namespace {

std::string padded(std::string text) {
  text.resize(kLineWidth, ' ');
  return text;
}

void fill(const std::vector<std::string>& lines) {
  directory_clear();
  for (const std::string& line : lines) ASSERT_TRUE(insert_entry(directory().entry_count, padded(line).c_str()));
}

// Every entry's 80 characters, trailing blanks removed (zero bytes inside kept).
std::vector<std::string> texts() {
  std::vector<std::string> out;
  for (const auto& entry : directory().entries) {
    std::string text(entry->text.data(), kLineWidth);
    EXPECT_EQ(entry->text[kLineWidth], '\0');
    out.push_back(text.substr(0, text.find_last_not_of(' ') + 1));
  }
  EXPECT_EQ(out.size(), static_cast<std::size_t>(directory().entry_count));
  return out;
}

class DirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override { directory_clear(); }
  void TearDown() override {
    sort_directory(1, 0);
    directory_clear();
  }
};

TEST(TrimTrailingBlanks, OnlyBlanksAtTheEndGo) {
  const struct {
    std::string in, out;
  } cases[] = {
      {padded("Alice Smith   555-1234"), "Alice Smith   555-1234"},  // 22 characters and 58 blanks
      {padded(""), ""},
      {"x", "x"},
      {"a\t \t  ", "a\t \t"},  // a tab is not a blank
      {"  lead", "  lead"},
  };
  for (const auto& c : cases) {
    std::vector<char> buffer(c.in.begin(), c.in.end());
    buffer.push_back('\0');
    EXPECT_EQ(trim_trailing_blanks(buffer.data()), buffer.data());
    EXPECT_EQ(std::string(buffer.data()), c.out) << '"' << c.in << '"';
  }
}

TEST_F(DirectoryTest, InsertAndDeleteAtTheEnds) {
  using Lines = std::vector<std::string>;
  const struct {
    const char* what;
    Lines before;
    bool insert;
    int k;
    Lines after;
  } cases[] = {
      {"insert at 0 moves every entry down", {"A", "B"}, true, 0, {"X", "A", "B"}},
      {"insert at entry_count appends", {"A", "B"}, true, 2, {"A", "B", "X"}},
      {"insert in the middle", {"A", "B"}, true, 1, {"A", "X", "B"}},
      {"first entry of an empty list", {}, true, 0, {"X"}},
      {"insert beyond the end is refused", {"A"}, true, 2, {"A"}},
      {"negative index is refused", {"A"}, true, -1, {"A"}},
      {"delete the first", {"A", "B", "C"}, false, 0, {"B", "C"}},
      {"delete the last", {"A", "B", "C"}, false, 2, {"A", "B"}},
      {"delete the only entry", {"A"}, false, 0, {}},
      {"delete beyond the end does nothing", {"A"}, false, 1, {"A"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fill(c.before);
    if (c.insert) {
      EXPECT_EQ(insert_entry(c.k, padded("X").c_str()), c.after.size() > c.before.size());
    } else {
      delete_entry(c.k);
    }
    EXPECT_EQ(texts(), c.after);
  }
}

TEST_F(DirectoryTest, InsertKeepsAllEightyBytesZeroBytesIncluded) {
  std::string line = padded("ab");
  line[2] = '\0';
  line[79] = 'z';
  ASSERT_TRUE(insert_entry(0, line.c_str()));
  EXPECT_EQ(std::string(directory().entries[0]->text.data(), kLineWidth), line);
}

TEST_F(DirectoryTest, TextOfEveryLengthIsCopiedAndBlankPadded) {
  std::string source;
  for (int i = 0; i < 90; ++i) source += static_cast<char>('!' + i);
  for (std::size_t length = 0; length <= source.size(); ++length) {
    directory_clear();
    ASSERT_TRUE(insert_entry_text(0, std::string_view(source).substr(0, length)));
    const std::string expected = padded(source.substr(0, std::min<std::size_t>(length, kLineWidth)));
    EXPECT_EQ(std::string(directory().entries[0]->text.data(), kLineWidth + 1), expected + '\0') << length;
  }
}

TEST_F(DirectoryTest, AFullListRefusesInsertion) {
  expect_entries(kMaxEntries);
  for (int i = 0; i < kMaxEntries; ++i) ASSERT_TRUE(insert_entry(i, padded("entry " + std::to_string(i)).c_str()));
  EXPECT_FALSE(insert_entry(0, padded("one too many").c_str()));
  EXPECT_FALSE(insert_entry(kMaxEntries, padded("one too many").c_str()));
  EXPECT_EQ(directory().entry_count, kMaxEntries);
  EXPECT_EQ(directory().entries.size(), static_cast<std::size_t>(kMaxEntries));
  // Every entry kept its own text: no two blocks overlap, in whichever slab they are.
  const std::vector<std::string> kept = texts();
  for (int i = 0; i < kMaxEntries; ++i) ASSERT_EQ(kept[static_cast<std::size_t>(i)], "entry " + std::to_string(i));
  delete_entry(5);
  EXPECT_TRUE(insert_entry(0, padded("fits again").c_str()));
}

TEST_F(DirectoryTest, CompareIgnoresCaseAndLeadingWhitespaceButNotPadding) {
  const struct {
    std::string i, j;
    int sign;  // of compare_entries(i, j): negative when j sorts before i
  } cases[] = {
      {"bob", "alice", -1},
      {"alice", "bob", 1},
      {"Bob", "bob", 0},
      {"BOB", "bob", 0},
      {"bob", " \t\v\f\rbob", -1},  // whitespace skipped: j is shorter, its end sorts before a blank
      {"Ann", "Anna", 1},           // the padding blank sorts before any letter
      {"Ann Lee", "Anna", 1},       // blank after Ann against 'a': the blank is smaller
      {"apple", "_pear", -1},       // letters compare as lowercase, after _ (0x5F)
      {"[x]", "Zed", 1},
      {std::string("ab\0x", 4), std::string("ab\0y", 4), 0},  // the text ends at a zero byte
      {"\xE9t\xE9", "\x82t\x82", -1},                         // bytes above 0x7F compare unsigned
  };
  for (const auto& c : cases) {
    fill({c.i, c.j});
    const int r = compare_entries(0, 1);
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << '"' << c.i << "\" vs \"" << c.j << '"';
    sort_directory(-1, 0);
    const int reversed = compare_entries(0, 1);
    EXPECT_EQ((reversed > 0) - (reversed < 0), -c.sign) << "descending";
    sort_directory(1, 0);
  }
}

TEST_F(DirectoryTest, SortOrdersByTextWithoutCaseAndLeadingBlanks) {
  fill({"bob", "  Alice", "Carol", "alice"});
  EXPECT_EQ(sort_directory(1, 4), 0);
  EXPECT_EQ(texts(), (std::vector<std::string>{"  Alice", "alice", "bob", "Carol"}));

  fill({"Anna", "Ann Lee", "Ann", "ann-marie"});
  sort_directory(1, 4);
  EXPECT_EQ(texts(), (std::vector<std::string>{"Ann", "Ann Lee", "ann-marie", "Anna"}));
  sort_directory(-1, 4);
  EXPECT_EQ(texts(), (std::vector<std::string>{"Anna", "ann-marie", "Ann Lee", "Ann"}));
}

TEST_F(DirectoryTest, SortOnlyTouchesTheFirstCountEntries) {
  fill({"d", "c", "b", "a"});
  sort_directory(1, 3);
  EXPECT_EQ(texts(), (std::vector<std::string>{"b", "c", "d", "a"}));
  sort_directory(1, 99);  // more than there are: all of them
  EXPECT_EQ(texts(), (std::vector<std::string>{"a", "b", "c", "d"}));
}

// The exchange sort as written: for i, for j > i, swap slots i and j when entry j sorts before i.
void exchange_sort(std::int16_t direction, int count) {
  sort_directory(direction, 0);  // sets the direction only
  auto& e = directory().entries;
  for (int i = 0; i < count; ++i)
    for (int j = i + 1; j < count; ++j)
      if (compare_entries(i, j) < 0) std::swap(e[static_cast<std::size_t>(i)], e[static_cast<std::size_t>(j)]);
}

// Equal texts that differ in case or blanks end up in the exchange sort's own (unstable) order.
TEST_F(DirectoryTest, FastSortGivesTheExchangeSortsOrder) {
  const std::vector<std::string> variants = {"bob",
                                             "Bob",
                                             "BOB",
                                             " bob",
                                             "\tbob",
                                             "  Bob",
                                             "bob x",
                                             "Bob x",
                                             "alice",
                                             "Alice",
                                             "  alice",
                                             "al",
                                             "AL",
                                             "[x",
                                             "_y",
                                             "`z",
                                             std::string("a\0b", 3),
                                             std::string("a\0c", 3),
                                             "a",
                                             "A",
                                             "\xC9ric",
                                             "zed"};
  const std::vector<std::string> distinct = {"carol", "dave", "alice", "  erin", "bob", "bob"};
  std::mt19937 random(437);
  for (int round = 0; round < 600; ++round) {
    const auto& pool = round % 5 == 4 ? distinct : variants;
    std::vector<std::string> lines(random() % (round % 4 == 3 ? 120 : 25));  // long ones scan in blocks
    for (auto& line : lines) line = pool[random() % pool.size()];
    const std::int16_t direction = round % 3 == 2 ? -1 : 1;
    const int count = round % 7 == 6 ? static_cast<int>(lines.size() / 2) : static_cast<int>(lines.size());

    fill(lines);
    exchange_sort(direction, count);
    const std::vector<std::string> expected = texts();
    fill(lines);
    sort_directory(direction, count);
    ASSERT_EQ(texts(), expected) << "round " << round;
  }
}

// A directory of a size people keep, shuffled: names that share long beginnings (the sort
// decides most pairs on their first bytes), capitals, indents and case twins among them.
TEST_F(DirectoryTest, FastSortGivesTheExchangeSortsOrderOnAShuffledDirectory) {
  const std::vector<std::string> first = {"Anna", "anna", "ANNA", "Annabel", "Bob", "bob", "Robert", "Ro"};
  const std::vector<std::string> last = {"Smith", "SMITH", "smithson", "Smyth", "Jones", "jones"};
  std::vector<std::string> lines;
  for (int k = 0; k < 1500; ++k) {
    std::string line = std::string(static_cast<std::size_t>(k % 11 == 0 ? k % 3 : 0), ' ') +
                       first[static_cast<std::size_t>(k * 7 % 8)] + ' ' + last[static_cast<std::size_t>(k % 6)];
    if (k % 5 != 0) line += "  555-01" + std::to_string(k % 37);  // a fifth share the name alone
    lines.push_back(line);
  }
  std::mt19937 random(2026);
  for (const std::int16_t direction : {1, -1}) {
    std::shuffle(lines.begin(), lines.end(), random);
    fill(lines);
    exchange_sort(direction, static_cast<int>(lines.size()));
    const std::vector<std::string> expected = texts();
    fill(lines);
    sort_directory(direction, static_cast<int>(lines.size()));
    ASSERT_EQ(texts(), expected) << direction;
  }
}

}  // namespace
