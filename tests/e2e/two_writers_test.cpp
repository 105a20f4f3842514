// Two programs on one directory: two dialers in one folder, and an import while a dialer
// has the directory open. A save takes in what the other saved and keeps its own changes.
// A program that is no telvanto holding the lock is named as what it is, and a save that
// waits for it says so.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "tests/e2e/fixtures.h"
#include "tests/e2e/keys.h"
#include "tests/e2e/telvanto_screen.h"
#include "tests/e2e/terminal_session.h"

namespace {

// The order of the answers matters beyond the look of the box: AnEntryChangedInBothIsAQuestion
// reaches answer n by pressing Down n - 1 times, so a new or moved answer changes its choice
// numbers too.
const Box kClashMenu = {
    10,
    28,
    {"< Changed Here And There >", "Keep both versions", "Save mine over it", "Do not save now", "< Choose One >"},
    1};

struct Folder {
  ScratchFolder folder;
  std::vector<std::string> entries = people(3);
  Folder() {
    write_file(folder / "telvanto.dir", directory_text(entries));
    write_config(folder / "tvconfig.dat", distinct_theme());
  }
  // Reads the disk at each call, so a test that needs an earlier state for comparison keeps the
  // returned string.
  std::string file() const { return read_file(folder / "telvanto.dir"); }
};

// Holds only when the other session runs the dialer itself, not through a shell, since the process
// named is the session's own.
std::string open_twice_text(const TerminalSession& other) {
  return "telvanto (process " + std::to_string(other.pid()) + ") has telvanto.dir open too.";
}

// The editor is open when the cursor shows.
testing::AssertionResult edit_and_keep(TerminalSession& s, std::string_view key, std::string_view typed) {
  // The key is F2, to change the entry under the highlight, or F3, to put a new one before it. The
  // change stays in the dialer's memory; telvanto.dir is untouched until F9. The cursor must be
  // hidden at the call, or the wait below ends before the editor is there to take the text.
  s.send(key);
  if (!s.wait_for([&] { return s.cursor_visible(); })) return testing::AssertionFailure() << s.screen_dump();
  // The text goes in where the editor's cursor stands. Callers that extend an entry put the End
  // key in front, so that " home" lands behind the old text.
  s.send(typed);
  s.send(key::kEnter);
  if (!s.wait_for_text("Yes, Keep Changes")) return testing::AssertionFailure() << s.screen_dump();
  s.send(key::kEnter);
  // Waits for the question to leave, so that the caller's next key goes to the list and not to
  // this box.
  if (!s.wait_for_text_gone("Yes, Keep Changes")) return testing::AssertionFailure() << s.screen_dump();
  return testing::AssertionSuccess();
}

// For saves that go straight through. One that stops at a question first shows another box, so
// those tests send F9 themselves. A merge notice, if there is one, comes up after this returns and
// is left for the caller to close.
testing::AssertionResult saved_with_f9(TerminalSession& s) {
  s.send(key::kF9);
  // The box has to be seen before its absence means anything: without this wait, the next one
  // could succeed before the save had begun.
  if (!s.wait_for_text("Saving Changes To File")) return testing::AssertionFailure() << s.screen_dump();
  if (!s.wait_for_text_gone("Saving Changes To File")) return testing::AssertionFailure() << s.screen_dump();
  return testing::AssertionSuccess();
}

// Waiting for the title first lets a test call this straight after starting a second dialer, in
// place of wait_ready. The title must be gone on return, so the next key cannot fall into the
// notice.
testing::AssertionResult notice_closed(TerminalSession& s, std::string_view title) {
  if (!s.wait_for_text(title)) return testing::AssertionFailure() << "no " << title << "\n" << s.screen_dump();
  s.send(key::kEnter);
  if (!s.wait_for_text_gone(title)) return testing::AssertionFailure() << s.screen_dump();
  return testing::AssertionSuccess();
}

TEST(TwoWriters, TwoDialersInOneFolderKeepBothNewEntries) {
  Folder f;
  TerminalSession a(telvanto_options(f.folder));
  ASSERT_TRUE(wait_ready(a)) << a.screen_dump();
  TerminalSession b(telvanto_options(f.folder));
  ASSERT_TRUE(wait_ready(b)) << b.screen_dump();
  // Kept in a variable so that a missing notice fails the test without ending it: the merge below
  // is still tried, and Enter is sent only if there is a notice to close.
  const bool told = b.wait_for_text("< Directory Open Twice >");
  EXPECT_TRUE(told) << b.screen_dump();
  EXPECT_TRUE(b.contains(open_twice_text(a))) << b.screen_dump();
  if (told) {
    ASSERT_TRUE(notice_closed(b, "< Directory Open Twice >"));
  }

  const std::string xena = "Xanadu, Xena                555-0170";
  const std::string yves = "Yarrow, Yves                555-0171";
  ASSERT_TRUE(edit_and_keep(a, key::kF3, xena));  // before the first entry
  ASSERT_TRUE(saved_with_f9(a));
  // Fatal if wrong, as the merge checked below builds on this exact file.
  ASSERT_EQ(f.file(), directory_text({xena, f.entries[0], f.entries[1], f.entries[2]}));

  // The second dialer still lists the three entries it read at start, not the one just saved by
  // the first. Three Downs from index 0 lead to index 3, one past the last entry, where F3 adds at
  // the end. In the merged file the same entry stands at index 4, behind the one that came in on
  // top.
  b.send(std::string(key::kDown) + std::string(key::kDown) + std::string(key::kDown));
  ASSERT_TRUE(edit_and_keep(b, key::kF3, yves));  // after the last
  ASSERT_TRUE(saved_with_f9(b));
  // Read while the merge notice is still to be closed: the file has to be complete once the saving
  // box is gone, without waiting for the user.
  EXPECT_EQ(f.file(), directory_text({xena, f.entries[0], f.entries[1], f.entries[2], yves}));
  ASSERT_TRUE(b.wait_for_text("< Merged With The File >")) << b.screen_dump();
  EXPECT_TRUE(b.contains("Taken in from there: 1 entry added.")) << b.screen_dump();
  EXPECT_TRUE(b.contains("Kept from here on top: 1 entry added.")) << b.screen_dump();
  ASSERT_TRUE(notice_closed(b, "< Merged With The File >"));
  EXPECT_EQ(b.row_text(screen_row(0)), padded(xena)) << "the other's entry shows here now";

  EXPECT_TRUE(quit_through_exit_menu(b)) << "saved: no question";
  EXPECT_TRUE(quit_through_exit_menu(a));
  EXPECT_FALSE(std::filesystem::exists(f.folder / ".telvanto.dir.lock")) << "the last one out removes the lock file";
}

TEST(TwoWriters, AnImportWhileADialerIsOpenIsTakenInByItsNextSave) {
  Folder f;
  write_file(f.folder / "card.vcf",
             "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Quillon;Quentin\r\nFN:Quentin Quillon\r\n"
             "TEL:555-0180\r\nEND:VCARD\r\n");
  TerminalSession a(telvanto_options(f.folder));
  ASSERT_TRUE(wait_ready(a)) << a.screen_dump();
  const std::string zed = "Zimmer, Zed                 555-0190";
  // Kept but not saved, so the import meets a dialer that holds a change the file does not have
  // yet.
  ASSERT_TRUE(edit_and_keep(a, key::kF3, zed));

  TerminalSession import(telvanto_options(f.folder, {"--import", "card.vcf"}));
  ASSERT_TRUE(exited_with(import, 0));
  // Searched in the raw output, where a line wrapped at the edge of the screen cannot split the
  // message.
  EXPECT_NE(import.raw_output().find("telvanto (process " + std::to_string(a.pid()) +
                                     ") has telvanto.dir open: it takes these entries in when it saves next"),
            std::string::npos)
      << import.raw_output();
  // Taken from the disk and not built here, so the test does not fix how the import lays out its
  // entry or where it puts it. The final check needs only this text with one line in front, as F3
  // was pressed on the first entry.
  const std::string imported = f.file();
  ASSERT_NE(imported.find("Quillon"), std::string::npos) << imported;

  ASSERT_TRUE(saved_with_f9(a));
  EXPECT_EQ(f.file(), zed + "\n" + imported) << "the import stays, the dialer's entry is added";
  ASSERT_TRUE(notice_closed(a, "< Merged With The File >"));
  EXPECT_TRUE(quit_through_exit_menu(a));
}

// Both dialers change the same entry, and the first also adds one of its own at the top:
// the second save asks about the one entry. Whatever the answer, the other's new entry
// stays; "Save mine over it" only puts this window's version in place of the other's.
TEST(TwoWriters, AnEntryChangedInBothIsAQuestion) {
  // choice is the answer's place in kClashMenu, counted from 1; saved tells whether the second
  // dialer should have nothing left to ask about on exit.
  const struct {
    const char* answer;
    int choice;
    bool saved;
  } cases[] = {{"Keep both versions", 1, true}, {"Save mine over it", 2, true}, {"Do not save now", 3, false}};
  const std::string quincy = "AAA Quincy Other 030 333";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    Folder f;
    TerminalSession a(telvanto_options(f.folder));
    ASSERT_TRUE(wait_ready(a)) << a.screen_dump();
    TerminalSession b(telvanto_options(f.folder));
    ASSERT_TRUE(notice_closed(b, "< Directory Open Twice >"));

    // The highlight stays on the first entry after F2, so the F3 that follows puts the new entry
    // above the changed one: the file becomes new, changed, second, third.
    ASSERT_TRUE(edit_and_keep(a, key::kF2, std::string(key::kEnd) + " home"));
    ASSERT_TRUE(edit_and_keep(a, key::kF3, quincy));
    ASSERT_TRUE(saved_with_f9(a));
    const std::string home = f.entries[0] + " home";
    const std::string work = f.entries[0] + " work";
    const std::string after_a = directory_text({quincy, home, f.entries[1], f.entries[2]});
    ASSERT_EQ(f.file(), after_a);

    // This window still shows the first entry as it was at start. From one common text there are
    // now two versions, one ending in " home" on disk and one ending in " work" here, and that
    // makes the clash.
    ASSERT_TRUE(edit_and_keep(b, key::kF2, std::string(key::kEnd) + " work"));
    b.send(key::kF9);
    ASSERT_TRUE(b.wait_for_text("< Changed On Disk >")) << b.screen_dump();
    EXPECT_TRUE(b.contains("and 1 entry you changed was changed or deleted there too:")) << b.screen_dump();
    // The closing quote straight after the text proves that the entry is quoted as it was before
    // either change, with neither ending.
    EXPECT_TRUE(b.contains("\"" + f.entries[0] + "\".")) << b.screen_dump();
    EXPECT_TRUE(b.contains("Every other change made there is kept either way.")) << b.screen_dump();
    ASSERT_TRUE(notice_closed(b, "< Changed On Disk >"));
    ASSERT_TRUE(wait_for_box(b, kClashMenu)) << b.screen_dump();
    // The menu opens on its first answer: choice 1 sends no Down, choice 3 sends two.
    for (int i = 1; i < c.choice; ++i) b.send(key::kDown);
    b.send(key::kEnter);
    ASSERT_TRUE(b.wait_for_text_gone("Changed Here And There")) << b.screen_dump();
    // What the first dialer saved is the right result for "Do not save now"; the other two answers
    // replace it below.
    std::string expected = after_a;
    if (c.choice == 1) {
      ASSERT_TRUE(b.wait_for_text("< Merged With The File >")) << b.screen_dump();
      EXPECT_TRUE(b.contains("Taken in from there: 1 entry added, 1 entry changed.")) << b.screen_dump();
      EXPECT_TRUE(b.contains("Kept from here on top: 1 entry changed.")) << b.screen_dump();
      ASSERT_TRUE(notice_closed(b, "< Merged With The File >"));
      // Both versions make five entries out of four. This window's version was first in its own
      // list and stays first, above the entry that came in, while the other version keeps its
      // place below it.
      expected = directory_text({work, quincy, home, f.entries[1], f.entries[2]});
    } else if (c.choice == 2) {
      ASSERT_TRUE(b.wait_for_text("< Merged With The File >")) << b.screen_dump();
      EXPECT_TRUE(b.contains("Taken in from there: 1 entry added.")) << b.screen_dump();
      ASSERT_TRUE(notice_closed(b, "< Merged With The File >"));
      // Four entries: this window's version is in, the other's is out. That is why the notice
      // counts one entry added and none changed, where "Keep both versions" also counts the
      // changed one.
      expected = directory_text({work, quincy, f.entries[1], f.entries[2]});
    }
    EXPECT_EQ(f.file(), expected);
    if (c.saved) {
      EXPECT_TRUE(quit_through_exit_menu(b));
    } else {
      // With nothing saved, the exit has to ask about the change. The helper answers that
      // question, and the exit code is checked after it.
      EXPECT_TRUE(forget_the_change_on_exit(b)) << "not saved: the change is still there";
      EXPECT_TRUE(exited_with(b, 0));
    }
    EXPECT_TRUE(quit_through_exit_menu(a));
  }
}

