// Import into telvanto.dir and export out of it, in a fresh folder each: the file's own
// line ends and encoding kept, duplicates left out, the list limit, failures that change
// nothing, and the round trip from an export back into an empty folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <unordered_map>

#include "contacts/contact_entry.h"
#include "contacts/contacts.h"
#include "contacts/contacts_export.h"
#include "contacts/contacts_import.h"
#include "contacts/home_region.h"
#include "contacts/identity_set.h"
#include "contacts/phone_library.h"
#include "directory/directory.h"
#include "directory/directory_file.h"

namespace {

namespace fs = std::filesystem;

void write_file(const std::string& name, const std::string& bytes) { std::ofstream(name, std::ios::binary) << bytes; }

std::string read_file(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// An imported entry's line; `name` in UTF-8, whose every character takes one column.
std::string line(std::string name, std::string_view number) {
  const auto continuation_bytes = std::count_if(name.begin(), name.end(), [](char ch) { return (ch & 0xC0) == 0x80; });
  name.resize(kNameColumns + static_cast<std::size_t>(continuation_bytes), ' ');
  return name + std::string(number);
}

constexpr const char* kTwoCards =
    "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Doe;Jane;;;\r\nTEL;TYPE=CELL:(555) 010-4477\r\nTEL;TYPE=HOME:555 010 4400\r\n"
    "END:VCARD\r\nBEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann Lee\r\nEMAIL:ann@example.org\r\nEND:VCARD\r\n";

class ContactsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    directory_clear();
    char cwd[PATH_MAX];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    previous_ = cwd;
    char pattern[] = "/tmp/telvanto-contacts-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    folder_ = pattern;
    ASSERT_EQ(::chdir(folder_.c_str()), 0);
  }
  void TearDown() override {
    EXPECT_EQ(::chdir(previous_.c_str()), 0);
    fs::remove_all(folder_);
    directory_clear();
  }

  // The exit code; what it said on standard error goes to said_.
  int import(const char* file) {
    testing::internal::CaptureStderr();
    const int code = import_contacts(file);
    said_ = testing::internal::GetCapturedStderr();
    return code;
  }

  std::string previous_, folder_, said_;
};

TEST_F(ContactsFileTest, ImportCreatesTelvantoDirInUtf8WithLfLineEnds) {
  write_file("phone.vcf", std::string(kTwoCards) + "BEGIN:VCARD\r\nFN:J\xC3\xBCrgen\r\nTEL:555 0177\r\nEND:VCARD\r\n" +
                              "BEGIN:VCARD\r\nFN:\xC5\x81ukasz\r\nTEL:555 0178\r\nEND:VCARD\r\n");
  EXPECT_EQ(import("phone.vcf"), 0);
  EXPECT_EQ(said_, "telvanto: added 4 entries to telvanto.dir; skipped 1 contact without a phone number\n");
  // The L-stroke, which CP437 lacks, is kept.
  EXPECT_EQ(read_file("telvanto.dir"),
            line("Doe, Jane (mobile)", "(555) 010-4477") + "\n" + line("Doe, Jane (home)", "555 010 4400") + "\n" +
                line("J\xC3\xBCrgen", "555 0177") + "\n" + line("\xC5\x81ukasz", "555 0178") + "\n");
}

TEST_F(ContactsFileTest, ImportAppendsInTheFilesOwnLineEndsAndLeavesDuplicatesOut) {
  // CP437 bytes (0x81 is u-umlaut) and CR LF: the file is written back the same way.
  const std::string old = "M\x81ller, Hans   555-0101\r\nDOE,  JANE      555 010 4477\r\n";
  write_file("telvanto.dir", old);
  write_file("phone.vcf", kTwoCards);
  EXPECT_EQ(import("phone.vcf"), 0);
  EXPECT_EQ(read_file("telvanto.dir"), old + line("Doe, Jane (home)", "555 010 4400") + "\r\n");
  // "DOE,  JANE" holds the mobile number in another form: the same name (case, blanks and
  // the kind aside), so it is not added twice.
  EXPECT_EQ(said_,
            "telvanto: added 1 entry to telvanto.dir; skipped 1 contact without a phone number, "
            "1 number already in the directory\n");
  // A CP437 file cannot hold an L-stroke: it gets the placeholder the screen shows.
  write_file("more.vcf", "BEGIN:VCARD\r\nFN:\xC5\x81ukasz\r\nTEL:555 0178\r\nEND:VCARD\r\n");
  EXPECT_EQ(import("more.vcf"), 0);
  EXPECT_TRUE(read_file("telvanto.dir").ends_with("\r\n" + line("\xFEukasz", "555 0178") + "\r\n"));

  EXPECT_EQ(import("phone.vcf"), 0);
  EXPECT_EQ(said_,
            "telvanto: added 0 entries to telvanto.dir; skipped 1 contact without a phone number, "
            "2 numbers already in the directory\n");
}

