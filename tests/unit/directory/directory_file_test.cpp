// The directory file: loading (line ends, encodings, long lines, the end mark, the list
// limit, the fallback to telvanto.dir) and saving (same bytes back, old file kept on failure,
// permissions and symbolic links kept).
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "directory/directory.h"
#include "directory/directory_file.h"
#include "directory/directory_place.h"
#include "platform/headless/headless.h"
#include "tests/unit/fixtures/file_size_limit.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

void write_file(const std::string& name, const std::string& bytes) { std::ofstream(name, std::ios::binary) << bytes; }

std::string read_file(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Every entry, trailing blanks removed; fails when an entry is not 80 characters and a zero.
Lines entries() {
  Lines out;
  for (const auto& entry : directory().entries) {
    EXPECT_EQ(entry->text[kLineWidth], '\0');
    std::string text(entry->text.data(), kLineWidth);
    out.push_back(text.substr(0, text.find_last_not_of(' ') + 1));
  }
  return out;
}

// Characters from..from+n-1 of an endless a-z, a-z, ... line.
std::string letters(int from, int n) {
  std::string s;
  for (int i = from; i < from + n; ++i) s += static_cast<char>('a' + i % 26);
  return s;
}

// `count` lines of letters, the n-th n % 81 characters long: every length an entry can have,
// each line followed by others that a copy running on past its end would show.
Lines lines_of_every_length(int count) {
  Lines lines;
  for (int n = 0; n < count; ++n) lines.push_back(letters(n, n % 81));
  return lines;
}

std::string file_of(const Lines& lines, std::string_view line_end = "\n") {
  std::string bytes;
  for (const auto& line : lines) (bytes += line) += line_end;
  return bytes;
}

std::vector<std::string> folder_contents() {
  std::vector<std::string> names;
  for (const auto& item : fs::directory_iterator(".")) names.push_back(item.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

mode_t mode_of(const char* name) {
  struct stat info {};
  EXPECT_EQ(::stat(name, &info), 0) << name;
  return info.st_mode & 07777;
}

// Each test runs in a fresh empty folder.
class DirectoryFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    headless_install();
    directory_clear();
    char cwd[PATH_MAX];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    previous_ = cwd;
    char pattern[] = "/tmp/telvanto-dirfile-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    folder_ = pattern;
    ASSERT_EQ(::chdir(folder_.c_str()), 0);
    mask_ = ::umask(022);
  }
  void TearDown() override {
    ::umask(mask_);
    EXPECT_EQ(::chdir(previous_.c_str()), 0);
    fs::remove_all(folder_);
    directory_clear();
  }

  LoadReport load(const char* argument) {
    LoadReport report{};
    EXPECT_TRUE(load_directory(argument, report)) << headless_stdout();
    return report;
  }

  std::string previous_, folder_;
  mode_t mask_ = 0;
};

TEST_F(DirectoryFileTest, LoadsAndSavesBackTheSameBytes) {
  const struct {
    const char* what;
    std::string file;
    Lines loaded;       // entries, trailing blanks left out
    std::string saved;  // telvanto.dir after the save
  } cases[] = {
      {"LF",
       "Alice Smith   555-1234\nBob 555-0100\n",
       {"Alice Smith   555-1234", "Bob 555-0100"},
       "Alice Smith   555-1234\nBob 555-0100\n"},
      {"CR LF", "Ann\r\nBob\r\n", {"Ann", "Bob"}, "Ann\r\nBob\r\n"},
      {"the first line end decides the style", "a\r\nb\nc\r\n", {"a", "b", "c"}, "a\r\nb\r\nc\r\n"},
      {"trailing blanks trimmed, blank entry", "Ann   555   \n   \n\n", {"Ann   555", "", ""}, "Ann   555\n\n\n"},
      {"UTF-8 shown in CP437",
       "Zo\xC3\xAB 555\nJos\xC3\xA9 \xE2\x94\x80\n",
       {"Zo\x89 555", "Jos\x82 \xC4"},
       "Zo\xC3\xAB 555\nJos\xC3\xA9 \xE2\x94\x80\n"},
      {"UTF-8 with characters CP437 lacks: placeholders, bytes kept",
       "Euro \xE2\x82\xAC\n\xC3\xA9\n\xC5\x81\xC3\xB3"
       "d\xC5\xBA\n",
       {"Euro \xFE", "\x82",
        "\xFE\xA2"
        "d\xFE"},
       "Euro \xE2\x82\xAC\n\xC3\xA9\n\xC5\x81\xC3\xB3"
       "d\xC5\xBA\n"},
      {"byte order mark kept, never shown",
       "\xEF\xBB\xBF"
       "Anna 555\nM\xC3\xBCller 123\n",
       {"Anna 555", "M\x81ller 123"},
       "\xEF\xBB\xBF"
       "Anna 555\nM\xC3\xBCller 123\n"},
      {"byte order mark on plain ASCII",
       "\xEF\xBB\xBF"
       "Ann\r\n",
       {"Ann"},
       "\xEF\xBB\xBF"
       "Ann\r\n"},
      {"long line of a placeholder keeps its bytes in both parts",
       std::string(79, 'x') + "\xE2\x82\xAC\xE2\x82\xAC\n",
       {std::string(79, 'x') + "\xFE", "\xFE"},
       std::string(79, 'x') + "\xE2\x82\xAC\n\xE2\x82\xAC\n"},
      {"CP437 bytes", "Zo\x89\n\xC9\xCD\xBB\xFF\n", {"Zo\x89", "\xC9\xCD\xBB\xFF"}, "Zo\x89\n\xC9\xCD\xBB\xFF\n"},
      {"zero bytes",
       std::string("a\0b\n\0\n", 6),
       {std::string("a\0b", 3), std::string(1, '\0')},
       std::string("a\0b\n\0\n", 6)},
      {"end marks at the very end are dropped", "Ann\nBob\n\x1A\x1A", {"Ann", "Bob"}, "Ann\nBob\n"},
      {"0x1A with text after it is a character",
       "Ann\nBob\n\x1A"
       "Carl\n",
       {"Ann", "Bob",
        "\x1A"
        "Carl"},
       "Ann\nBob\n\x1A"
       "Carl\n"},
      {"0x1A inside a line",
       "Ann\x1A"
       "Bob\n\x1A",
       {"Ann\x1A"
        "Bob"},
       "Ann\x1A"
       "Bob\n"},
      {"lone CR is a character", "a\rb\nx\r \n", {"a\rb", "x\r"}, "a\rb\nx\r\r\n"},
      {"tabs and control bytes",
       "a\tb\t\n\x01\x7F\x1B[0m\n",
       {"a\tb\t", "\x01\x7F\x1B[0m"},
       "a\tb\t\n\x01\x7F\x1B[0m\n"},
      {"last line without line end", "Ann\nBob", {"Ann", "Bob"}, "Ann\nBob\n"},
      {"empty file", "", {}, ""},
      {"79 characters", letters(0, 79) + "\n", {letters(0, 79)}, letters(0, 79) + "\n"},
      {"80 characters", letters(0, 80) + "\n", {letters(0, 80)}, letters(0, 80) + "\n"},
      {"81 characters",
       letters(0, 81) + "\n",
       {letters(0, 80), letters(80, 1)},
       letters(0, 80) + "\n" + letters(80, 1) + "\n"},
      {"160 characters",
       letters(0, 160) + "\r\n",
       {letters(0, 80), letters(80, 80)},
       letters(0, 80) + "\r\n" + letters(80, 80) + "\r\n"},
      {"161 characters",
       letters(0, 161),
       {letters(0, 80), letters(80, 80), letters(160, 1)},
       letters(0, 80) + "\n" + letters(80, 80) + "\n" + letters(160, 1) + "\n"},
      {"lines of every length", file_of(lines_of_every_length(81)), lines_of_every_length(81),
       file_of(lines_of_every_length(81))},
      {"lines of every length, CR LF", file_of(lines_of_every_length(81), "\r\n"), lines_of_every_length(81),
       file_of(lines_of_every_length(81), "\r\n")},
      {"lines across many pieces of the read", file_of(lines_of_every_length(9000)), lines_of_every_length(9000),
       file_of(lines_of_every_length(9000))},
      {"long UTF-8 line counts characters",
       std::string(81, 'x') + "\xC3\xA9\n",
       {std::string(80, 'x'), "x\x82"},
       std::string(80, 'x') + "\nx\xC3\xA9\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    write_file("in.dir", c.file);
    load("in.dir");
    EXPECT_EQ(entries(), c.loaded);
    const SaveReport saved = write_directory_file("telvanto.dir");
    EXPECT_TRUE(saved.ok) << saved.reason;
    EXPECT_EQ(read_file("telvanto.dir"), c.saved);
    EXPECT_EQ(read_file("in.dir"), c.file) << "the file given was not touched";

    load(nullptr);  // what the save wrote loads back as the same entries
    EXPECT_EQ(entries(), c.loaded);
    ASSERT_TRUE(write_directory_file("telvanto.dir").ok);
    EXPECT_EQ(read_file("telvanto.dir"), c.saved) << "a second save changes nothing";
  }
}

TEST_F(DirectoryFileTest, TheEncodingFollowsTheFile) {
  write_file("telvanto.dir", "Jos\xC3\xA9\n");
  load(nullptr);
  EXPECT_TRUE(directory_file_is_utf8());
  write_file("telvanto.dir", "Jos\x82\n");
  load(nullptr);
  EXPECT_FALSE(directory_file_is_utf8());
}

// In a UTF-8 file, a changed entry keeps the characters behind the placeholder cells the
// change left alone; a placeholder written over is gone, and a real small square (U+25A0)
// stays one.
TEST_F(DirectoryFileTest, AChangedEntryKeepsTheCharactersItStillShowsAsPlaceholders) {
  write_file("telvanto.dir",
             "\xEF\xBB\xBF\xC5\x81ukasz 1\n\xCE\xB2"
             "eta 2\nZo\xC3\xAB \xE2\x96\xA0 3\n");
  load(nullptr);
  ASSERT_EQ(entries(), (Lines{"\xFEukasz 1",
                              "\xFE"
                              "eta 2",
                              "Zo\x89 \xFE 3"}));
  directory().entries[0]->text[7] = '9';
  directory().entries[1]->text[0] = 'B';
  directory().entries[2]->text[6] = '4';
  ASSERT_TRUE(write_directory_file("telvanto.dir").ok);
  EXPECT_EQ(read_file("telvanto.dir"), "\xEF\xBB\xBF\xC5\x81ukasz 9\nBeta 2\nZo\xC3\xAB \xE2\x96\xA0 4\n");
}

// A file of ASCII alone has no CP437 bytes to keep: an imported name with characters CP437
// lacks makes it UTF-8 whatever the locale, rather than lose them.
TEST_F(DirectoryFileTest, AnAsciiFileTakesUtf8ForCharactersOnlyUtf8Holds) {
  // The C locale, for this test only.
  struct CLocale {
    std::optional<std::string> before;
    CLocale() {
      if (const char* value = std::getenv("LC_ALL")) before = value;
      setenv("LC_ALL", "C", 1);
    }
    ~CLocale() {
      if (before) setenv("LC_ALL", before->c_str(), 1);
      else unsetenv("LC_ALL");
    }
  } c_locale;
  write_file("telvanto.dir", "Adams 1\n");
  load(nullptr);
  std::string line(kLineWidth, ' ');
  line.replace(0, 6, "\xFE\xFE 555");
  ASSERT_TRUE(insert_entry(1, line.c_str()));
  entry_set_original(*directory().entries[1], "\xE7\x8E\x8B\xE5\xB0\x8F 555");
  ASSERT_TRUE(write_directory_file("telvanto.dir").ok);
  EXPECT_EQ(read_file("telvanto.dir"), "Adams 1\n\xE7\x8E\x8B\xE5\xB0\x8F 555\n");
}

// Entries typed into a CP437 or ASCII file whose bytes happen to read as UTF-8 (here
// U+251C U+2310, the bytes of an e with acute in UTF-8) must not come back as other characters.
TEST_F(DirectoryFileTest, NewEntriesThatLookLikeUtf8LoadBackUnchanged) {
  write_file("telvanto.dir", "plain ascii\n");
  load(nullptr);
  std::string line(kLineWidth, ' ');
  line.replace(0, 3, "\xC3\xA9!");
  ASSERT_TRUE(insert_entry(1, line.c_str()));
  ASSERT_TRUE(write_directory_file("telvanto.dir").ok);
  load(nullptr);
  EXPECT_EQ(entries(), (Lines{"plain ascii", "\xC3\xA9!"}));
}

TEST_F(DirectoryFileTest, OpensTheArgumentElseTelvantoDirElseStartsANewOne) {
  const struct {
    const char* what;
    const char* argument;
    bool default_file;  // telvanto.dir exists
    const char* path;   // the file loaded, which saves go to
    bool new_file;      // nothing was loaded: an empty directory to be saved at path
  } cases[] = {
      {"argument", "mine.dir", true, "mine.dir", false},
      {"no argument", nullptr, true, "telvanto.dir", false},
      {"argument missing", "missing.dir", true, "telvanto.dir", false},
      {"argument is a folder", "folder", true, "telvanto.dir", false},
      {"nothing to open: the named file is made", "missing.dir", false, "missing.dir", true},
      {"argument is a folder, no telvanto.dir", "folder", false, "telvanto.dir", true},
      {"no argument, no telvanto.dir", nullptr, false, "telvanto.dir", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all("telvanto.dir");
    write_file("mine.dir", "mine\n");
    fs::create_directory("folder");
    if (c.default_file) write_file("telvanto.dir", "default\n");
    headless_install();

    LoadReport report{};
    ASSERT_TRUE(load_directory(c.argument, report));
    EXPECT_EQ(report.path, c.path);
    EXPECT_EQ(directory_file_path(), c.path);
    EXPECT_EQ(report.new_file, c.new_file);
    EXPECT_EQ(entries(), c.new_file ? Lines{} : Lines{c.path == std::string("mine.dir") ? "mine" : "default"});
    EXPECT_EQ(headless_stdout(), "");
    EXPECT_FALSE(fs::exists("missing.dir")) << "nothing is made before a save";
  }
}

TEST_F(DirectoryFileTest, TelvantoDirAsAFolderCannotBeOpened) {
  fs::create_directory("telvanto.dir");
  LoadReport report{};
  EXPECT_FALSE(load_directory(nullptr, report));
  EXPECT_EQ(headless_stdout(), "Can't open file\nCheck to make sure telvanto.dir is present.\n");
}

TEST_F(DirectoryFileTest, MoreLinesThanTheListHoldsAreCutAndReported) {
  const struct {
    const char* what;
    int lines;
    std::string extra;  // a last line after the numbered ones
    bool cut;
    long lines_in_file;
  } cases[] = {
      {"exactly full", kMaxEntries, "", false, kMaxEntries},
      {"six lines too many", kMaxEntries + 5, "", true, kMaxEntries + 5},
      {"a long last line does not fit", kMaxEntries - 1, std::string(100, 'x'), true, kMaxEntries},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string file;
    for (int i = 0; i < c.lines; ++i) file += "line " + std::to_string(i) + "\n";
    if (!c.extra.empty()) file += c.extra + "\n";
    write_file("telvanto.dir", file);

    const LoadReport report = load(nullptr);
    EXPECT_EQ(report.cut, c.cut);
    EXPECT_EQ(report.lines_in_file, c.lines_in_file);
    EXPECT_EQ(report.entries_loaded, kMaxEntries);
    ASSERT_EQ(directory().entry_count, kMaxEntries);
    EXPECT_EQ(entries().front(), "line 0");
    EXPECT_EQ(entries().back(), c.extra.empty() ? "line 19998" : std::string(80, 'x'));
  }
}

TEST_F(DirectoryFileTest, AFailedSaveKeepsTheOldFileAndSaysWhy) {
  const struct {
    const char* what;
    const char* path;
    void (*prepare)();
    const char* reason;  // the start of it
  } cases[] = {
      {"folder does not exist", "gone/telvanto.dir", [] {}, "cannot create a file beside gone/telvanto.dir: "},
      {"target is a folder", "telvanto.dir", [] { fs::create_directory("telvanto.dir"); }, "telvanto.dir is a folder"},
      {"read-only mode bits", "telvanto.dir",
       [] {
         write_file("telvanto.dir", "old\n");
         ::chmod("telvanto.dir", 0444);
       },
       "telvanto.dir is read-only"},
      {"folder not writable and no file to write in place", "ro/telvanto.dir",
       [] {
         fs::create_directory("ro");
         ::chmod("ro", 0555);
       },
       "cannot create a file beside ro/telvanto.dir: "},
  };
  write_file("in.dir", "new entry\n");
  load("in.dir");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (std::string(c.what).starts_with("folder not writable") && ::geteuid() == 0) continue;  // root writes anyway
    c.prepare();
    const auto before = folder_contents();
    const std::string old = fs::is_regular_file(c.path) ? read_file(c.path) : "";

    const SaveReport report = write_directory_file(c.path);
    EXPECT_FALSE(report.ok);
    EXPECT_EQ(report.reason.rfind(c.reason, 0), 0u) << report.reason;
    EXPECT_EQ(folder_contents(), before) << "no temporary file left behind";
    if (fs::is_regular_file(c.path)) {
      EXPECT_EQ(read_file(c.path), old);
    }
    fs::permissions(".", fs::perms::owner_all);
    if (fs::exists("ro")) fs::permissions("ro", fs::perms::owner_all);
    fs::remove_all("telvanto.dir");
  }
}

// A full disk, simulated by a file size limit: the write fails halfway.
TEST_F(DirectoryFileTest, AWriteErrorRemovesTheNewFileAndKeepsTheOld) {
  write_file("telvanto.dir", "old\n");
  write_file("in.dir", std::string(300, 'x') + "\n");
  load("in.dir");
  const auto before = folder_contents();

  SaveReport report;
  {
    const FileSizeLimit limit(100);
    ASSERT_TRUE(limit.ok());
    report = write_directory_file("telvanto.dir");
  }

  EXPECT_FALSE(report.ok);
  EXPECT_EQ(report.reason, "cannot write telvanto.dir: File too large");
  EXPECT_EQ(read_file("telvanto.dir"), "old\n");
  EXPECT_EQ(folder_contents(), before);
}

// A save killed in mid-write leaves its hidden temporary file; the next save removes those
// of processes that are gone, and nothing else: not a live process's file, not a name of
// another form, not a link or a folder.
TEST_F(DirectoryFileTest, ASaveRemovesTheTemporaryFilesOfKilledSaves) {
  const pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ASSERT_GT(gone, 0);
  ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
  const pid_t alive = ::fork();
  if (alive == 0) {
    ::pause();
    ::_exit(0);
  }
  ASSERT_GT(alive, 0);
  const std::string dead = std::to_string(gone), live = std::to_string(alive);
  const Lines removed = {".telvanto.dir." + dead + ".a1B2c3"};
  const Lines kept = {
      ".telvanto.dir." + live + ".a1B2c3",       // its save is still being written
      ".telvanto.dir." + dead + ".a1B2c",        // not six characters
      ".telvanto.dir." + dead + ".a1B2c3.x",     // something after them
      ".telvanto.dir.0" + dead + ".a1B2c3",      // not how a process id is written
      ".telvanto.dir.save." + dead + ".a1B2c3",  // the rescue file's, not this one's
      ".telvanto.dir-a1B2c3",                    // no owner to ask
      ".other.dir." + dead + ".a1B2c3",
  };
  for (const std::string& name : removed) write_file(name, "part of a save\n");
  for (const std::string& name : kept) write_file(name, "part of a save\n");
  fs::create_symlink("telvanto.dir", ".telvanto.dir." + dead + ".LinkXX");
  fs::create_directory(".telvanto.dir." + dead + ".DirXXX");
  write_file("telvanto.dir", "Ann 1\n");
  load(nullptr);
  const SaveReport report = write_directory_file("telvanto.dir");
  ::kill(alive, SIGKILL);
  ::waitpid(alive, nullptr, 0);
  ASSERT_TRUE(report.ok) << report.reason;
  for (const std::string& name : removed) EXPECT_FALSE(fs::exists(name)) << name;
  for (const std::string& name : kept) EXPECT_TRUE(fs::exists(name)) << name;
  EXPECT_TRUE(fs::is_symlink(".telvanto.dir." + dead + ".LinkXX"));
  EXPECT_TRUE(fs::is_directory(".telvanto.dir." + dead + ".DirXXX"));
  EXPECT_EQ(folder_contents().size(), kept.size() + 3) << "the new file took the old one's place";
}

TEST_F(DirectoryFileTest, SavingIntoARemovedFolderFails) {
  write_file("telvanto.dir", "Ann\n");
  load(nullptr);
  fs::create_directory("sub");
  ASSERT_EQ(::chdir("sub"), 0);
  ASSERT_EQ(::rmdir((folder_ + "/sub").c_str()), 0);
  const SaveReport report = write_directory_file("telvanto.dir");
  EXPECT_FALSE(report.ok);
  EXPECT_NE(report.reason.find("No such file or directory"), std::string::npos) << report.reason;
}

// Where a new file cannot take the old one's place (other hard links would keep the old
// content; the folder takes no new file), the save writes the file where it is.
TEST_F(DirectoryFileTest, HardLinksAndAReadOnlyFolderAreSavedInPlace) {
  write_file("in.dir", "Ann 1\nBob 2\n");
  load("in.dir");
  write_file("telvanto.dir", std::string(500, 'o') + "\n");
  fs::create_hard_link("telvanto.dir", "other-link");
  ASSERT_TRUE(write_directory_file("telvanto.dir").ok);
  EXPECT_EQ(read_file("telvanto.dir"), "Ann 1\nBob 2\n");
  EXPECT_EQ(read_file("other-link"), "Ann 1\nBob 2\n") << "the link shares the saved file";
  EXPECT_EQ(fs::hard_link_count("telvanto.dir"), 2u);
  EXPECT_EQ(folder_contents(), (std::vector<std::string>{"in.dir", "other-link", "telvanto.dir"}));

  if (::geteuid() == 0) return;  // root makes files in any folder
  fs::create_directory("ro");
  write_file("ro/telvanto.dir", "old\n");
  ::chmod("ro", 0555);
  const SaveReport report = write_directory_file("ro/telvanto.dir");
  ::chmod("ro", 0755);
  EXPECT_TRUE(report.ok) << report.reason;
  EXPECT_EQ(read_file("ro/telvanto.dir"), "Ann 1\nBob 2\n");
}

// A FIFO or a device is not a directory file: loading neither blocks nor reads forever,
// and the next file in line is taken.
TEST_F(DirectoryFileTest, AFifoOrADeviceIsAFileThatCannotBeOpened) {
  ASSERT_EQ(::mkfifo("pipe.dir", 0600), 0);
  write_file("telvanto.dir", "Ann\n");
  for (const char* path : {"pipe.dir", "/dev/zero"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(load(path).path, "telvanto.dir");
    EXPECT_EQ(entries(), (Lines{"Ann"}));
  }
  fs::remove("telvanto.dir");
  ASSERT_EQ(::mkfifo("telvanto.dir", 0600), 0);
  LoadReport report{};
  EXPECT_FALSE(load_directory(nullptr, report));
  EXPECT_EQ(headless_stdout(), "Can't open file\nCheck to make sure telvanto.dir is present.\n");
}

TEST_F(DirectoryFileTest, LongLinesAreCounted) {
  write_file("telvanto.dir", letters(0, 81) + "\n" + letters(0, 80) + "\n" + letters(0, 200) + "\nx\n");
  const LoadReport report = load(nullptr);
  EXPECT_EQ(report.long_lines, 2);
  EXPECT_EQ(report.lines_in_file, 4);
  EXPECT_EQ(directory().entry_count, 2 + 1 + 3 + 1);
}

TEST_F(DirectoryFileTest, SaveKeepsPermissionsAndSymbolicLinks) {
  write_file("telvanto.dir", "Ann\n");
  ::chmod("telvanto.dir", 0640);
  load(nullptr);
  ASSERT_TRUE(write_directory_file("telvanto.dir").ok);
  EXPECT_EQ(mode_of("telvanto.dir"), 0640u);

  fs::remove("telvanto.dir");
  ::umask(027);
  ASSERT_TRUE(write_directory_file("telvanto.dir").ok);
  EXPECT_EQ(mode_of("telvanto.dir"), 0640u) << "a new file: 0666 less the umask";
  ::umask(022);

  fs::remove("telvanto.dir");
  fs::create_directory("real");
  write_file("real/book.dir", "old\n");
  ::chmod("real/book.dir", 0600);
  fs::create_symlink("real/book.dir", "telvanto.dir");
  ASSERT_TRUE(write_directory_file("telvanto.dir").ok);
  EXPECT_TRUE(fs::is_symlink("telvanto.dir"));
  EXPECT_EQ(read_file("real/book.dir"), "Ann\n");
  EXPECT_EQ(mode_of("real/book.dir"), 0600u);
  EXPECT_EQ(folder_contents(), (std::vector<std::string>{"real", "telvanto.dir"}));
}

// A saved file never has the set-user-id, set-group-id or sticky bits, whether it is
// replaced by a new file or written in place (another hard link keeps it where it is).
TEST_F(DirectoryFileTest, ASaveNeverKeepsSetIdOrStickyBits) {
  const struct {
    const char* what;
    mode_t before, after;
    bool hard_link;
  } cases[] = {
      {"set-user-id, replaced", 04755, 0755, false},
      {"set-group-id and sticky, replaced", 03664, 0664, false},
      {"set-user-id and set-group-id, written in place", 06750, 0750, true},
  };
  write_file("in.dir", "Ann 1\n");
  load("in.dir");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    write_file("telvanto.dir", "old\n");
    ASSERT_EQ(::chmod("telvanto.dir", c.before), 0);
    if (c.hard_link) fs::create_hard_link("telvanto.dir", "other-link");
    const SaveReport report = write_directory_file("telvanto.dir");
    ASSERT_TRUE(report.ok) << report.reason;
    EXPECT_EQ(read_file("telvanto.dir"), "Ann 1\n");
    EXPECT_EQ(mode_of("telvanto.dir"), c.after);
    fs::remove("telvanto.dir");
    fs::remove("other-link");
  }
}

}  // namespace
