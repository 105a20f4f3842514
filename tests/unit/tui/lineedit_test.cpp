// The line editor and its string routines on the headless screen: the word moves, the
// fixed-width insert and delete, the growing buffer routines, and edit_line's keys, mouse,
// drawing and cursor shapes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/video.h"
#include "tests/unit/fixtures/scripted_keys.h"
#include "tui/input.h"
#include "tui/lineedit.h"
#include "tui/screen.h"

namespace {

constexpr const char* kHelloWorld = "hello world    ";  // hello at 0-4, world at 6-10, 15 wide

// Runs both directions from the same index, so a row also pins how a position inside a word is
// treated: from 7, inside cd, prev_word gives 2, the start of ab, not 6 where cd itself starts.
TEST(StringRoutines, WordMoves) {
  struct Case {
    const char* text;
    int from, next, prev;
  };
  const Case cases[] = {
      {kHelloWorld, 8, 6, 0},                            // no word after world: next goes to the last word's start
      {kHelloWorld, 13, 6, 6},                           // on the blanks after world
      {kHelloWorld, 0, 6, 0},                            // from the first word's start
      {kHelloWorld, 6, 6, 0},   {kHelloWorld, 5, 6, 0},  // on the blank between the words
      {"  ab  cd ef", 0, 2, 2},                          // leading blanks: the first word is the previous one too
      {"  ab  cd ef", 7, 9, 2}, {"    ", 2, 0, 0},       // all blanks
      {"x", 0, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(next_word(c.text, c.from), c.next) << c.text << " from " << c.from;
    EXPECT_EQ(prev_word(c.text, c.from), c.prev) << c.text << " from " << c.from;
  }
}

// An insert returns the index after the new character and a delete returns the index it was given,
// which is where a cursor would go next. The length never changes.
TEST(StringRoutines, FixedWidthInsertAndDelete) {
  struct Case {
    const char* name;
    std::string text;
    int at;
    char ch;
    std::string after;
    int result;
  };
  // ch 0 means delete_char; the string's terminator stays in place behind the span.
  const Case cases[] = {
      {"insert in the middle pushes the last out", "abcd", 1, 'X', "aXbc", 2},
      {"insert at 0", "abcd", 0, 'X', "Xabc", 1},
      {"insert at the last position replaces it", "abcd", 3, 'X', "abcX", 4},
      {"delete pulls the rest left", "abcd", 1, 0, std::string("acd\0", 4), 1},
      {"delete at the last position", "abcd", 3, 0, std::string("abc\0", 4), 3},
      {"delete at 0", "abcd", 0, 0, std::string("bcd\0", 4), 0},
  };
  for (Case c : cases) {
    std::string buffer = c.text;  // std::string keeps its own terminator after size()
    // The span covers size() characters and leaves out the terminator, so a routine that shifts
    // one character too far is caught by the last check in the loop.
    const std::span<char> s(buffer.data(), buffer.size());
    const int result = c.ch != 0 ? insert_char(s, c.at, c.ch) : delete_char(s, c.at);
    // Compares all four characters including an embedded NUL, which is why the expected strings of
    // the deletes are built with an explicit length.
    EXPECT_EQ(buffer, c.after) << c.name;
    EXPECT_EQ(result, c.result) << c.name;
    EXPECT_EQ(buffer.c_str()[buffer.size()], '\0') << c.name;
  }
}

// The blanks go in after the character at the index, so index 0 in abc gives a, two blanks, bc,
// and -1 is the index that means before the first character.
TEST(StringRoutines, InsertBlanks) {
  struct Case {
    std::string text;
    int at, count;
    std::string after;
  };
  const Case cases[] = {
      {"abc", 0, 2, "a  bc"},
      {"abc", 2, 1, "abc "},  // after the last character
      {"abc", 1, 0, "abc"},
      {"", -1, 2, "  "},  // before the start of an empty string
  };
  // Taken by value because insert_blanks changes the string in place and the table is const.
  for (Case c : cases) {
    insert_blanks(c.text, c.at, c.count);
    EXPECT_EQ(c.text, c.after) << c.at << " " << c.count;
  }
}

TEST(StringRoutines, ReplaceAll) {
  struct Case {
    std::string text;
    const char* find;
    const char* replacement;
    std::string after;
    int count;
  };
  const Case cases[] = {
      {"a.b.c", ".", "::", "a::b::c", 2},       // growing
      {"xxabxxabxx", "xx", "-", "-ab-ab-", 3},  // shrinking
      {"a--b", "-", "", "ab", 2},               // to nothing
      {"aa", "a", "aa", "aaaa", 2},             // the replacement holds find: searched after it
      {"ATZ|ATZ", "ATZ", "ATZ", "ATZ|ATZ", 2},
      {"nothing here", "zz", "y", "nothing here", 0},
      {"abc", "", "x", "abc", 0},  // an empty find replaces nothing
  };
  for (Case c : cases) {
    // Kept for the failure messages, since replace_all rewrites c.text before the second check
    // prints.
    const std::string before = c.text;
    EXPECT_EQ(replace_all(c.text, c.find, c.replacement), c.count) << before;
    EXPECT_EQ(c.text, c.after) << before;
  }
}

std::string cells_text(int row, int column, std::size_t width) {
  std::string text;
  for (std::size_t i = 0; i < width; ++i) text += static_cast<char>(headless_char(row, column + static_cast<int>(i)));
  return text;
}

// Where the field starts on the screen. edit() subtracts kColumn from the final text column to get
// the index back.
constexpr int kRow = 7, kColumn = 12;

class LineEditTest : public ::testing::Test {
 protected:
  void SetUp() override { start(); }
  void TearDown() override { input_reset(); }

  // The mode is set before the colours and the position because set_video_mode resets all three.
  // Colour 14 on background 1 is the attribute 0x1E that the drawing test looks for.
  void start(bool mouse = false) {
    headless_install({.mouse = mouse});
    input_reset();
    ASSERT_EQ(set_video_mode(3), 25);
    set_text_color(14);
    set_background_color(1);
    set_text_position(kRow, kColumn);
  }

  // Edits `text` with the keys; the editor's index is read from the text position it leaves.
  struct Result {
    std::string field;
    int index;
    KeyCode returned;
  };
  // `left`: keys scripted after the one that ends the editing, which it must not read.
  Result edit(std::string text, const std::vector<KeyCode>& keys, std::size_t left = 0) {
    // The script has to be queued before edit_line is entered, because the call does not return
    // until one of these keys ends the editing.
    then_keys(keys);
    // The field is edited in place in the string's own buffer. Its width is the length of the text
    // up to the terminator, so blanks at the end of a case are room to type in.
    const KeyCode returned = edit_line(text.data());
    EXPECT_EQ(headless_pending_steps(), left);
    EXPECT_EQ(get_text_position().row, kRow);
    // The text position is left on the cursor, so column 15 means index 3.
    return {text, get_text_position().column - kColumn, returned};
  }
};

TEST_F(LineEditTest, EditingKeys) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<KeyCode> keys;
    std::string field;
    int index;
  };
  // In a full field the insert drops the last character: abcd, Right, X gives aXbc at 1+1, then Y
  // gives aXYb at 3. Deleting fills the freed last position with a blank, where delete_char on its
  // own leaves a NUL. For the Ctrl-Left row, End lands on 11, three Lefts on 8, and the word move
  // from 8 goes to 0.
  const Case cases[] = {
      {"typing inserts", "abcd", {'X'}, "Xabc", 1},
      {"typing into a full field pushes the last out", "abcd", {kRight, 'X', 'Y'}, "aXYb", 3},
      {"typing on the last position replaces it, cursor stays", "abcd", {kEnd, 'X', 'Y'}, "abcY", 3},
      {"overwrite replaces", "abcd", {kIns, 'X', 'Y'}, "XYcd", 2},
      {"overwrite on the last position", "abcd", {kIns, kEnd, 'X', 'Y'}, "abcY", 3},
      {"Ins twice is insert again", "ab  ", {kIns, kIns, 'X'}, "Xab ", 1},
      {"characters up to 0xFF",
       "ab  ",
       {0xFF, 0x20, 0xB3},
       "\xFF \xB3"
       "a",
       3},
      {"Backspace at 0 changes nothing", "abcd", {kBackspace}, "abcd", 0},
      {"Backspace deletes before the cursor", "abcd", {kRight, kRight, kBackspace}, "acd ", 1},
      {"Del pulls the rest left", "abcd", {kRight, kDel}, "acd ", 1},
      {"Del on the last position blanks it", "abcd", {kEnd, kDel}, "abc ", 3},
      {"End after two letters", "ab  ", {kEnd}, "ab  ", 2},
      {"End on four letters", "abcd", {kEnd}, "abcd", 3},
      {"End on one letter", "a   ", {kRight, kRight, kEnd}, "a   ", 0},
      {"End on blanks", "    ", {kRight, kEnd}, "    ", 0},
      {"Home", "abcd", {kEnd, kHome}, "abcd", 0},
      {"Left stops at 0", "abcd", {kRight, kLeft, kLeft}, "abcd", 0},
      {"Right stops at the last position", "ab", {kRight, kRight, kRight}, "ab", 1},
      {"Ctrl-End at 0 blanks the field", "abcd", {kCtrlEnd}, "    ", 0},
      {"Ctrl-End blanks from the cursor", "abcd", {kRight, kRight, kCtrlEnd}, "ab  ", 2},
      {"Ctrl-Left from inside world", kHelloWorld, {kEnd, kLeft, kLeft, kLeft, kCtrlLeft}, kHelloWorld, 0},
      {"Ctrl-Right to the last word", kHelloWorld, {kCtrlRight, kCtrlRight}, kHelloWorld, 6},
      {"Ctrl-Left from the blanks after world", kHelloWorld, {kEnd, kRight, kRight, kCtrlLeft}, kHelloWorld, 6},
      {"Alt-Q, Alt-R, PgUp and control characters are ignored", "ab", {kAltQ, kAltR, kPgUp, 1, 0x1F}, "ab", 0},
  };
  for (const Case& c : cases) {
    // The previous case left the text position on its cursor, so the field's start has to be set
    // again before the next one.
    start();
    std::vector<KeyCode> keys = c.keys;
    // Enter ends the editing without changing the field, so the rows need to list just the keys
    // they are about.
    keys.push_back(kEnter);
    const Result r = edit(c.text, keys);
    EXPECT_EQ(r.field, c.field) << c.name;
    EXPECT_EQ(r.index, c.index) << c.name;
    EXPECT_EQ(r.returned, kEnter) << c.name;
  }
}

