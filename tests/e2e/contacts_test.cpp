// telvanto --import and --export on the real program: the terminal left as it was, the
// summary on standard error, the imported entries on the directory screen, and a
// directory exported and imported into an empty folder with the same names and numbers.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "tests/e2e/fixtures.h"
#include "tests/e2e/telvanto_screen.h"
#include "tests/e2e/terminal_session.h"

namespace {

std::string at_column_40(std::string name, std::string_view number) {
  name.resize(39, ' ');
  return name + std::string(number);
}

// Where an import goes in a folder without telvanto.dir: the user's own directory (HOME is
// the folder the program runs in).
std::filesystem::path user_directory(const ScratchFolder& folder) {
  return folder / ".local/share/telvanto/telvanto.dir";
}

// Runs the program with these arguments to its end; returns what reached the terminal.
std::string run_to_end(const ScratchFolder& folder, std::vector<std::string> args, int code,
                       std::optional<std::filesystem::path> output = std::nullopt) {
  PtyOptions options = telvanto_options(folder, std::move(args));
  options.stdout_file = std::move(output);
  TerminalSession s(std::move(options));
  EXPECT_TRUE(exited_with(s, code));
  EXPECT_EQ(s.raw_output().find('\x1b'), std::string::npos) << "no control sequence reaches the terminal";
  EXPECT_FALSE(s.alt_screen());
  EXPECT_TRUE(same_line_discipline(s.initial_termios(), s.current_termios()));
  return s.raw_output();
}

TEST(Contacts, ImportedEntriesShowOnTheDirectoryScreen) {
  ScratchFolder folder;
  const TestConfig theme = distinct_theme();
  write_config(folder / "tvconfig.dat", theme);
  write_file(folder / "telvanto.dir", directory_text({"Zimmer, Ruth   555-0190"}));
  write_file(folder / "phone.vcf",
             "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:M=C3=BCller;Hans\r\n"
             "TEL;CELL:+49 170 555 0101\r\nTEL;HOME:030 555 0102\r\nEND:VCARD\r\n"
             "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Ann Lee\r\nEMAIL:ann@example.org\r\nEND:VCARD\r\n");
  const std::string said = run_to_end(folder, {"--import", "phone.vcf"}, 0);
  EXPECT_EQ(said, "telvanto: added 2 entries to telvanto.dir; skipped 1 contact without a phone number\r\n");

  TerminalSession s(telvanto_options(folder));
  ASSERT_TRUE(wait_ready(s)) << s.screen_dump();
  // Expected cells as Unicode code points below 0x100: 0xFC is u-umlaut.
  const std::vector<std::string> shown = {"Zimmer, Ruth   555-0190",
                                          at_column_40("M\xFCller, Hans (mobile)", "+49 170 555 0101"),
                                          at_column_40("M\xFCller, Hans (home)", "030 555 0102")};
  EXPECT_TRUE(wait_for_list_view(s, shown, 0, 0, list_colours(theme), highlight_colours(theme))) << s.screen_dump();
  EXPECT_TRUE(quit_through_exit_menu(s));
}

// Every entry comes back as it was: name, number as written, the text after it. From the
// US the export's numbers are in international form (tel: URIs in vCard 4.0). With no telvanto.dir in the
// folder, the import makes the user's own directory (HOME is the folder here).
TEST(Contacts, ExportThenImportIntoAnEmptyFolderGivesBackEveryEntry) {
  const std::vector<std::string> entries = {"Abernathy, Clara          (212) 555-0134   work",
                                            "Ashford Veterinary Clinic (503) 555-0188   after hours (503) 555-0189",
                                            "Corrigan Plumbing         (412) 555-0139   24 h",
                                            "Kraus, Karl               +49 (0)30 1234567 ext. 12",
                                            "12 Elm St Bakery          555-0142"};
  for (const char* format : {"vcard", "vcard4", "csv"}) {
    for (const char* region : {"US", ""}) {
      SCOPED_TRACE(std::string(format) + " from " + (*region != '\0' ? region : "the C locale"));
      ScratchFolder from;
      ScratchFolder to;
      write_file(from / "telvanto.dir", directory_text(entries));
      PtyOptions options = telvanto_options(from, {"--export", format});
      options.stdout_file = to / "contacts";
      options.env.emplace_back("TELVANTO_REGION", region);
      TerminalSession exporting(std::move(options));
      ASSERT_TRUE(exited_with(exporting, 0));
      const std::string exported = read_file(to / "contacts");
      if (*region != '\0') {
        const bool uri = std::string(format) == "vcard4";
        EXPECT_NE(exported.find(uri ? "tel:+1-212-555-0134" : "+1 212-555-0134"), std::string::npos) << exported;
        EXPECT_NE(exported.find(uri ? "tel:+49-30-1234567;ext=12" : "+49 30 1234567 ext. 12"), std::string::npos)
            << exported;
      }
      PtyOptions importing_options = telvanto_options(to, {"--import", "contacts"});
      importing_options.env.emplace_back("TELVANTO_REGION", region);
      TerminalSession importing(std::move(importing_options));
      ASSERT_TRUE(exited_with(importing, 0));
      EXPECT_EQ(read_file(user_directory(to)), directory_text(entries));
      EXPECT_FALSE(std::filesystem::exists(to / "telvanto.dir"));
    }
  }
}

// A German mail program's export: semicolons, in Windows-1252 or UTF-8; the kinds in German,
// the note after each number. The new directory file is UTF-8 (the a-umlaut two bytes).
// The kinds in the user's language, English where the locale has none.
TEST(Contacts, ImportOfAGermanMailProgramsExport) {
  const std::string header =
      "\"Vorname\";\"Nachname\";\"Telefon gesch\xE4"
      "ftlich\";\"Mobiltelefon\";\"Notizen\"\r\n";
  const std::string record = "\"Karl\";\"Kraus\";\"+49 30 1234567\";\"0171 2345678\";\"ab 18 Uhr\"\r\n";
  const std::string cp1252 = header + record;
  std::string utf8 = "\xEF\xBB\xBF" + cp1252;
  utf8.replace(utf8.find('\xE4'), 1, "\xC3\xA4");
  struct Case {
    std::string locale, work, mobile;
  };
  const Case cases[] = {{"de_DE.UTF-8",
                         "Gesch\xC3\xA4"
                         "ftlich",
                         "Mobil"},
                        {"C.UTF-8", "work", "mobile"}};
  for (const Case& c : cases) {
    for (const std::string& text : {cp1252, utf8}) {
      SCOPED_TRACE(c.locale);
      ScratchFolder folder;
      write_file(folder / "kontakte.csv", text);
      PtyOptions options = telvanto_options(folder, {"--import", "kontakte.csv"});
      options.env.emplace_back("TELVANTO_REGION", "DE");
      options.env.emplace_back("LC_ALL", c.locale);
      TerminalSession s(std::move(options));
      ASSERT_TRUE(exited_with(s, 0));
      // Column 40 counts characters, not the bytes of UTF-8.
      const std::string work = "Kraus, Karl (" + c.work + ")";
      const auto characters = std::count_if(work.begin(), work.end(), [](char b) { return (b & 0xC0) != 0x80; });
      EXPECT_EQ(read_file(user_directory(folder)),
                directory_text(
                    {work + std::string(39 - static_cast<std::size_t>(characters), ' ') + "+49 30 1234567 ab 18 Uhr",
                     at_column_40("Kraus, Karl (" + c.mobile + ")", "0171 2345678 ab 18 Uhr")}));
    }
  }
}

// A vCard's kinds and a label of the user's own, imported under a German locale.
TEST(Contacts, ImportWritesKindsInTheUsersLanguageAndOwnLabelsAsWritten) {
  const std::string card =
      "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Kraus;Karl;;;\r\nTEL;TYPE=CELL:0171 2345678\r\n"
      "TEL;TYPE=HOME,FAX:030 1234568\r\nitem1.TEL:01 23 45 67 89\r\nitem1.X-ABLabel:B\xC3\xBCro Paris\r\n"
      "item2.TEL:030 1234569\r\nitem2.X-ABLabel:_$!<Mobile>!$_\r\nEND:VCARD\r\n";
  struct Case {
    std::string locale;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"de_DE.UTF-8",
       {"Kraus, Karl (Mobil)", "Kraus, Karl (Fax privat)", "Kraus, Karl (B\xC3\xBCro Paris)", "Kraus, Karl (Mobil)"}},
      {"C.UTF-8",
       {"Kraus, Karl (mobile)", "Kraus, Karl (home fax)", "Kraus, Karl (B\xC3\xBCro Paris)", "Kraus, Karl (mobile)"}},
  };
  const std::vector<std::string> numbers = {"0171 2345678", "030 1234568", "01 23 45 67 89", "030 1234569"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    ScratchFolder folder;
    write_file(folder / "kraus.vcf", card);
    PtyOptions options = telvanto_options(folder, {"--import", "kraus.vcf"});
    options.env.emplace_back("LC_ALL", c.locale);
    TerminalSession s(std::move(options));
    ASSERT_TRUE(exited_with(s, 0));
    const std::string directory = read_file(user_directory(folder));
    for (std::size_t k = 0; k < numbers.size(); ++k) {
      const std::size_t line = directory.find(numbers[k]);
      ASSERT_NE(line, std::string::npos) << directory;
      const std::size_t start = directory.rfind('\n', line) == std::string::npos ? 0 : directory.rfind('\n', line) + 1;
      EXPECT_TRUE(directory.substr(start).starts_with(c.names[k] + " ")) << directory;
    }
  }
}