// One edit in each window, of different entries: each is one change, and the entries that
// neither touched stay where they were.
TEST(TwoWriters, AnEditInEachWindowIsOneChangeAndTheOrderStays) {
  Folder f;
  // Replaces the three entries the constructor wrote, so the file is written again before either
  // dialer reads it.
  f.entries = people(6);
  write_file(f.folder / "telvanto.dir", directory_text(f.entries));
  TerminalSession a(telvanto_options(f.folder));
  ASSERT_TRUE(wait_ready(a)) << a.screen_dump();
  TerminalSession b(telvanto_options(f.folder));
  ASSERT_TRUE(notice_closed(b, "< Directory Open Twice >"));

  a.send(std::string(key::kDown) + std::string(key::kDown));
  ASSERT_TRUE(edit_and_keep(a, key::kF2, std::string(key::kEnd) + " home"));  // the third entry
  ASSERT_TRUE(saved_with_f9(a));
  // Five Downs from index 0 reach index 5, the last of six. The other window changed index 2, so
  // the two edits have untouched entries before, between them and no overlap.
  for (int i = 0; i < 5; ++i) b.send(key::kDown);
  ASSERT_TRUE(edit_and_keep(b, key::kF2, std::string(key::kEnd) + " work"));  // the last entry
  ASSERT_TRUE(saved_with_f9(b));
  ASSERT_TRUE(b.wait_for_text("< Merged With The File >")) << b.screen_dump();
  EXPECT_TRUE(b.contains("Taken in from there: 1 entry changed.")) << b.screen_dump();
  EXPECT_TRUE(b.contains("Kept from here on top: 1 entry changed.")) << b.screen_dump();
  ASSERT_TRUE(notice_closed(b, "< Merged With The File >"));
  std::vector<std::string> expected = f.entries;
  expected[2] += " home";
  expected[5] += " work";
  EXPECT_EQ(f.file(), directory_text(expected));
  EXPECT_TRUE(quit_through_exit_menu(b));
  EXPECT_TRUE(quit_through_exit_menu(a));
}

