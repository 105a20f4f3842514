// Directory files as people really have them: UTF-8 with a byte order mark or a character
// the PC lacks, a 0x1A byte inside, lines longer than an entry, hard links, a folder that
// takes no new file, and names that are FIFOs or devices.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tests/e2e/fixtures.h"
#include "tests/e2e/keys.h"
#include "tests/e2e/telvanto_screen.h"
#include "tests/e2e/terminal_session.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kSetpriv = "/usr/bin/setpriv";

// F9, then the saving box comes and goes.
testing::AssertionResult save_with_f9(TerminalSession& s) {
  s.send(key::kF9);
  if (!s.wait_for_text("Saving Changes To File")) return testing::AssertionFailure() << s.screen_dump();
  if (!s.wait_for_text_gone("Saving Changes To File")) return testing::AssertionFailure() << s.screen_dump();
  return testing::AssertionSuccess();
}

struct Dialer {
  ScratchFolder folder;
  explicit Dialer(std::string_view directory, std::string_view name = "telvanto.dir") {
    write_file(folder / name, directory);
    write_config(folder / "tvconfig.dat", distinct_theme());
  }
};

TEST(DirectoryFile, Utf8WithAByteOrderMarkAndCharactersThePcLacks) {
  // A BOM, an umlaut CP437 has, an L with stroke and a beta it lacks.
  const std::string file =
      "\xEF\xBB\xBF"
      "Zimmer 555\nM\xC3\xBCller 123\n\xC5\x81ukasz 7\n\xCE\xB2"
      "eta 9\n";
  Dialer d(file);
  TerminalSession s(telvanto_options(d.folder));
  ASSERT_TRUE(wait_ready(s)) << s.screen_dump();
  EXPECT_EQ(s.row_text(screen_row(0)), padded("Zimmer 555")) << "the byte order mark is not shown";
  EXPECT_EQ(s.text(screen_row(1), 1, 10), "M\xC3\xBCller 123");
  EXPECT_EQ(s.text(screen_row(2), 1, 8), "\xE2\x96\xA0ukasz 7") << "one placeholder cell";
  EXPECT_EQ(s.text(screen_row(3), 1, 6),
            "\xE2\x96\xA0"
            "eta 9");

  s.send("m");  // the letter jump sees the umlaut name's M
  EXPECT_TRUE(s.wait_for([&] { return s.cell(screen_row(1), 1).bg == distinct_theme().highlight_background; }))
      << s.screen_dump();
  s.send(key::kF8);
  ASSERT_TRUE(s.wait_for([&] { return s.text(screen_row(0), 1, 10) == "M\xC3\xBCller 123"; })) << s.screen_dump();
  ASSERT_TRUE(save_with_f9(s));
  EXPECT_EQ(read_file(d.folder / "telvanto.dir"),
            "\xEF\xBB\xBF"
            "M\xC3\xBCller 123\nZimmer 555\n\xCE\xB2"
            "eta 9\n\xC5\x81ukasz 7\n")
      << "sorted, each unchanged entry byte for byte, the mark kept";
  EXPECT_TRUE(quit_through_exit_menu(s));
}

TEST(DirectoryFile, TextAfterA0x1AByteIsShownAndKept) {
  const std::string file = "Adams 1\nBaker 2\n\x1AJones 3\n\x1A";
  Dialer d(file);
  TerminalSession s(telvanto_options(d.folder));
  ASSERT_TRUE(wait_ready(s)) << s.screen_dump();
  EXPECT_EQ(s.text(screen_row(2), 1, 8), "\xE2\x86\x92Jones 3") << "0x1A as the PC shows it\n" << s.screen_dump();
  EXPECT_EQ(s.row_text(screen_row(3)), padded("")) << "the end mark is no entry";
  ASSERT_TRUE(save_with_f9(s));
  EXPECT_EQ(read_file(d.folder / "telvanto.dir"), "Adams 1\nBaker 2\n\x1AJones 3\n");
  EXPECT_TRUE(quit_through_exit_menu(s));
}