TEST(Contacts, ImportOfAVanityNumberDialsItsDigits) {
  ScratchFolder folder;
  write_file(folder / "flowers.vcf",
             "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Flowers Direct\r\nTEL;TYPE=WORK:1-800-FLOWERS\r\nEND:VCARD\r\n");
  run_to_end(folder, {"--import", "flowers.vcf"}, 0);
  EXPECT_EQ(read_file(user_directory(folder)),
            directory_text({at_column_40("Flowers Direct (work)", "1-800-356-9377 FLOWERS")}));
}

// A file name or a contact's name that would drive the terminal (OSC 52 sets the clipboard,
// BEL rings, C1 CSI starts a sequence, U+202E turns the line around) is printed escaped,
// and exported escaped.
TEST(Contacts, HostileNamesAreEscapedInMessagesAndExports) {
  const std::string hostile =
      "\x1b]52;c;aGk=\x07 \xC2\x9B"
      "2J \xE2\x80\xAE"
      "fdp.vcf";
  const std::string escaped = "\\x1B]52;c;aGk=\\x07 \\u009B2J \\u202Efdp.vcf";
  const auto raw_free = [](const std::string& out) {
    for (const char* raw : {"\x1b", "\x07", "\xC2\x9B", "\xE2\x80\xAE"})
      if (out.find(raw) != std::string::npos) return false;
    return true;
  };
  ScratchFolder folder;
  write_file(folder / hostile, "not a contacts file\n");
  const std::string imported = run_to_end(folder, {"--import", hostile}, 1);
  EXPECT_TRUE(raw_free(imported)) << imported;
  EXPECT_TRUE(imported.starts_with("telvanto: cannot import " + escaped + ": ")) << imported;
  const std::string exported = run_to_end(folder, {"--export", "vcard", hostile + ".dir"}, 1);
  EXPECT_TRUE(raw_free(exported)) << exported;
  EXPECT_EQ(exported, "telvanto: cannot read " + escaped + ".dir: no such file\r\n");
  const std::string usage = run_to_end(folder, {"--export=" + hostile}, 2);
  EXPECT_TRUE(raw_free(usage)) << usage;

  write_file(folder / "telvanto.dir",
             "\xE2\x80\xAE"
             "Doe, Jane\x1b[H 555-0104\n");
  for (const char* format : {"vcard", "csv"}) {
    SCOPED_TRACE(format);
    run_to_end(folder, {"--export", format}, 0, folder / "out");
    const std::string out = read_file(folder / "out");
    const std::string name =
        std::string(format) == "vcard" ? "FN:\\\\u202EDoe\\, Jane\\\\x1B[H\r\n" : "\"\\u202EDoe, Jane\\x1B[H\",";
    EXPECT_NE(out.find(name), std::string::npos) << out;
  }
}