// Three dialers on one file: the third names both others.
TEST(TwoWriters, DirectoryOpenTwiceNamesEveryOtherProcess) {
  Folder f;
  TerminalSession a(telvanto_options(f.folder));
  ASSERT_TRUE(wait_ready(a)) << a.screen_dump();
  TerminalSession b(telvanto_options(f.folder));
  ASSERT_TRUE(notice_closed(b, "< Directory Open Twice >"));
  TerminalSession c(telvanto_options(f.folder));
  ASSERT_TRUE(c.wait_for_text("< Directory Open Twice >")) << c.screen_dump();
  // The names come in order of process id, not of start: with a as 812 and b as 809 the text is
  // "telvanto (process 809), telvanto (process 812) have". Ids can wrap round, so the dialer
  // started first need not have the lower one.
  const std::string both = "telvanto (process " + std::to_string(std::min(a.pid(), b.pid())) + "), telvanto (process " +
                           std::to_string(std::max(a.pid(), b.pid())) + ") have";
  EXPECT_TRUE(c.contains(both)) << c.screen_dump();
  ASSERT_TRUE(notice_closed(c, "< Directory Open Twice >"));
  EXPECT_TRUE(quit_through_exit_menu(c));
  EXPECT_TRUE(quit_through_exit_menu(b));
  EXPECT_TRUE(quit_through_exit_menu(a));
}

