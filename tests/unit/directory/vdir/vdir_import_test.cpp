// --import and --export on a vdir: contacts become new cards holding the numbers the folder
// lacks, duplicates left out; the vCard export is the cards byte for byte.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "contacts/vcard_reader.h"
#include "directory/vdir/vdir_import.h"
#include "tests/support/scratch_folder.h"
#include "tests/unit/fixtures/vdir_cards.h"

namespace {

namespace fs = std::filesystem;

// A directory iterator gives no particular order, hence the sort. Every entry is listed, not just
// .vcf files, so a temporary file left behind would raise the counts below.
std::vector<fs::path> cards_in(const fs::path& folder) {
  std::vector<fs::path> cards;
  for (const auto& item : fs::directory_iterator(folder)) cards.push_back(item.path());
  std::sort(cards.begin(), cards.end());
  return cards;
}

// What the function wrote on standard output.
template <typename Run>
std::string standard_output_of(Run run, int& code) {
  // Text already waiting in the buffer belongs to the real output; unflushed, it would land in the
  // capture.
  std::fflush(stdout);
  std::FILE* capture = std::tmpfile();
  // Keeps the real output open under another descriptor while its own number is pointed at the
  // temporary file.
  const int saved = dup(fileno(stdout));
  dup2(fileno(capture), fileno(stdout));
  code = run();
  // The function's last output may still be in the buffer and has to reach the capture before the
  // descriptor is put back.
  std::fflush(stdout);
  dup2(saved, fileno(stdout));
  close(saved);
  // The redirected descriptor shares its file offset with the capture, which therefore stands at
  // the end after the writes.
  std::rewind(capture);
  std::string text;
  char buffer[4096];
  // Appends by count, since fread adds no terminating null; a count of 0 ends the loop.
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, capture)) > 0;) text.append(buffer, n);
  std::fclose(capture);
  return text;
}

TEST(VdirImport, ContactsBecomeNewCardsWithTheNumbersTheFolderLacks) {
  ScratchFolder scratch;
  const fs::path folder = scratch / "office";
  fs::create_directories(folder);
  for (const FixtureCard& card : kFixtureCards) write_file(folder / card.file, card.bytes);
  write_file(scratch / "phone.vcf",
             "BEGIN:VCARD\nVERSION:3.0\nN:Roe;Jo;;;\nTEL;TYPE=CELL:+49 151 2345678\nEND:VCARD\n"  // already there
             "BEGIN:VCARD\nVERSION:3.0\nN:Doe;Jane;;;\nTEL;TYPE=CELL:555-0100\nTEL;TYPE=WORK:555-0101\n"
             "NOTE:night line\nEND:VCARD\n"
             "BEGIN:VCARD\nVERSION:3.0\nN:Doe;Jane;;;\nTEL;TYPE=CELL:555-0100\nEND:VCARD\n");  // imported just now
  EXPECT_EQ(import_into_vdir((scratch / "phone.vcf").c_str(), folder.c_str()), 0);
  const std::vector<fs::path> cards = cards_in(folder);
  // Three contacts make one card: the first one's number is in the fixtures, and the third repeats
  // a number that the second has just brought in.
  ASSERT_EQ(cards.size(), kFixtureCards.size() + 1);
  for (const FixtureCard& card : kFixtureCards) EXPECT_EQ(read_file(folder / card.file), card.bytes) << card.file;
  // The new card's file name is not known beforehand, so it is found as the one that no fixture
  // has.
  const auto added = std::find_if(cards.begin(), cards.end(), [](const fs::path& p) {
    return std::none_of(kFixtureCards.begin(), kFixtureCards.end(),
                        [&](const FixtureCard& c) { return c.file == p.filename(); });
  });
  ASSERT_NE(added, cards.end());
  const std::string bytes = read_file(*added);
  // The file is named after the UID inside it. The line ends on both sides make sure the UID is
  // the whole value, not the start of a longer one.
  EXPECT_NE(bytes.find("\r\nUID:" + added->stem().string() + "\r\n"), std::string::npos) << bytes;
  const ContactsRead read = read_vcards(bytes);
  ASSERT_EQ(read.contacts.size(), 1u);
  EXPECT_EQ(read.contacts[0].name, "Doe, Jane");
  EXPECT_EQ(read.contacts[0].note, "night line");
  // Both numbers of the contact go into one card, in the order of the imported file.
  ASSERT_EQ(read.contacts[0].phones.size(), 2u);
  EXPECT_EQ(read.contacts[0].phones[1].label, "work");

  // The same file again adds nothing.
  EXPECT_EQ(import_into_vdir((scratch / "phone.vcf").c_str(), folder.c_str()), 0);
  EXPECT_EQ(cards_in(folder).size(), kFixtureCards.size() + 1);

  // A file that is not contacts changes nothing.
  write_file(scratch / "broken.vcf", "BEGIN:VCARD\nN:Half;A;;;\nTEL:555-0199\n");
  // The card has no END:VCARD, so the import reports failure with 1 and the folder keeps its
  // count.
  EXPECT_EQ(import_into_vdir((scratch / "broken.vcf").c_str(), folder.c_str()), 1);
  EXPECT_EQ(cards_in(folder).size(), kFixtureCards.size() + 1);
}

TEST(VdirImport, TheVcardExportIsTheCardsAsTheyAre) {
  ScratchFolder scratch;
  std::string expected;
  // Copied because the fixture table is not to be reordered; the export joins the cards in the
  // order of their file names, with nothing between them.
  std::vector<FixtureCard> sorted(kFixtureCards.begin(), kFixtureCards.end());
  std::sort(sorted.begin(), sorted.end(), [](const FixtureCard& a, const FixtureCard& b) { return a.file < b.file; });
  for (const FixtureCard& card : sorted) {
    write_file(scratch / card.file, card.bytes);
    expected += card.bytes;
  }
  // Starts at a value the export does not return on success, so the 0 checked below must come from
  // the run.
  int code = -1;
  EXPECT_EQ(standard_output_of([&] { return export_vdir("vcard", scratch.path().c_str()); }, code), expected);
  EXPECT_EQ(code, 0);
  const std::string csv = standard_output_of([&] { return export_vdir("csv", scratch.path().c_str()); }, code);
  EXPECT_EQ(code, 0);
  // In CSV a kind follows the name in brackets, and the comma in the name requires the quotes
  // round the field.
  EXPECT_NE(csv.find("\"Roe, Jo (home)\""), std::string::npos) << csv;
  // A format it does not know gives 2, apart from the 1 of a failed import.
  EXPECT_EQ(export_vdir("ldif", scratch.path().c_str()), 2);
}

}  // namespace
