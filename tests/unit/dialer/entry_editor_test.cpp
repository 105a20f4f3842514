// The entry editor on the headless screen: where edit_entry differs from edit_line, and F2
// and F3 on the directory screen with keep_menu's answers, the help inside the editor and
// the full directory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialer/dialer_settings.h"
#include "dialer/directory_screen.h"
#include "dialer/entry_editor.h"
#include "directory/directory.h"
#include "directory/hidden_characters.h"
#include "platform/headless/headless.h"
#include "platform/pc/video.h"
#include "tests/unit/fixtures/scripted_keys.h"
#include "tui/input.h"
#include "tui/screen.h"

namespace {

std::string padded(const std::string& text) { return text + std::string(80 - text.size(), ' '); }

// The length is given, so the result includes the trailing blanks and compares with padded(). The
// index must be below entry_count.
std::string entry(int i) { return std::string(directory().entries[static_cast<std::size_t>(i)]->text.data(), 80); }

// This is the text F3 offers for editing; it outlives a single F3.
std::string buffer_text() { return std::string(directory_screen().new_entry_buffer.data(), 80); }

// 80 characters, all different from the blank: "abc...zabc..."
std::string letters() {
  // No two neighbours are equal, so a shift by one cell or by a Tab's four shows up in a
  // comparison.
  std::string text;
  for (int i = 0; i < 80; ++i) text += static_cast<char>('a' + i % 26);
  return text;
}

class EntryEditorTest : public ::testing::Test {
 protected:
  void SetUp() override { start(); }
  void TearDown() override { directory_clear(); }

  // Tests with several cases call this again for each one, so that no text, queued key or setting
  // carries over. The mouse is off unless a test asks for it.
  void start(bool mouse = false) {
    headless_install({.mouse = mouse});
    input_reset();
    directory_clear();
    dialer_config() = config_defaults();
    load_config();
  }
  void fill(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) insert_entry(directory().entry_count, padded(line).c_str());
  }
  void open_on_row(int bar_row) {
    // Opening resets the bar, so the row has to be set afterwards.
    open_directory_screen();
    directory_screen().bar_row = static_cast<std::int16_t>(bar_row);
  }
  // One F-key on the directory screen, with the keys for the editor and the menu after it.
  void press(KeyCode f_key, const std::vector<KeyCode>& keys) {
    // act_on_input returns only when the editor and the menu are done, so their keys must be
    // queued before it is called. No step may be left over: that would mean the editor or menu
    // ended earlier than the test expects.
    then_keys(keys);
    act_on_input(f_key);
    EXPECT_EQ(headless_pending_steps(), 0u) << headless_dump();
  }
};

TEST_F(EntryEditorTest, WhereEditEntryDiffersFromEditLine) {
  const std::string text = letters();
  // Inserting at 74 pushes the last four characters out: 74 + 4 blanks + 2 characters is 80 again.
  // In overwrite mode the blanks replace 74 to 77, and 78 and 79 stay.
  std::string tab_inserted = text.substr(0, 74) + "    " + text.substr(74, 2);
  std::string tab_overwritten = text.substr(0, 74) + "    " + text.substr(78);
  struct Case {
    const char* name;
    std::vector<KeyCode> keys;
    std::string field;
    int index;
  };
  // On a full field End stands on index 79, and five steps left lead to 74, the last place where
  // Tab still works. One 0x4D00 more leads to 75, where it does nothing.
  const std::vector<KeyCode> to_74 = {kEnd, kLeft, kLeft, kLeft, kLeft, kLeft};
  // The first list is a copy, so to_74 can be used again in the next row.
  auto with = [](std::vector<KeyCode> first, const std::vector<KeyCode>& then) {
    first.insert(first.end(), then.begin(), then.end());
    return first;
  };
  const Case cases[] = {
      {"Tab at 74 inserts four blanks", with(to_74, {kTab}), tab_inserted, 78},
      {"Tab at 74 in overwrite mode", with({kIns}, with(to_74, {kTab})), tab_overwritten, 78},
      {"Tab at 75 does nothing", with(to_74, {0x4D00, kTab}), text, 75},
      {"Tab at 75 in overwrite mode", with({kIns}, with(to_74, {0x4D00, kTab})), text, 75},
      {"Up, Down and Alt letters are ignored", {kUp, kDown, kAltD, kAltQ, kAltM, 'x'}, "x" + text.substr(0, 79), 1},
  };
  for (const Case& c : cases) {
    start();
    ASSERT_EQ(set_video_mode(3), 25);
    // The editor changes the characters in place, so each case gets its own copy. The span has a
    // fixed size: whatever is pushed past the 80th cell is lost.
    std::string field = text;
    then_keys(c.keys);
    then_key(kEnter);
    // The field is edited where the text position stands. Starting in column 1 makes the index in
    // the field the final column minus 1.
    set_text_position(5, 1);
    EXPECT_EQ(edit_entry(std::span<char>(field.data(), field.size())), kEnter) << c.name;
    EXPECT_EQ(field, c.field) << c.name;
    EXPECT_EQ(get_text_position().column - 1, c.index) << c.name;
    EXPECT_EQ(headless_pending_steps(), 0u) << c.name;
  }
}