// A number that the directory holds in another form: under the same name it is not added
// again; under another one it is, and the summary names both.
TEST_F(ContactsFileTest, NumbersAlreadyThereInAnotherForm) {
  phone_library_use_file(TELVANTO_PHONE_LIBRARY);
  struct Case {
    const char* region;
    std::string directory, csv;
    int added;
    std::string said_after;  // the lines after the summary
  };
  const Case cases[] = {
      {"DE", "Kraus, Karl   +49 30 1234567\n", "Name,Phone\n\"Kraus, Karl\",030/1234567\n", 0, ""},
      {"DE", "Kraus, Karl   +49 30 1234567\n", "Name,Phone\nJuergen Mueller,030 1234567\n", 1,
       "telvanto: Juergen Mueller: 030 1234567 is in the directory as Kraus, Karl\n"},
      {"DE", "Kraus, Karl   +49 30 1234567\n", "Name,Phone\nJuergen Mueller,0049 30 1234567\n", 1,
       "telvanto: Juergen Mueller: 0049 30 1234567 is in the directory as Kraus, Karl\n"},
      {"DE", "", "Name,Phone\nAnna,0171 2222222\nBert,+49 171 2222222\n", 2,
       "telvanto: Bert: +49 171 2222222 is in the directory as Anna\n"},
      {"US", "Doe, Jane   (617) 555-0100\n", "Name,Mobile Phone\n\"Doe, Jane\",+1 617 555 0100\n", 0, ""},
      {"US", "Doe, Jane   (617) 555-0100\n", "Name,Phone\nJohn Roe,(617) 555-0101\n", 1, ""},
      // Without a region, by the digits.
      {"", "Kraus, Karl   030 1234567\n", "Name,Phone\nJuergen Mueller,030-1234567\n", 1,
       "telvanto: Juergen Mueller: 030-1234567 is in the directory as Kraus, Karl\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.csv + " from " + c.region);
    ::setenv(kRegionVariable, c.region, 1);
    home_region_forget();
    fs::remove("telvanto.dir");
    if (!c.directory.empty()) write_file("telvanto.dir", c.directory);
    write_file("more.csv", c.csv);
    EXPECT_EQ(import("more.csv"), 0);
    const std::size_t first_line_end = said_.find('\n');
    const std::string added = std::to_string(c.added) + (c.added == 1 ? " entry" : " entries");
    EXPECT_TRUE(said_.starts_with("telvanto: added " + added)) << said_;
    EXPECT_EQ(said_.substr(first_line_end + 1), c.said_after);
  }
  ::unsetenv(kRegionVariable);
  home_region_forget();
}

// Two entries whose identities share the hash the import keeps of them are still told
// apart: only the one really there already is left out.
TEST_F(ContactsFileTest, EntriesWhoseIdentitiesShareAHashAreStillToldApart) {
  std::unordered_map<std::uint32_t, std::string> names_by_hash;
  std::string first, second;
  for (int k = 1; second.empty(); ++k) {
    std::string name;
    for (int n = k; n > 0; n /= 26) name += static_cast<char>('a' + n % 26);
    const auto [seen, added] = names_by_hash.emplace(identity_hash(entry_identity(name + " 555 0101")), name);
    if (!added) std::tie(first, second) = std::tie(seen->second, name);
  }
  write_file("telvanto.dir", first + " 555 0101\n");
  write_file("more.csv", "Name,Phone\n" + second + ",555 0101\n" + first + ",555 0101\n");
  EXPECT_EQ(import("more.csv"), 0);
  EXPECT_EQ(said_,
            "telvanto: added 1 entry to telvanto.dir; skipped 1 number already in the directory\n"
            "telvanto: " +
                second + ": 555 0101 is in the directory as " + first + "\n");
  EXPECT_EQ(read_file("telvanto.dir"), first + " 555 0101\n" + line(second, "555 0101") + "\n");
}

// Runs `run` with standard input reading `text` from a pipe; returns what it returned.
template <typename Run>
int with_standard_input(const std::string& text, Run run) {
  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) return -1;
  if (::write(pipe_ends[1], text.data(), text.size()) != static_cast<ssize_t>(text.size())) return -1;
  ::close(pipe_ends[1]);
  const int saved_stdin = ::dup(STDIN_FILENO);
  ::dup2(pipe_ends[0], STDIN_FILENO);
  ::close(pipe_ends[0]);
  const int code = run();
  ::dup2(saved_stdin, STDIN_FILENO);
  ::close(saved_stdin);
  return code;
}

