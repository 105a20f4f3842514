// A vdir as the directory: its cards' numbers as rows, the files a reader must pass over,
// a save that writes only the cards whose rows changed, new and emptied cards, another
// writer's change merged or taken in.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "contacts/contact_entry.h"
#include "contacts/vcard_reader.h"
#include "directory/directory.h"
#include "directory/vdir/vdir.h"
#include "tests/support/scratch_folder.h"
#include "tests/unit/fixtures/vdir_cards.h"

namespace {

namespace fs = std::filesystem;

// Built by the same contact_entry call that makes a contact's row, padding included, so the result
// can be compared with a whole row or copied over one.
std::string row(std::string_view name, std::string_view label, std::string_view number, std::string_view note = {}) {
  const ContactEntry entry = contact_entry(name, {std::string(label), std::string(number)}, note);
  std::string text(entry.text.data(), entry.text.size());
  return text;
}

// Each text is taken by its width, not up to a null. The position in the result is the entry's
// index in the directory, which entry_with relies on.
std::vector<std::string> rows_now() {
  std::vector<std::string> rows;
  for (const auto& entry : directory().entries) rows.emplace_back(entry->text.data(), kLineWidth);
  return rows;
}

// Gives the first row that holds the text, or -1. The index is good only until rows are added,
// deleted or sorted again, so the tests look a row up anew after a save or a refresh.
int entry_with(std::string_view text) {
  const std::vector<std::string> rows = rows_now();
  const auto found =
      std::find_if(rows.begin(), rows.end(), [&](const std::string& r) { return r.find(text) != std::string::npos; });
  return found == rows.end() ? -1 : static_cast<int>(found - rows.begin());
}

// Starts from a copy of the entry so that whatever else the line holds survives, then overwrites
// the text. It needs a valid index and a text of at least kLineWidth characters, which row()
// supplies.
void set_row(int k, const std::string& text) {
  DirectoryLine changed = *directory().entries[static_cast<std::size_t>(k)];
  std::copy_n(text.begin(), kLineWidth, changed.text.begin());
  replace_entry(k, changed);
}

// The vdir is told first, while index k still names the row that goes; after delete_entry it would
// name the next row or none.
void delete_row(int k) {
  vdir_entry_deleted(directory().entries[static_cast<std::size_t>(k)].get());
  delete_entry(k);
}

ClashChoice no_question(const CardClash&) {
  ADD_FAILURE() << "asked about a clash";
  return ClashChoice::theirs;
}
// The false it returns means that a card that is gone is not written again.
bool no_gone_question(const std::string& file, const std::string&) {
  ADD_FAILURE() << "asked about " << file;
  return false;
}

// The inode tells of a card replaced by a new file even where the bytes came out the same, which
// comparing contents would miss.
struct FileState {
  std::string bytes;
  ino_t inode;
  timespec modified;
};

// Every file of the folder with its bytes, inode and modification time.
std::map<std::string, FileState> folder_state(const fs::path& folder) {
  std::map<std::string, FileState> files;
  for (const auto& item : fs::directory_iterator(folder)) {
    struct stat info {};
    stat(item.path().c_str(), &info);
    files[item.path().filename().string()] = {read_file(item.path()), info.st_ino, info.st_mtim};
  }
  return files;
}

// The directory and the open vdir are shared by the whole process, so each test fills a folder of
// its own, opens it and clears both again. The folder starts with eight files: four readable cards
// and four that give no rows.
class Vdir : public testing::Test {
 protected:
  void SetUp() override {
    for (const FixtureCard& card : kFixtureCards) write_file(folder_ / card.file, card.bytes);
    // Without END:VCARD this is the one file the opening must report; the three after it are
    // passed over without a word.
    write_file(folder_ / "broken.vcf", "BEGIN:VCARD\nVERSION:3.0\nFN:Half A Card\nTEL:555-0100\n");
    write_file(folder_ / ".hidden.vcf", "BEGIN:VCARD\nFN:Hidden\nTEL:555-0101\nEND:VCARD\n");
    write_file(folder_ / "upload.vcf.tmp", "BEGIN:VCARD\nFN:Temporary\nTEL:555-0102\nEND:VCARD\n");
    write_file(folder_ / "notes.txt", "not a card");
    // A fatal failure in SetUp keeps the test body from running on a directory that was not
    // filled.
    ASSERT_TRUE(vdir_open(folder_.path().string(), report_));
  }
  void TearDown() override {
    vdir_close();
    directory_clear();
  }
  std::string card(std::string_view file) const { return read_file(folder_ / file); }
  // For saves that should ask nothing: either question fails the test. A test that expects a
  // question calls vdir_save with its own callbacks.
  VdirSaveReport save() { return vdir_save(no_question, no_gone_question); }