TEST(DirectoryFile, LongLinesAreAnnouncedAtStartUp) {
  const std::string long_line =
      "Fennimore Family, Oakhanger Road 14, Gallowmere: home 555-0101, office 555-0102, fax 555-012";
  ASSERT_EQ(long_line.size(), 92u);
  Dialer d("Abernook 555-0100\n" + long_line + "\n", "phones.txt");
  TerminalSession s(telvanto_options(d.folder, {"phones.txt"}));
  ASSERT_TRUE(s.wait_for_text("< Lines Too Long >")) << s.screen_dump();
  EXPECT_TRUE(s.contains("1 line of phones.txt was longer than 80 characters;")) << s.screen_dump();
  EXPECT_TRUE(s.contains("it now continues as the next entries.")) << s.screen_dump();
  s.send(key::kEnter);
  ASSERT_TRUE(s.wait_for_text_gone("Lines Too Long")) << s.screen_dump();
  EXPECT_EQ(s.row_text(screen_row(1)), padded(long_line.substr(0, 80)));
  EXPECT_EQ(s.row_text(screen_row(2)), padded(long_line.substr(80)));
  EXPECT_TRUE(quit_through_exit_menu(s));
}

// Neither a FIFO nor a device is read as a file: the program neither hangs nor fills memory.
TEST(DirectoryFile, FifosAndDevicesAreFilesThatCannotBeOpened) {
  {
    SCOPED_TRACE("FIFO tvconfig.dat: the defaults");
    ScratchFolder folder;
    write_file(folder / "telvanto.dir", directory_text(people(3)));
    ASSERT_EQ(::mkfifo((folder / "tvconfig.dat").c_str(), 0600), 0);
    TerminalSession s(telvanto_options(folder));
    ASSERT_TRUE(wait_ready(s)) << s.screen_dump();
    EXPECT_TRUE(s.contains(person(0))) << s.screen_dump();
    EXPECT_TRUE(quit_through_exit_menu(s));
  }
  {
    SCOPED_TRACE("FIFO telvanto.dir");
    ScratchFolder folder;
    write_config(folder / "tvconfig.dat", distinct_theme());
    ASSERT_EQ(::mkfifo((folder / "telvanto.dir").c_str(), 0600), 0);
    TerminalSession s(telvanto_options(folder));
    EXPECT_TRUE(exited_with(s, 1));
    EXPECT_TRUE(s.contains("Can't open file")) << s.screen_dump();
  }
  {
    SCOPED_TRACE("/dev/zero given: telvanto.dir instead");
    Dialer d(directory_text(people(3)));
    TerminalSession s(telvanto_options(d.folder, {"/dev/zero"}));
    ASSERT_TRUE(wait_ready(s)) << s.screen_dump();
    EXPECT_TRUE(s.contains(person(2))) << s.screen_dump();
    EXPECT_TRUE(quit_through_exit_menu(s));
  }
}

TEST(DirectoryFile, ASaveKeepsHardLinks) {
  Dialer d("Carol 3\nAnn 1\n");
  fs::create_hard_link(d.folder / "telvanto.dir", d.folder / "phones-backup.dir");
  TerminalSession s(telvanto_options(d.folder));
  ASSERT_TRUE(wait_ready(s)) << s.screen_dump();
  s.send(key::kF8);
  ASSERT_TRUE(s.wait_for([&] { return s.text(screen_row(0), 1, 5) == "Ann 1"; })) << s.screen_dump();
  ASSERT_TRUE(save_with_f9(s));
  EXPECT_EQ(read_file(d.folder / "telvanto.dir"), "Ann 1\nCarol 3\n");
  EXPECT_EQ(read_file(d.folder / "phones-backup.dir"), "Ann 1\nCarol 3\n");
  EXPECT_EQ(fs::hard_link_count(d.folder / "telvanto.dir"), 2u);
  EXPECT_TRUE(quit_through_exit_menu(s));
}