TEST_F(EntryEditorTest, OnlyEnterEscAndFunctionKeysEndIt) {
  for (KeyCode end : {kEnter, kEsc, kF1, kF4, kF10}) {
    start();
    ASSERT_EQ(set_video_mode(3), 25);
    std::string field(80, ' ');
    // The 'z' stands behind the ending key and must remain queued; that one pending step shows the
    // editor stopped reading at the right key. Before it, Tab puts four blanks between a and b.
    then_keys({'a', kTab, 'b', end, 'z'});
    set_text_position(5, 1);
    EXPECT_EQ(edit_entry(std::span<char>(field.data(), field.size())), end);
    EXPECT_EQ(field.substr(0, 7), "a    b ");
    EXPECT_EQ(headless_pending_steps(), 1u) << "the key after the end is not read";
  }
}

TEST_F(EntryEditorTest, MouseMotionUpAndDownDoesNotEndIt) {
  // SetUp installed a screen without a mouse, so it is installed again with one.
  start(true);
  ASSERT_EQ(set_video_mode(3), 25);
  std::string field(80, ' ');
  // The wheel reports come before the 'q'. If either ended the editor, the return value would not
  // be Enter; if either moved the cursor or typed, 'q' would not be in cell 0.
  headless_mouse({MouseReport::Kind::WheelUp, 0, 40, 12});
  headless_mouse({MouseReport::Kind::WheelDown, 0, 40, 12});
  then_keys({'q', kEnter});
  set_text_position(5, 1);
  EXPECT_EQ(edit_entry(std::span<char>(field.data(), field.size())), kEnter);
  EXPECT_EQ(field[0], 'q');
}

TEST_F(EntryEditorTest, F2AndTheKeepMenu) {
  struct Case {
    const char* name;
    std::vector<KeyCode> answer;
    bool kept;
  };
  const Case cases[] = {
      {"Yes, Keep Changes", {kEnter}, true},
      {"Oops, Undo Changes", {kDown, kEnter}, false},
      {"the menu cancelled undoes too", {kEsc}, false},
  };
  for (const Case& c : cases) {
    start();
    fill({"Alpha 555-0100", "Beta 555-0101"});
    open_on_row(1);
    // Esc only ends the editing; whether the X stays is decided by the menu that follows, which
    // takes the answer keys.
    std::vector<KeyCode> keys = {'X', kEsc};
    keys.insert(keys.end(), c.answer.begin(), c.answer.end());
    int looked = 0;
    // Queued ahead of the keys, this runs at the editor's first wait. Bar row 1 is screen row 3.
    headless_then([&] {  // while editing: the bar's row in bright white on blue
      ++looked;
      EXPECT_EQ(headless_attr(3, 1), 0x1F);
      EXPECT_EQ(headless_attr(3, 80), 0x1F);
      EXPECT_EQ(video_cursor_shape(), 0x0707);
    });
    // The editor paints in its own colours, so the current ones are noted first and must be back
    // afterwards, whichever answer was given.
    const std::int16_t color = get_text_color();
    const std::int32_t background = get_background_color();
    press(kF2, keys);
    EXPECT_EQ(looked, 1);
    EXPECT_EQ(entry(1), padded(c.kept ? "XBeta 555-0101" : "Beta 555-0101")) << c.name;
    EXPECT_EQ(entry(0), padded("Alpha 555-0100")) << c.name;
    EXPECT_EQ(directory_screen().directory_changed, c.kept) << c.name;
    EXPECT_EQ(get_text_color(), color) << c.name;
    EXPECT_EQ(get_background_color(), background) << c.name;
    EXPECT_EQ(video_cursor_shape(), 0x2000) << c.name;
  }
}

TEST_F(EntryEditorTest, F1InsideTheEditorResumesAtColumnOneInInsertMode) {
  fill({"Alpha"});
  open_on_row(0);
  bool help_seen = false;
  // Ins switches to overwrite before the Z and F1 opens the help. The first Esc below closes only
  // the help; then b is typed, one Enter ends the editor and the other accepts the menu's first
  // line. Had overwrite mode survived, b would have replaced the A.
  then_keys({kEnd, kIns, 'Z', kF1});
  headless_then([&] { help_seen = headless_row(19).find(" 1 of 2") != std::string::npos; });
  then_keys({kEsc, 'b', kEnter, kEnter});
  // The keys are already queued, with the look at the help between them, so none are passed here.
  press(kF2, {});
  EXPECT_TRUE(help_seen);
  EXPECT_EQ(entry(0), padded("bAlphaZ"));
  EXPECT_TRUE(directory_screen().directory_changed);
}