// Entries of a directory near the limit: "Person 00000 ..." and on, all different.
std::vector<std::string> numbered_people(int count) {
  std::vector<std::string> lines;
  for (int k = 0; k < count; ++k) {
    // Adding 100000 and dropping the first digit pads with zeros: 42 becomes 100042, then "00042".
    // Five digits keep the entries different for counts up to 100000, and already in sorted order.
    std::string digits = std::to_string(100000 + k).substr(1);
    lines.push_back("Person " + digits + "   555-" + digits);
  }
  return lines;
}

// The newline ends a line and begins none: "a\nb\n" gives two lines, and empty text gives none.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

// A merge that makes more entries than the list holds: the second save asks, and either
// saves what fits with the rest in a file of its own, or saves nothing. Never an entry lost.
TEST(TwoWriters, AMergeBeyondTheLimitAsksAndLosesNothing) {
  // One new entry each (a second F3 would begin with what the first left in the editor).
  const std::vector<std::string> start = numbered_people(19998);
  // The numbers are chosen to pass the limit by one, and only in the merge. Each dialer alone goes
  // from 19998 to 19999 entries, which fits; together they make 20000, so one entry is left over.
  const std::vector<std::string> from_a = {"Aaron, Adam      555-0201"};
  const std::vector<std::string> from_b = {"Baker, Bea       555-0301"};
  for (const bool save_what_fits : {true, false}) {
    SCOPED_TRACE(save_what_fits ? "save what fits" : "do not save");
    Folder f;
    write_file(f.folder / "telvanto.dir", directory_text(start));
    TerminalSession a(telvanto_options(f.folder));
    ASSERT_TRUE(wait_ready(a)) << a.screen_dump();
    TerminalSession b(telvanto_options(f.folder));
    ASSERT_TRUE(notice_closed(b, "< Directory Open Twice >"));
    for (const std::string& line : from_a) ASSERT_TRUE(edit_and_keep(a, key::kF3, line));
    ASSERT_TRUE(saved_with_f9(a));
    const std::string after_a = f.file();
    for (const std::string& line : from_b) ASSERT_TRUE(edit_and_keep(b, key::kF3, line));
    // Sent without saved_with_f9, since the notice about the limit comes before any saving box.
    b.send(key::kF9);
    ASSERT_TRUE(b.wait_for_text("< Too Many Entries >")) << b.screen_dump();
    EXPECT_TRUE(b.contains("would have 20000 entries; it holds 19999.")) << b.screen_dump();
    EXPECT_TRUE(b.contains("The last 1 entry can go to telvanto.dir.rest,")) << b.screen_dump();
    b.send(key::kEnter);  // closes the notice; the question follows
    ASSERT_TRUE(b.wait_for_text("Save, the rest to a file")) << b.screen_dump();
    if (!save_what_fits) b.send(key::kDown);
    b.send(key::kEnter);
    ASSERT_TRUE(b.wait_for_text_gone("Save, the rest to a file")) << b.screen_dump();
    if (!save_what_fits) {
      EXPECT_EQ(f.file(), after_a);
      EXPECT_FALSE(std::filesystem::exists(f.folder / "telvanto.dir.rest"));
      EXPECT_TRUE(forget_the_change_on_exit(b)) << "not saved: the changes are still there";
      EXPECT_TRUE(exited_with(b, 0));
      EXPECT_TRUE(quit_through_exit_menu(a));
      // The checks below are about a save that took place; after a refusal the file, the missing
      // rest file and the exits have all been checked.
      continue;
    }
    ASSERT_TRUE(b.wait_for_text("< Merged With The File >")) << b.screen_dump();
    EXPECT_TRUE(b.contains("1 entry did not fit: it is in telvanto.dir.rest.")) << b.screen_dump();
    ASSERT_TRUE(notice_closed(b, "< Merged With The File >"));
    std::vector<std::string> saved = lines_of(f.file());
    const std::vector<std::string> rest = lines_of(read_file(f.folder / "telvanto.dir.rest"));
    EXPECT_EQ(saved.size(), 19999u);
    EXPECT_EQ(rest.size(), 1u);
    // The saved file and the rest file are compared as one collection. The test fixes how many
    // entries go to the rest, not which one.
    saved.insert(saved.end(), rest.begin(), rest.end());
    std::vector<std::string> everything = start;
    everything.insert(everything.end(), from_a.begin(), from_a.end());
    everything.insert(everything.end(), from_b.begin(), from_b.end());
    // set_difference needs both sides sorted. It also counts repeats, so an entry saved twice
    // turns up once in extra, although its text is expected.
    std::sort(saved.begin(), saved.end());
    std::sort(everything.begin(), everything.end());
    std::vector<std::string> missing, extra;
    std::set_difference(everything.begin(), everything.end(), saved.begin(), saved.end(), std::back_inserter(missing));
    std::set_difference(saved.begin(), saved.end(), everything.begin(), everything.end(), std::back_inserter(extra));
    // front() is reached only when the check fails, because the message after a gtest assertion is
    // not evaluated on success; the vector then has at least one element.
    EXPECT_TRUE(missing.empty()) << missing.size() << " entries lost, such as " << missing.front();
    EXPECT_TRUE(extra.empty()) << extra.size() << " entries that were not there, such as " << extra.front();
    EXPECT_TRUE(quit_through_exit_menu(b));
    EXPECT_TRUE(quit_through_exit_menu(a));
  }
}