TEST_F(LineEditTest, KeysThatEndTheEditing) {
  for (KeyCode end : {kTab, kEnter, kEsc, kF1, kF10, kUp, kDown, kAltD, kAltW, kAltM}) {
    start();
    // The x shows that text typed so far is kept whichever key ends the editing, Esc included. The
    // y must still be waiting in the script afterwards, hence the 1.
    const Result r = edit("ab  ", {'x', end, 'y'}, 1);
    EXPECT_EQ(r.returned, end) << std::hex << end;
    EXPECT_EQ(r.field, "xab ") << std::hex << end;
  }
}

TEST_F(LineEditTest, KeysTypedBeforeTheCallAreDiscarded) {
  // These two go straight into the keyboard buffer, ahead of the call. If they were read, the z
  // would be inserted and the Enter would end the editing with za.
  keyboard_push({'z', 0});
  keyboard_push({0x0D, 0x1C});
  const Result r = edit("ab", {'c', kEsc});
  EXPECT_EQ(r.field, "ca");
  EXPECT_EQ(r.returned, kEsc);
}

TEST_F(LineEditTest, DrawsTheFieldInTheCallersColoursWithTheModesCursor) {
  int looks = 0;
  set_text_position(kRow, kColumn);
  // A step runs when edit_line waits for input, so it sees the field as just drawn. It pushes the
  // key that lets the editor go on to the next step.
  headless_then([&] {
    ++looks;
    EXPECT_EQ(cells_text(kRow, kColumn, 6), "ab cd ");
    EXPECT_EQ(video_cursor_shape(), 0x0707);  // underline: insert
    EXPECT_EQ(video_cursor_row(), kRow);
    EXPECT_EQ(video_cursor_column(), kColumn);
    for (int column = kColumn; column < kColumn + 6; ++column) EXPECT_EQ(headless_attr(kRow, column), 0x1E);
    EXPECT_EQ(headless_attr(kRow, kColumn + 6), 0x07) << "nothing past the field";
    keyboard_push({0, 0x52});  // Ins
  });
  headless_then([&] {
    ++looks;
    EXPECT_EQ(video_cursor_shape(), 0x0007);  // block: overwrite
    keyboard_push({'Z', 0});
  });
  headless_then([&] {
    ++looks;
    EXPECT_EQ(cells_text(kRow, kColumn, 6), "Zb cd ");
    EXPECT_EQ(video_cursor_column(), kColumn + 1);
    keyboard_push({0x0D, 0x1C});
  });
  std::string text = "ab cd ";
  EXPECT_EQ(edit_line(text.data()), kEnter);
  // Guards against a step that never ran, whose checks would otherwise be skipped silently.
  EXPECT_EQ(looks, 3);
  EXPECT_EQ(text, "Zb cd ");
  EXPECT_EQ(video_cursor_shape(), 0x0007) << "left as the last pass set it";
  EXPECT_EQ(get_text_color(), 14);
  EXPECT_EQ(get_background_color(), 1);
}