TEST_F(ContactsFileTest, DashReadsStandardInput) {
  const int code = with_standard_input("Name,Mobile Phone\r\nAnn Lee,555 0101\r\n", [&] { return import("-"); });
  EXPECT_EQ(code, 0) << said_;
  EXPECT_EQ(read_file("telvanto.dir"), line("Ann Lee (mobile)", "555 0101") + "\n");
}

// "--export FORMAT -" exports the directory that standard input holds, as it would the same
// bytes in a file; telvanto.dir is not looked at.
TEST_F(ContactsFileTest, ExportReadsTheDirectoryFromStandardInput) {
  const std::string entries = "Abernathy, Clara   (212) 555-0134   work\r\n\r\nM\xC3\xBCller 555 0101\r\n\x1a";
  write_file("other.dir", entries);
  write_file("telvanto.dir", "Zimmer, Ruth 555-0190\n");
  for (const char* format : {"vcard", "csv"}) {
    SCOPED_TRACE(format);
    testing::internal::CaptureStdout();
    EXPECT_EQ(export_directory(format, "other.dir"), 0);
    const std::string from_file = testing::internal::GetCapturedStdout();
    testing::internal::CaptureStdout();
    EXPECT_EQ(with_standard_input(entries, [&] { return export_directory(format, "-"); }), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), from_file);
    EXPECT_NE(from_file.find("2125550134"), std::string::npos);
    EXPECT_EQ(from_file.find("5550190"), std::string::npos);
  }
}