// A directory sorted here stays sorted when the other's entries come in.
TEST(TwoWriters, ASortHereSurvivesTheMerge) {
  Folder f;
  // Starts with the third entry, so that F8 has something to change and the first row tells
  // whether the sort has happened.
  const std::vector<std::string> unsorted = {f.entries[2], f.entries[0], f.entries[1]};
  write_file(f.folder / "telvanto.dir", directory_text(unsorted));
  TerminalSession a(telvanto_options(f.folder));
  ASSERT_TRUE(wait_ready(a)) << a.screen_dump();
  TerminalSession b(telvanto_options(f.folder));
  ASSERT_TRUE(notice_closed(b, "< Directory Open Twice >"));
  b.send(key::kF8);
  ASSERT_TRUE(b.wait_for([&] { return b.row_text(screen_row(0)) == padded(f.entries[0]); })) << b.screen_dump();

  const std::string bea = "Bakerly, Bea                555-0160";
  // The first dialer has not sorted, so its file has the new entry on top and the old order below.
  // The save from the sorted window must move that entry to its place, between the first and
  // second of the sorted names.
  ASSERT_TRUE(edit_and_keep(a, key::kF3, bea));
  ASSERT_TRUE(saved_with_f9(a));
  ASSERT_TRUE(saved_with_f9(b));
  EXPECT_EQ(f.file(), directory_text({f.entries[0], bea, f.entries[1], f.entries[2]}));
  ASSERT_TRUE(notice_closed(b, "< Merged With The File >"));
  EXPECT_TRUE(quit_through_exit_menu(b));
  EXPECT_TRUE(quit_through_exit_menu(a));
}