TEST_F(LineEditTest, MouseMotionAndButtonsEndTheEditing) {
  struct Case {
    MouseReport first, second;
    KeyCode returned;
  };
  // The wheel rows send two reports in the same direction, the button rows a press and its
  // release. Button 0 answers like Enter and button 1 like Esc.
  const Case cases[] = {
      {{MouseReport::Kind::WheelUp, 0, 40, 12}, {MouseReport::Kind::WheelUp, 0, 40, 12}, kUp},
      {{MouseReport::Kind::WheelDown, 0, 40, 12}, {MouseReport::Kind::WheelDown, 0, 40, 12}, kDown},
      {{MouseReport::Kind::Press, 0, 40, 12}, {MouseReport::Kind::Release, 0, 40, 12}, kEnter},
      {{MouseReport::Kind::Press, 1, 40, 12}, {MouseReport::Kind::Release, 1, 40, 12}, kEsc},
  };
  for (const Case& c : cases) {
    start(true);
    // Typed ahead of the mouse reports so that the field shows an edit, qa, that must survive an
    // ending by mouse.
    then_key('q');
    headless_mouse(c.first);
    headless_mouse(c.second);
    std::string text = "ab";
    EXPECT_EQ(edit_line(text.data()), c.returned);
    EXPECT_EQ(text, "qa");
  }
}

}  // namespace