TEST_F(ContactsFileTest, FailuresChangeNothingAndSayWhy) {
  write_file("telvanto.dir", "Ann 555-0101\n");
  write_file("broken.vcf", "BEGIN:VCARD\nFN:A\nTEL:1\n");
  write_file("notes.txt", "shopping list\nmilk\n");
  ASSERT_EQ(::mkdir("folder.vcf", 0755), 0);
  const struct {
    const char* file;
    std::string said;
  } cases[] = {
      {"broken.vcf", "telvanto: cannot import broken.vcf: line 1: the card that begins here has no END:VCARD\n"},
      {"notes.txt",
       "telvanto: cannot import notes.txt: neither a vCard file nor CSV whose header line names a phone column\n"},
      {"missing.vcf", "telvanto: cannot read missing.vcf: No such file or directory\n"},
      {"folder.vcf", "telvanto: cannot read folder.vcf is a folder\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(import(c.file), 1) << c.file;
    EXPECT_EQ(said_, c.said);
    EXPECT_EQ(read_file("telvanto.dir"), "Ann 555-0101\n");
  }
  // A telvanto.dir that cannot be read is never replaced by the import.
  fs::remove("telvanto.dir");
  ASSERT_EQ(::mkdir("telvanto.dir", 0755), 0);
  write_file("phone.vcf", kTwoCards);
  EXPECT_EQ(import("phone.vcf"), 1);
  EXPECT_EQ(said_, "telvanto: cannot read telvanto.dir: nothing was imported\n");
  EXPECT_TRUE(fs::is_directory("telvanto.dir"));
}

TEST_F(ContactsFileTest, NothingIsAddedPastTheLastEntryNorSplitByTheSave) {
  std::string old;
  for (int k = 0; k < kMaxEntries - 1; ++k)
    old += "Person " + std::string(1, static_cast<char>('A' + k % 26)) + " " + std::to_string(k) + "\n";
  write_file("telvanto.dir", old);
  write_file("phone.vcf", kTwoCards);
  EXPECT_EQ(import("phone.vcf"), 3);
  EXPECT_EQ(said_,
            "telvanto: added 1 entry to telvanto.dir; skipped 1 contact without a phone number, "
            "1 number that did not fit (the directory holds 19999 entries)\n");
  EXPECT_EQ(read_file("telvanto.dir"), old + line("Doe, Jane (mobile)", "(555) 010-4477") + "\n");

  // A line longer than an entry would be split by the save: nothing is done either.
  write_file("telvanto.dir", "Ann 555-0101\n" + std::string(81, 'x') + "\n");
  EXPECT_EQ(import("phone.vcf"), 1);
  EXPECT_EQ(said_,
            "telvanto: telvanto.dir has 1 line longer than 80 characters; saving would split each into "
            "several entries, so nothing was imported (telvanto shows them: save the directory there first)\n");
  EXPECT_EQ(read_file("telvanto.dir"), "Ann 555-0101\n" + std::string(81, 'x') + "\n");

  // A file already longer than the list: saving would drop its last lines, so nothing is done.
  write_file("telvanto.dir", old + "x 1\ny 2\nz 3\n");
  EXPECT_EQ(import("phone.vcf"), 1);
  EXPECT_EQ(read_file("telvanto.dir"), old + "x 1\ny 2\nz 3\n");
}

// vCard 3.0 by default: FN without the comma of "Surname, Given", N in its parts, the kind
// as the TEL's type (none: the default, voice), text escaped, no control character; 4.0 with
// tel: URIs. The UID is the same at every export and tells two entries of one name apart.
TEST_F(ContactsFileTest, ExportWritesVCardsAndCsv) {
  write_file("telvanto.dir",
             "Abernathy, Clara   (212) 555-0134   work\n\nM\x81ller; \"Hans\"\\   555 0101\n"
             "Kraus, Karl (mobile)   555 0177\n");
  LoadReport report;
  ASSERT_EQ(open_directory_file("telvanto.dir", report), DirectoryOpen::loaded);
  const std::string v3 = directory_as_vcards();
  const std::string uids[] = {"urn:uuid:54423667-56e6-8bf8-a34a-32de22912d8d",
                              "urn:uuid:057f5261-bf77-811b-88af-e7b46764baae"};
  EXPECT_EQ(v3.substr(0, v3.find("BEGIN:VCARD", 1)),
            "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:" + uids[0] +
                "\r\nFN:Clara Abernathy\r\nN:Abernathy;Clara;;;\r\n"
                "TEL:2125550134\r\nNOTE:Abernathy\\, Clara   (212) 555-0134   work\r\nEND:VCARD\r\n");
  EXPECT_NE(v3.find("UID:" + uids[1] +
                    "\r\nFN:M\xC3\xBCller\\; \"Hans\"\\\\\r\nN:M\xC3\xBCller\\; \"Hans\"\\\\;;;;\r\n"
                    "TEL:5550101\r\nNOTE:M\xC3\xBCller\\; \"Hans\"\\\\   555 0101\r\n"),
            std::string::npos)
      << v3;
  EXPECT_NE(v3.find("FN:Karl Kraus (mobile)\r\nN:Kraus;Karl;;;\r\nTEL;TYPE=CELL:5550177\r\n"), std::string::npos) << v3;
  const std::string v4 = directory_as_vcards(VCardVersion::v4);
  EXPECT_NE(v4.find("BEGIN:VCARD\r\nVERSION:4.0\r\nUID:" + uids[0] + "\r\n"), std::string::npos) << v4;
  EXPECT_NE(v4.find("TEL;VALUE=uri;TYPE=voice:tel:2125550134\r\n"), std::string::npos) << v4;
  EXPECT_NE(v4.find("TEL;VALUE=uri;TYPE=cell:tel:5550177\r\n"), std::string::npos) << v4;
  EXPECT_EQ(directory_as_csv(),
            "Name,Phone,Note\r\n\"Abernathy, Clara\",2125550134,\"Abernathy, Clara   (212) 555-0134   work\"\r\n"
            "\"M\xC3\xBCller; \"\"Hans\"\"\\\",5550101,\"M\xC3\xBCller; \"\"Hans\"\"\\   555 0101\"\r\n"
            "\"Kraus, Karl (mobile)\",5550177,\"Kraus, Karl (mobile)   555 0177\"\r\n");

  // Edited elsewhere in the list, the entry keeps its UID; a second entry of its name gets its own.
  write_file("telvanto.dir", "Zeta 555 0100\nAbernathy, Clara   (212) 555-0199\nAbernathy, Clara   (212) 555-0100\n");
  ASSERT_EQ(open_directory_file("telvanto.dir", report), DirectoryOpen::loaded);
  const std::string again = directory_as_vcards();
  EXPECT_NE(again.find("UID:" + uids[0] + "\r\nFN:Clara Abernathy\r\nN:Abernathy;Clara;;;\r\nTEL:2125550199"),
            std::string::npos)
      << again;
  EXPECT_EQ(again.find("UID:" + uids[0]), again.rfind("UID:" + uids[0])) << "two entries, two UIDs: " << again;
}

TEST_F(ContactsFileTest, ExportKeepsCharactersCp437Lacks) {
  write_file("telvanto.dir",
             "\xC5\x81ukasz Wr\xC3\xB3"
             "bel   555 0101\n");
  LoadReport report;
  ASSERT_EQ(open_directory_file("telvanto.dir", report), DirectoryOpen::loaded);
  EXPECT_EQ(directory_as_csv(),
            "Name,Phone,Note\r\n\xC5\x81ukasz Wr\xC3\xB3"
            "bel,5550101,\xC5\x81ukasz Wr\xC3\xB3"
            "bel   555 0101\r\n");
}

// abook cuts a note where a line was folded, so no line is folded: an 80-column entry of
// three-octet characters goes out on one NOTE line and reads back whole.
TEST_F(ContactsFileTest, LongVCardLinesAreNotFolded) {
  std::string line = "\xE2\x82\xAC" + std::string(30, 'e') + std::string(20, ' ') + std::string(8, '5');
  for (int i = 0; i < 21; ++i) line += "\xE2\x82\xAC";
  write_file("telvanto.dir", line + "\n");
  LoadReport report;
  ASSERT_EQ(open_directory_file("telvanto.dir", report), DirectoryOpen::loaded);
  const std::string cards = directory_as_vcards();
  EXPECT_EQ(cards.find("\r\n "), std::string::npos) << cards;
  EXPECT_NE(cards.find("\r\nNOTE:" + line + "\r\n"), std::string::npos) << cards;
  const ContactsRead read = read_contacts(cards);
  ASSERT_TRUE(read.ok) << read.error;
  ASSERT_EQ(read.contacts.size(), 1u);
  EXPECT_EQ(read.contacts[0].note, line);
}

TEST_F(ContactsFileTest, ExportThenImportIntoAnEmptyFolderGivesTheSameNamesAndNumbers) {
  const std::string entries =
      "Abernathy, Clara          (212) 555-0134   work\n"
      "Ashford Veterinary Clinic (503) 555-0188   after hours 555-0189\n"
      "Barnes, Oliver & Ruth     (773) 555-0150\n"
      "555-0123 Pizza Roma\n"
      "Lee; \"Ann\", the \\ one  555 0199\n"
      "M\xC3\xBCller, J\xC3\xBCrgen          +49 30 555 0100\n";
  for (const char* format : {"vcard", "csv"}) {
    SCOPED_TRACE(format);
    write_file("telvanto.dir", entries);
    testing::internal::CaptureStdout();
    EXPECT_EQ(export_directory(format, nullptr), 0);
    write_file("export", testing::internal::GetCapturedStdout());
    LoadReport report;
    ASSERT_EQ(open_directory_file("telvanto.dir", report), DirectoryOpen::loaded);
    std::vector<std::string> before;
    for (const auto& entry : directory().entries) before.push_back(entry_identity({entry->text.data(), kLineWidth}));

    fs::create_directory("empty");
    ASSERT_EQ(::chdir("empty"), 0);
    EXPECT_EQ(import("../export"), 0) << said_;
    ASSERT_EQ(open_directory_file("telvanto.dir", report), DirectoryOpen::loaded);
    std::vector<std::string> after;
    for (const auto& entry : directory().entries) after.push_back(entry_identity({entry->text.data(), kLineWidth}));
    EXPECT_EQ(after, before);
    ASSERT_EQ(::chdir(".."), 0);
    fs::remove_all("empty");
  }
}

}  // namespace