// Another user's program, "lockholder", that made the lock file in a shared folder and
// holds a lock on all of it until it is killed.
class LockHolder {
 public:
  // Returns once the child holds the lock or has failed, so the caller needs no wait, just a look
  // at locked(). The lock is taken in the child because fcntl locks belong to a process and are
  // not inherited through fork.
  LockHolder(const std::filesystem::path& lock_file, uid_t user, gid_t group) {
    std::array<int, 2> ready{};
    if (::pipe(ready.data()) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      ::prctl(PR_SET_NAME, "lockholder");
      // The group goes first: once the user id is no longer root's, the process may not change its
      // group. Real, effective and saved ids are all set, so the child cannot switch back.
      if (::setresgid(group, group, group) != 0 || ::setresuid(user, user, user) != 0) ::_exit(1);
      // Opened after the change of user, so a lock file created here belongs to that user.
      const int fd = ::open(lock_file.c_str(), O_RDWR | O_CREAT, 0644);
      // The zeroed start and length matter: with SEEK_SET they mean from the first byte to the end
      // of the file, however long it grows.
      struct flock all {};
      all.l_type = F_WRLCK;
      all.l_whence = SEEK_SET;
      // F_SETLK fails at once if another process holds a conflicting lock, where F_SETLKW would
      // wait and keep the constructor waiting too.
      if (fd < 0 || ::fcntl(fd, F_SETLK, &all) != 0) ::_exit(1);
      // Written only after the lock is held, so the byte is proof of it.
      if (::write(ready[1], "L", 1) != 1) ::_exit(1);
      for (;;) ::pause();
    }
    ::close(ready[1]);
    char byte = 0;
    // A child that exits early closes the last write end, as the parent has closed its own; read
    // then returns 0 and locked_ stays false instead of the parent hanging. The test of pid_ comes
    // first for a fork that failed.
    locked_ = pid_ > 0 && ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
  }
  // The early return matters: pid_ is -1 when there is no child, and kill with -1 signals all the
  // processes the caller may signal. waitpid then collects the killed child, so no zombie remains
  // and the lock is released.
  ~LockHolder() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  // A copy would hold the same process id, and both destructors would kill and wait for it.
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;
  bool locked() const { return locked_; }
  // The name matches what the child gave itself with prctl. The user is fixed in the text, so it
  // fits only a holder started with the ids of nobody.
  std::string named() const { return "lockholder (process " + std::to_string(pid_) + ", user nobody)"; }