  ScratchFolder folder_;
  VdirOpenReport report_;
};

TEST_F(Vdir, EveryNumberOfEveryCardIsARowMadeAsTheImportMakesIt) {
  std::vector<std::string> expected = {
      row("Appleseed, Johnny", "Mobile", "+1 (408) 555-0101"),
      row("Appleseed, Johnny", "Boat", "+1 (408) 555-0102"),
      row("Appleseed, Johnny", "work", "+1 408 555 0199"),
      row("Roe, Jo", "mobile", "+49 151 2345678"),
      row("Roe, Jo", "home", "+49 30 1234567"),
      row("Müller, Jürgen", "mobile", "+49 171 5550100", "Erste Zeile zweite Zeile"),
      row("Müller, Jürgen", "work", "+49 89 5550199", "Erste Zeile zweite Zeile"),
      row("Lima, Ana", "mobile", "+55-11-5550-0100"),
      row("Lima, Ana", "work", "+55-11-5550-0199"),
  };
  std::vector<std::string> shown = rows_now();
  // Four cards give nine rows, three from the first and two from each of the others; the files
  // passed over and the unreadable one do not count.
  EXPECT_EQ(report_.cards, 4);
  EXPECT_EQ(report_.rows, 9);
  // Neighbours in the right order compare as 0 or more. This runs on the directory itself, before
  // the copies below are sorted.
  for (int k = 0; k + 1 < directory().entry_count; ++k) EXPECT_GE(compare_entries(k, k + 1), 0) << "row " << k;
  // Sorting both sides makes the comparison one of contents alone, with duplicates counted.
  std::sort(expected.begin(), expected.end());
  std::sort(shown.begin(), shown.end());
  EXPECT_EQ(shown, expected);
  ASSERT_EQ(report_.unreadable.size(), 1u) << "dot files, .tmp files and other names are passed over";
  EXPECT_EQ(report_.unreadable[0].file, "broken.vcf");
  EXPECT_NE(report_.unreadable[0].reason.find("END:VCARD"), std::string::npos) << report_.unreadable[0].reason;
}

TEST_F(Vdir, ASaveWritesOnlyTheEditedCardAndInItOnlyTheTel) {
  // Taken after the opening and before the edit, so reading the folder cannot be mistaken for the
  // save's work.
  const auto before = folder_state(folder_.path());
  const int k = entry_with("+49 30 1234567");
  ASSERT_GE(k, 0);
  set_row(k, row("Roe, Jo", "home", "+49 30 7654321"));
  EXPECT_TRUE(vdir_has_changes());
  const VdirSaveReport saved = save();
  ASSERT_TRUE(saved.ok) << saved.reason;
  EXPECT_EQ(saved.written, 1);
  EXPECT_FALSE(vdir_has_changes());
  const auto after = folder_state(folder_.path());
  // A file written under a temporary name and not renamed or removed would make the count larger.
  ASSERT_EQ(after.size(), before.size()) << "no temporary file is left behind";
  for (const auto& [file, state] : before) {
    if (file == "android-card-0002.vcf") continue;
    EXPECT_EQ(after.at(file).bytes, state.bytes) << file;
    EXPECT_EQ(after.at(file).inode, state.inode) << file << " was rewritten";
  }
  std::string expected(kAndroidCard);
  // 14 is the length of the old number, spaces included; the new one is just as long.
  expected.replace(expected.find("+49 30 1234567"), 14, "+49 30 7654321");
  const std::string written = card("android-card-0002.vcf");
  const std::size_t rev = written.find("REV:");
  ASSERT_NE(rev, std::string::npos);
  // The save stamps REV with a value the test does not choose, so that line is cut out, line end
  // included. What is left must be the fixture with the one number changed, which shows that REV
  // is the only line added.
  EXPECT_EQ(written.substr(0, rev) + written.substr(written.find('\n', rev) + 1), expected);
  // The row is the card's again, at its sorted place.
  const int now = entry_with("+49 30 7654321");
  ASSERT_GE(now, 0);
  // The row must be tied to its card again after the save, or a later edit of it would have no
  // file to go to.
  EXPECT_EQ(vdir_row_key(directory().entries[static_cast<std::size_t>(now)].get()).file, "android-card-0002.vcf");
}

TEST_F(Vdir, DeletedRowsTakeTheirTelsAndACardLeftWithItsNameOnlyGoes) {
  write_file(folder_ / "plain.vcf",
             "BEGIN:VCARD\nVERSION:3.0\nUID:plain\nFN:Pat Poe\nN:Poe;Pat;;;\nTEL:555-0100\nEND:VCARD\n");
  // The folder was opened before this file was written, so a refresh has to bring its row in
  // first.
  ASSERT_TRUE(vdir_refresh());
  // The text finds only the new card's row: the broken card with the same number has no row, and
  // the numbers with 5550-0100 do not contain it. Each deletion moves the rows after it, so every
  // row is looked up just before it goes.
  delete_row(entry_with("555-0100"));
  delete_row(entry_with("+49 151 2345678"));
  delete_row(entry_with("+49 30 1234567"));
  const VdirSaveReport saved = save();
  ASSERT_TRUE(saved.ok) << saved.reason;
  // Only the plain card goes. The Android card loses both TELs too, but its custom properties keep
  // the file.
  EXPECT_EQ(saved.removed, 1);
  EXPECT_FALSE(fs::exists(folder_ / "plain.vcf"));
  const std::string android = card("android-card-0002.vcf");
  EXPECT_EQ(android.find("TEL"), std::string::npos);
  EXPECT_NE(android.find("X-ANDROID-CUSTOM:vnd.android.cursor.item/nickname;Joey;1;;;;;;;;;;;;;\n"), std::string::npos);
  // Nine rows from the fixtures and one from the plain card, less the three deleted, leaves 7.
  EXPECT_EQ(directory().entry_count, 7);
}

TEST_F(Vdir, ANewRowBecomesACardNamedAfterItsFreshUid) {
  insert_entry_text(0, row("Doe, Jane", "mobile", "555-0177"));
  // The second row has no number to put on a card. It stays in the directory after the save
  // instead of being dropped.
  insert_entry_text(0, "Call the plumber back");
  const VdirSaveReport saved = save();
  ASSERT_TRUE(saved.ok) << saved.reason;
  EXPECT_EQ(saved.created, 1);
  EXPECT_EQ(saved.without_number, 1) << "a row without a number makes no card, and the save says so";
  EXPECT_GE(entry_with("Call the plumber back"), 0);
  const int k = entry_with("555-0177");
  ASSERT_GE(k, 0);
  const std::string file = vdir_row_key(directory().entries[static_cast<std::size_t>(k)].get()).file;
  // 36 characters of UID and 4 of ".vcf".
  ASSERT_EQ(file.size(), 36u + 4u) << file;
  const std::string bytes = card(file);
  EXPECT_NE(bytes.find("\r\nUID:" + file.substr(0, 36) + "\r\n"), std::string::npos) << bytes;
  EXPECT_EQ(read_vcards(bytes).contacts.at(0).name, "Doe, Jane");
  // Saving again writes nothing more.
  delete_row(entry_with("Call the plumber back"));
  // The row is tied to its card by now; if it still counted as new, this save would write a second
  // card for it.
  EXPECT_EQ(save().created, 0);
  // The eight files of SetUp and the one new card make nine.
  EXPECT_EQ(
      std::count_if(fs::directory_iterator(folder_.path()), fs::directory_iterator(), [](const auto&) { return true; }),
      9);
}

TEST_F(Vdir, AChangeByAnotherWriterSinceTheReadIsMergedNotOverwritten) {
  std::string theirs(kAndroidCard);
  theirs.replace(theirs.find("+49 30 1234567"), 14, "+49 30 9999999");
  theirs.insert(theirs.find("UID:"), "EMAIL:jo@example.org\n");
  // Written without a refresh, so the rows still show the old card and the save has to notice the
  // change by itself.
  write_file(folder_ / "android-card-0002.vcf", theirs);
  set_row(entry_with("+49 151 2345678"), row("Roe, Jo", "mobile", "+49 151 7654321"));
  const VdirSaveReport saved = save();
  ASSERT_TRUE(saved.ok) << saved.reason;
  // The edit is to the first TEL and the other writer's to the second and to EMAIL, so the card is
  // merged without a question.
  EXPECT_EQ(saved.merged, 1);
  const std::string merged = card("android-card-0002.vcf");
  EXPECT_NE(merged.find("TEL;TYPE=CELL:+49 151 7654321\n"), std::string::npos) << merged;
  EXPECT_NE(merged.find("TEL;TYPE=HOME:+49 30 9999999\n"), std::string::npos) << merged;
  EXPECT_NE(merged.find("EMAIL:jo@example.org\n"), std::string::npos) << merged;
  EXPECT_GE(entry_with("+49 30 9999999"), 0) << "the rows show the merged card";
}

TEST_F(Vdir, ACardRemovedMeanwhileIsAskedAbout) {
  // The refusal comes first because it leaves no card and no rows; the end of that round puts the
  // file back and refreshes, so the second round starts from the same state.
  for (const bool write_again : {false, true}) {
    fs::remove(folder_ / "android-card-0002.vcf");
    set_row(entry_with("+49 151 2345678"), row("Roe, Jo", "mobile", "+49 151 7654321"));
    int asked = 0;
    const VdirSaveReport saved = vdir_save(no_question, [&](const std::string& file, const std::string& name) {
      ++asked;
      EXPECT_EQ(file, "android-card-0002.vcf");
      EXPECT_EQ(name, "Roe, Jo");
      return write_again;
    });
    ASSERT_TRUE(saved.ok) << saved.reason;
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(fs::exists(folder_ / "android-card-0002.vcf"), write_again);
    // The home number was not edited, so it shows what became of the whole card: its row goes when
    // the card is given up and stays when the card is written again.
    EXPECT_EQ(entry_with("+49 30 1234567") >= 0, write_again);
    if (!write_again) {
      // Back as it was, for the second round.
      write_file(folder_ / "android-card-0002.vcf", kAndroidCard);
      ASSERT_TRUE(vdir_refresh());
    }
  }
}

TEST_F(Vdir, ARefreshTakesInOtherWritersButNotOverRowsChangedHere) {
  // The files are as the opening read them, so the refresh reports that no row changed.
  EXPECT_FALSE(vdir_refresh()) << "nothing changed";
  std::string photo(kPhotoCard);
  // 9 is the length of the part replaced, "5550-0199".
  photo.replace(photo.find("5550-0199"), 9, "5550-0188");
  write_file(folder_ / "4fbe8971-0bc3-424c-9c26-36c3e1eff6b1.vcf", photo);
  write_file(folder_ / "new.vcf", "BEGIN:VCARD\nVERSION:3.0\nUID:new\nFN:Nell New\nTEL:555-0155\nEND:VCARD\n");
  fs::remove(folder_ / "qp-card-0003.vcf");
  // A row of the Android card is edited here: that card waits for the save.
  set_row(entry_with("+49 151 2345678"), row("Roe, Jo", "mobile", "+49 151 7654321"));
  std::string android(kAndroidCard);
  android.replace(android.find("+49 30 1234567"), 14, "+49 30 9999999");
  write_file(folder_ / "android-card-0002.vcf", android);
  ASSERT_TRUE(vdir_refresh());
  EXPECT_GE(entry_with("+55-11-5550-0188"), 0);
  EXPECT_LT(entry_with("+55-11-5550-0199"), 0);
  EXPECT_GE(entry_with("555-0155"), 0);
  EXPECT_LT(entry_with("+49 171 5550100"), 0);
  EXPECT_GE(entry_with("+49 151 7654321"), 0) << "the edited row stays as edited";
  EXPECT_GE(entry_with("+49 30 1234567"), 0) << "its card is merged at the save, not replaced now";
  ASSERT_TRUE(save().ok);
  // The number the refresh held back arrives now, merged into the card by the save.
  EXPECT_GE(entry_with("+49 30 9999999"), 0);
}

TEST_F(Vdir, ARefreshOfTheFilesInotifyNamedLooksAtThoseAlone) {
  std::string photo(kPhotoCard);
  photo.replace(photo.find("5550-0199"), 9, "5550-0188");
  write_file(folder_ / "4fbe8971-0bc3-424c-9c26-36c3e1eff6b1.vcf", photo);
  write_file(folder_ / "new.vcf", "BEGIN:VCARD\nVERSION:3.0\nUID:new\nFN:Nell New\nTEL:555-0155\nEND:VCARD\n");
  fs::remove(folder_ / "qp-card-0003.vcf");
  // Three changes wait in the folder at this point, yet a name that matches no file and no row
  // must bring in none of them.
  const std::vector<std::string> none = {"not-there.vcf"};
  EXPECT_FALSE(vdir_refresh(&none));
  // One card that is new and one that is gone; the changed photo card is left out on purpose.
  const std::vector<std::string> named = {"new.vcf", "qp-card-0003.vcf"};
  ASSERT_TRUE(vdir_refresh(&named));
  EXPECT_GE(entry_with("555-0155"), 0);
  EXPECT_LT(entry_with("+49 171 5550100"), 0);
  EXPECT_GE(entry_with("+55-11-5550-0199"), 0) << "a card not named is not looked at";
  // Without names the whole folder is looked at, so the change passed over before is still found.
  ASSERT_TRUE(vdir_refresh());
  EXPECT_GE(entry_with("+55-11-5550-0188"), 0);
}

TEST_F(Vdir, AnEditOfWhatACardDoesNotKeepWritesNothing) {
  const std::string before = card("android-card-0002.vcf");
  // Name, kind and number stay the same and only a note is added, so no property of the card is to
  // be changed.
  set_row(entry_with("+49 30 1234567"), row("Roe, Jo", "home", "+49 30 1234567", "call after six"));
  const VdirSaveReport saved = save();
  ASSERT_TRUE(saved.ok) << saved.reason;
  // The save succeeds with nothing written, and the row goes back to what its card says, which is
  // why no change is pending at the end.
  EXPECT_EQ(saved.written, 0);
  EXPECT_EQ(card("android-card-0002.vcf"), before);
  EXPECT_LT(entry_with("call after six"), 0) << "the row shows its card again";
  EXPECT_FALSE(vdir_has_changes());
}

TEST_F(Vdir, AnUnreadableCardIsNeverWritten) {
  const std::string broken = card("broken.vcf");
  // Another card is edited so that the save has something to write; the broken one must come
  // through that save with the same bytes.
  set_row(entry_with("+49 151 2345678"), row("Roe, Jo", "mobile", "+49 151 7654321"));
  ASSERT_TRUE(save().ok);
  EXPECT_EQ(card("broken.vcf"), broken);
}

}  // namespace