// A 64 MB CSV with one quoted name and a 40 MB vCard line folded ten million times import
// within a 400 MB address space, the CSV within 100 MB (it is read where it lies, not
// copied); with less room than the file takes the import ends with exit 1 and a reason,
// telvanto.dir as it was.
// Not built with AddressSanitizer, which reserves more address space than any limit here leaves.
#if !defined(__SANITIZE_ADDRESS__)
TEST(Contacts, HugeFieldsImportInLittleMemoryOrFailWithAReason) {
  ScratchFolder folder;
  write_file(folder / "one_name.csv", "Name,Phone\n\"" + std::string((64 << 20) - 100, 'x') + "\",555-0101\n");
  std::string folded = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:A";
  folded.reserve(40 << 20);
  for (int i = 0; i < 10000000; ++i) folded += "\r\n a";
  write_file(folder / "folded.vcf", folded + "\r\nTEL:555-0102\r\nEND:VCARD\r\n");
  folded = {};
  const std::string original = directory_text({"Zimmer, Ruth   555-0190"});
  struct Case {
    const char* file;
    long address_space;
    int code;
    std::string said;
  };
  const Case cases[] = {
      {"one_name.csv", 400000000, 0, "telvanto: added 1 entry to telvanto.dir\r\n"},
      {"folded.vcf", 400000000, 0, "telvanto: added 1 entry to telvanto.dir\r\n"},
      {"one_name.csv", 100000000, 0, "telvanto: added 1 entry to telvanto.dir\r\n"},
      {"one_name.csv", 50000000, 1, "telvanto: not enough memory to import one_name.csv: nothing was imported\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " in " + std::to_string(c.address_space) + " bytes");
    write_file(folder / "telvanto.dir", original);
    PtyOptions options = telvanto_options(folder, {"--import", c.file});
    options.argv.insert(options.argv.begin(), {"/usr/bin/prlimit", "--as=" + std::to_string(c.address_space)});
    TerminalSession s(std::move(options));
    EXPECT_TRUE(exited_with(s, c.code)) << s.raw_output();
    EXPECT_EQ(s.raw_output(), c.said);
    const std::string now = read_file(folder / "telvanto.dir");
    if (c.code != 0) {
      EXPECT_EQ(now, original);
    } else {
      EXPECT_TRUE(now.starts_with(original)) << now.substr(0, 200);
      EXPECT_LE(now.size(), original.size() + 81) << "the new entry is one line";
    }
  }
}
#endif

TEST(Contacts, UnknownFormatAndUnreadableFileEndWithAMessage) {
  ScratchFolder folder;
  write_file(folder / "telvanto.dir", directory_text({"Ann 555-0101"}));
  EXPECT_EQ(run_to_end(folder, {"--export", "ldif"}, 2),
            "telvanto: unknown export format 'ldif': use vcard (vcard4 for vCard 4.0) or csv\r\n");
  EXPECT_EQ(run_to_end(folder, {"--import", "nothing.vcf"}, 1),
            "telvanto: cannot read nothing.vcf: No such file or directory\r\n");
  EXPECT_EQ(run_to_end(folder, {"--import"}, 2),
            "telvanto: option '--import' needs a value\r\nTry 'telvanto --help' for more information.\r\n");
  EXPECT_EQ(read_file(folder / "telvanto.dir"), directory_text({"Ann 555-0101"}));
}

// What a program (khard, abook) writes to standard output, run with HOME in the folder.
std::string output_of(const ScratchFolder& home, std::vector<std::string> argv) {
  int out[2];
  if (::pipe(out) != 0) return {};
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(out[1], 1);
    ::close(out[0]);
    ::close(out[1]);
    ::setenv("HOME", home.path().c_str(), 1);
    std::vector<char*> args;
    for (std::string& arg : argv) args.push_back(arg.data());
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  ::close(out[1]);
  std::string text;
  std::array<char, 4096> bytes{};
  for (ssize_t n; (n = ::read(out[0], bytes.data(), bytes.size())) > 0;)
    text.append(bytes.data(), static_cast<std::size_t>(n));
  ::close(out[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << argv[0] << " failed: " << text;
  return text;
}

// The export as khard and abook, two address books of the terminal, read it: every card with
// its UID, the name without the comma of "Surname, Given", the number with its kind, the
// note whole. khard reads one card a file, as a vdir holds them. A second export gives the
// same UIDs, so an address book can update the contacts from it.
TEST(Contacts, KhardAndAbookReadTheExport) {
  const std::vector<std::string> entries = {"Abernathy, Clara (work)        (212) 555-0134",
                                            "Ashford Veterinary Clinic      (503) 555-0188   after hours, ring twice",
                                            "Kraus, Karl (mobile)           +49 30 1234567",
                                            "Zimmer, Ruth (home)            (617) 555-0190"};
  ScratchFolder folder;
  write_file(folder / "telvanto.dir", directory_text(entries));
  const auto exported = [&] {
    PtyOptions options = telvanto_options(folder, {"--export", "vcard"});
    options.stdout_file = folder / "contacts.vcf";
    options.env.emplace_back("TELVANTO_REGION", "US");
    TerminalSession s(std::move(options));
    EXPECT_TRUE(exited_with(s, 0));
    return read_file(folder / "contacts.vcf");
  };
  const std::string cards = exported();
  EXPECT_EQ(exported(), cards) << "the same UIDs every time";

  std::filesystem::create_directory(folder / "book");
  const std::regex card("BEGIN:VCARD\r\n[^]*?END:VCARD\r\n");
  int files = 0;
  for (auto it = std::sregex_iterator(cards.begin(), cards.end(), card); it != std::sregex_iterator(); ++it)
    write_file(folder / "book" / ("card" + std::to_string(files++) + ".vcf"), it->str());
  ASSERT_EQ(files, 4) << cards;
  write_file(folder / "khard.conf", "[addressbooks]\n[[book]]\npath = " + (folder / "book").string() +
                                        "\n[general]\neditor = true\nmerge_editor = true\n");
  const std::string conf = (folder / "khard.conf").string();
  const std::string listed = output_of(folder, {"khard", "-c", conf, "list", "-p", "-d", "formatted_name"});
  for (const char* name :
       {"Clara Abernathy (work)", "Ashford Veterinary Clinic", "Karl Kraus (mobile)", "Ruth Zimmer (home)"})
    EXPECT_NE(listed.find(std::string("\t") + name + "\tbook"), std::string::npos) << name << " in:\n" << listed;
  EXPECT_EQ(std::count(listed.begin(), listed.end(), '\n'), 4) << listed;
  const std::string phones = output_of(folder, {"khard", "-c", conf, "phone", "-p", "-d", "formatted_name"});
  for (const char* line :
       {"+1 212-555-0134\tClara Abernathy (work)\tWORK", "+1 503-555-0188\tAshford Veterinary Clinic\tvoice",
        "+49 30 1234567\tKarl Kraus (mobile)\tCELL", "+1 617-555-0190\tRuth Zimmer (home)\tHOME"})
    EXPECT_NE(phones.find(line), std::string::npos) << line << " in:\n" << phones;
  const std::smatch uid = [&] {
    std::smatch m;
    std::regex_search(listed, m, std::regex("(urn:uuid:[0-9a-f-]+)\tAshford"));
    return m;
  }();
  ASSERT_FALSE(uid.empty()) << listed;
  const std::string shown = output_of(folder, {"khard", "-c", conf, "show", "--format", "yaml", "-u", uid[1].str()});
  EXPECT_NE(shown.find("\nNote: " + entries[1] + "\n"), std::string::npos) << "the note whole:\n" << shown;

  // abook keeps what an escape stands for as it is written ("\,"), and nothing else of the note.
  const std::string book = output_of(folder, {"abook", "--convert", "--informat", "vcard", "--infile",
                                              (folder / "contacts.vcf").string(), "--outformat", "abook"});
  for (const char* field :
       {"\nname=Clara Abernathy (work)\nworkphone=+1 212-555-0134\n",
        "\nname=Ashford Veterinary Clinic\nphone=+1 503-555-0188\n",
        "\nname=Karl Kraus (mobile)\nmobile=+49 30 1234567\n", "\nname=Ruth Zimmer (home)\nphone=+1 617-555-0190\n"})
    EXPECT_NE(book.find(field), std::string::npos) << field << " in:\n" << book;
  EXPECT_NE(book.find("\nnotes=Ashford Veterinary Clinic      (503) 555-0188   after hours\\, ring twice\n"),
            std::string::npos)
      << book;
}

}  // namespace