// The characters behind placeholder cells go with their cells through the keys the
// end-to-end test leaves out: Tab, Backspace, F1 and the help, Ctrl-End. A placeholder
// typed by the user (the small square is a CP437 character) stands for itself.
TEST_F(EntryEditorTest, CharactersBehindPlaceholdersMoveWithTheirCells) {
  fill({"\xFE\xFE x \xFE"});
  // The three originals belong to the three placeholder cells in order: two in front of the x and
  // one behind it.
  entry_set_original(*directory().entries[0], "\xE7\x8E\x8B\xE5\xB0\x8F x \xE6\x98\x8E");  // 王小 x 明
  open_on_row(0);
  // Three blanks remain in front, so the placeholders move to cells 3 and 4, the x to 6 and the
  // last placeholder to 8.
  then_keys({kTab, kBackspace, kF1});  // four blanks in front, one taken back
  then_keys({kEsc, kHome});
  // Six steps right reach the x in cell 6. Ctrl-End clears from there on, taking the last original
  // with it, and the typed square lands in cell 6.
  then_keys({kRight, kRight, kRight, kRight, kRight, kRight, kCtrlEnd, 0xFE, kEnter, kEnter});
  press(kF2, {});
  EXPECT_EQ(entry(0), padded("   \xFE\xFE \xFE"));
  // The typed cell comes back as the square itself and not as the cleared character. Seven
  // characters and 73 blanks make up the 80 cells.
  EXPECT_EQ(entry_original(*directory().entries[0]), "   \xE7\x8E\x8B\xE5\xB0\x8F \xE2\x96\xA0" + std::string(73, ' '));
}

TEST_F(EntryEditorTest, F3AppendsOnTheFirstBlankRowAndInsertsBeforeAnEntry) {
  fill({"Alpha", "Gamma"});
  // Row 2 equals the entry count, so it is the first blank row and the new entry goes to the end.
  open_on_row(2);
  press(kF3, {'D', 'e', 'l', 't', 'a', kEnter, kEnter});
  ASSERT_EQ(directory().entry_count, 3);
  EXPECT_EQ(entry(2), padded("Delta"));
  EXPECT_TRUE(directory_screen().directory_changed);

  directory_screen().bar_row = 1;
  // The buffer still holds Delta from the first F3. 0x7500 at the first column empties it;
  // otherwise the entry would read BDelta.
  press(kF3, {0x7500, 'B', kEnter, kEnter});
  ASSERT_EQ(directory().entry_count, 4);
  EXPECT_EQ(entry(0), padded("Alpha"));
  EXPECT_EQ(entry(1), padded("B"));
  EXPECT_EQ(entry(2), padded("Gamma"));
}

TEST_F(EntryEditorTest, F3KeepsItsTextForTheNextF3WhateverTheAnswer) {
  fill({"Alpha"});
  open_on_row(0);
  EXPECT_EQ(buffer_text(), std::string(80, ' '));
  // Down and Enter choose the undo line: nothing is inserted and the changed flag stays off, but
  // the typed text remains in the buffer.
  press(kF3, {'N', 'e', 'w', kEnter, kDown, kEnter});  // undone
  EXPECT_EQ(directory().entry_count, 1);
  EXPECT_FALSE(directory_screen().directory_changed);
  EXPECT_EQ(buffer_text(), padded("New"));
  // End goes behind the kept "New", so the result is "New!". Esc ends the editor and Enter then
  // accepts; the entry goes in front of Alpha, where the bar stands.
  press(kF3, {kEnd, '!', kEsc, kEnter});
  ASSERT_EQ(directory().entry_count, 2);
  EXPECT_EQ(entry(0), padded("New!"));
  EXPECT_EQ(entry(1), padded("Alpha"));
}

TEST_F(EntryEditorTest, F3OnAFullDirectorySaysSoAndInsertsNothing) {
  // Each insert has to succeed, or the directory would not be full and F3 would open the editor
  // instead of the box.
  for (int i = 0; i < kMaxEntries; ++i) ASSERT_TRUE(insert_entry(i, padded("Entry").c_str()));
  open_on_row(0);
  bool box_seen = false;
  headless_then([&] {
    box_seen = headless_dump().find("< Directory Full >") != std::string::npos;
    EXPECT_EQ(video_cursor_shape(), 0x2000) << "no editing before the box";
  });
  then_key(kEnter);
  // The bells are counted as a difference, so any rung earlier don't matter.
  const int bells = headless_bells();
  press(kF3, {});
  EXPECT_TRUE(box_seen);
  EXPECT_EQ(headless_bells() - bells, 3);
  EXPECT_EQ(directory().entry_count, kMaxEntries);
  // The editor was not entered, so the buffer is as blank as it was at the start.
  EXPECT_EQ(buffer_text(), std::string(80, ' '));
  EXPECT_FALSE(directory_screen().directory_changed);
}

}  // namespace