// The folder takes no new file for this user, but telvanto.dir itself may be written.
TEST(DirectoryFile, AWritableFileInAReadOnlyFolderIsSavedInPlace) {
  if (!fs::exists(kSetpriv)) GTEST_SKIP() << "setpriv (util-linux) is missing";
  Dialer d("Carol 3\nAnn 1\n");
  ASSERT_EQ(chmod(d.folder.path().c_str(), 0755), 0);
  ASSERT_EQ(chmod((d.folder / "telvanto.dir").c_str(), 0666), 0);
  PtyOptions options = telvanto_options(d.folder);
  options.argv.insert(options.argv.begin(), {kSetpriv, "--reuid=65534", "--regid=65534", "--clear-groups"});
  TerminalSession s(std::move(options));
  ASSERT_TRUE(wait_ready(s)) << s.screen_dump();
  s.send(key::kF8);
  ASSERT_TRUE(s.wait_for([&] { return s.text(screen_row(0), 1, 5) == "Ann 1"; })) << s.screen_dump();
  ASSERT_TRUE(save_with_f9(s));
  EXPECT_FALSE(s.contains("not saved")) << s.screen_dump();
  EXPECT_EQ(read_file(d.folder / "telvanto.dir"), "Ann 1\nCarol 3\n");
  // Saved: the exit asks nothing more.
  EXPECT_TRUE(quit_through_exit_menu(s));
  EXPECT_EQ(s.raw_output().find("Directory Has Changed"), std::string::npos);
}

// A file of gigabytes (here sparse) is no directory: refused at once by its size, with the
// reason, before it is read; no other file is opened instead.
TEST(DirectoryFile, AFileFarLargerThanAnyDirectoryIsRefusedUnread) {
  Dialer d(directory_text(people(3)));
  {
    std::ofstream big(d.folder / "big.txt");
    big << "Zimmer, Zed   555-0190\n";
  }
  fs::resize_file(d.folder / "big.txt", 2ull * 1024 * 1024 * 1024);
  TerminalSession s(telvanto_options(d.folder, {"big.txt"}));
  ASSERT_TRUE(exited_with(s, 1)) << s.screen_dump();
  EXPECT_TRUE(s.contains("Can't open file")) << s.screen_dump();
  EXPECT_TRUE(s.contains("big.txt is 2048 MB, far more than 19999 entries can be: it was not read."))
      << s.screen_dump();
  EXPECT_FALSE(s.contains(person(0))) << "telvanto.dir was not shown instead";
}

// Another user's link in a sticky folder that anyone may write, to a file only root may
// read: root's dialer neither shows what it leads to nor copies it anywhere, and says why.
TEST(DirectoryFile, ALinkThatASaveWouldRefuseIsNotOpenedEither) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root: a link owned by another user is made with lchown";
  const passwd* nobody = ::getpwnam("nobody");
  if (nobody == nullptr) GTEST_SKIP() << "no user `nobody` to own the planted link";
  for (const bool named : {false, true}) {
    SCOPED_TRACE(named ? "named on the command line" : "the current folder's telvanto.dir");
    ScratchFolder scratch;
    ASSERT_EQ(::chmod(scratch.path().c_str(), 0755), 0);
    const fs::path shared = scratch / "shared";
    fs::create_directory(shared);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    write_file(scratch / "victim", "Secret, Sam   555-0666\n");
    ASSERT_EQ(::chmod((scratch / "victim").c_str(), 0600), 0);
    ASSERT_EQ(::symlink((scratch / "victim").c_str(), (shared / "telvanto.dir").c_str()), 0);
    ASSERT_EQ(::lchown((shared / "telvanto.dir").c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    write_config(shared / "tvconfig.dat", distinct_theme());
    PtyOptions options =
        telvanto_options(scratch, named ? std::vector<std::string>{"telvanto.dir"} : std::vector<std::string>{});
    options.working_dir = shared;
    TerminalSession s(std::move(options));
    ASSERT_TRUE(exited_with(s, 1)) << s.screen_dump();
    EXPECT_TRUE(s.contains("Can't open file")) << s.screen_dump();
    EXPECT_TRUE(s.contains("telvanto.dir is a link that another user made in a shared folder: it is not"))
        << s.screen_dump();
    EXPECT_FALSE(s.contains("Secret, Sam")) << s.screen_dump();
    EXPECT_FALSE(fs::exists(shared / "telvanto.dir.save"));
    EXPECT_EQ(read_file(scratch / "victim"), "Secret, Sam   555-0666\n");
  }
}

}  // namespace