 private:
  pid_t pid_ = -1;
  bool locked_ = false;
};

TEST(TwoWriters, AnotherUsersLockHolderIsNamedAsItIsAndASaveWaitingForItSaysSo) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to run the lock holder as nobody";
  const passwd* nobody = ::getpwnam("nobody");
  if (nobody == nullptr) GTEST_SKIP() << "no user nobody";
  Folder f;
  // Lets nobody create the lock file in a folder that root made; the sticky bit restricts removal
  // of files there, as in a shared temporary folder.
  ASSERT_EQ(::chmod(f.folder.path().c_str(), 01777), 0);
  // Declared before the session and killed only by its destructor, so the lock is held through all
  // the checks, the save included.
  const LockHolder holder(f.folder / ".telvanto.dir.lock", nobody->pw_uid, nobody->pw_gid);
  ASSERT_TRUE(holder.locked());
  TerminalSession s(telvanto_options(f.folder));
  ASSERT_TRUE(s.wait_for_text("< Directory Locked >")) << s.screen_dump();
  EXPECT_TRUE(s.contains(holder.named() + " holds .telvanto.dir.lock,")) << s.screen_dump();
  EXPECT_TRUE(s.contains("It is no telvanto, so it saves nothing here;")) << s.screen_dump();
  // "open too" is the wording for a second dialer; a holder that is no telvanto must not be
  // reported that way.
  EXPECT_FALSE(s.contains("open too")) << s.screen_dump();
  ASSERT_TRUE(notice_closed(s, "< Directory Locked >"));
  ASSERT_TRUE(edit_and_keep(s, key::kF3, "Added, Here  555-0199"));
  s.send(key::kF9);
  // The deadline is well below the 5 seconds the notice promises, so it has to appear while the
  // save is still waiting and not once the wait is over.
  ASSERT_TRUE(s.wait_for_text("< Waiting For The File >", std::chrono::milliseconds(2000))) << s.screen_dump();
  EXPECT_TRUE(s.contains(holder.named())) << s.screen_dump();
  EXPECT_TRUE(s.contains("holds the turn to write telvanto.dir;")) << s.screen_dump();
  EXPECT_TRUE(s.contains("this save waits for it, 5 seconds at most.")) << s.screen_dump();
  ASSERT_TRUE(s.wait_for_text("Saving Changes To File")) << s.screen_dump();
  EXPECT_FALSE(s.contains("< Waiting For The File >")) << s.screen_dump();
  ASSERT_TRUE(s.wait_for_text_gone("Saving Changes To File")) << s.screen_dump();
  // The holder still has its lock at this point, so the entry on disk shows that the save goes
  // through after the wait instead of being given up.
  EXPECT_NE(f.file().find("Added, Here  555-0199"), std::string::npos) << f.file();
  s.send(key::kF10);
  ASSERT_TRUE(s.wait_for_text("Exit")) << s.screen_dump();
}

}  // namespace
