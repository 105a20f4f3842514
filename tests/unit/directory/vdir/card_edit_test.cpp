// A change to one card's name, number or kind rewrites those properties alone: every other
// byte of the fixture cards stays, and a change against a card another writer changed since
// goes into their version, asking only where both changed the same property.
#include <gtest/gtest.h>

#include <cctype>

#include <string>
#include <vector>

#include "contacts/vcard_reader.h"
#include "directory/vdir/card_edit.h"
#include "tests/unit/fixtures/vdir_cards.h"

namespace {

// The stamp is fixed so that whole cards can be compared byte for byte: the same text goes into
// edit_card and new_card and into the REV line the tests expect.
constexpr std::string_view kRev = "20270105T101500Z";

// For the edits that must not clash. ADD_FAILURE does not end the test, so an answer is still
// returned and the checks on the edited bytes run as well.
ClashChoice no_question(const CardClash&) {
  ADD_FAILURE() << "asked about a clash where there is none";
  return ClashChoice::theirs;
}

// Replaces the first occurrence only, and the two texts may differ in length, so putting a line in
// front of "UID:" works as an insertion. Text that is not there fails the test; otherwise a
// misspelt line would leave the card as it was and the expectation would mean nothing.
std::string replaced(std::string_view text, std::string_view from, std::string_view to) {
  std::string out(text);
  const std::size_t at = out.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) out.replace(at, from.size(), to);
  return out;
}

// The card as `edit_card` must leave it: the lines replaced, REV brought up to date (added
// before END where the card had none).
std::string expected(std::string_view card, const std::vector<std::pair<std::string, std::string>>& lines) {
  // The pairs are applied in turn, each on the result of the one before, so a later pair must
  // match the text as the earlier ones left it.
  std::string out(card);
  for (const auto& [from, to] : lines) out = replaced(out, from, to);
  // One CRLF anywhere makes it a CRLF card; an added REV line has to end as the card's other lines
  // do.
  const std::string end = out.find("\r\n") != std::string::npos ? "\r\n" : "\n";
  // The newline in front keeps "REV:" inside a value or a longer property name from being taken
  // for the property.
  if (const std::size_t rev = out.find("\nREV:"); rev != std::string::npos) {
    // Replaces from the R up to the line end, which stays. In "\nREV:old\r\n" with the first
    // newline at 100, the next is at 109, and 109 - 100 - 1 - 1 = 7 bytes, just "REV:old". In an
    // LF card the last term is 0, as there is no CR to spare.
    out.replace(rev + 1, out.find('\n', rev + 1) - rev - 1 - (end.size() - 1), "REV:" + std::string(kRev));
  } else {
    out.insert(out.rfind("END:VCARD"), "REV:" + std::string(kRev) + end);
  }
  return out;
}

// One edit with no other writer involved. The lines are the only bytes that may differ besides
// REV, so a case lists every line its change touches: a name that shows in N and in FN needs two
// pairs.
struct EditCase {
  const char* what;
  std::string_view card;
  CardChange change;
  std::vector<std::pair<std::string, std::string>> lines;  // each line's bytes before and after
};

// The index counts the card's TELs from 0. The label stays unset, which asks for a change of the
// number alone; kind() does the reverse.
TelChange number(int tel, std::string text) {
  return {.tel = tel, .remove = false, .number = std::move(text), .label = {}};
}
TelChange kind(int tel, std::string text) {
  return {.tel = tel, .remove = false, .number = {}, .label = std::move(text)};
}

TEST(CardEdit, OneChangeRewritesOnlyItsPropertiesAndRev) {
  const std::vector<EditCase> cases = {
      {"grouped TEL of an iPhone card",
       kAppleCard,
       {{}, {number(0, "+1 (408) 555-0111")}},
       {{"item1.TEL;type=pref:+1 (408) 555-0101\r\n", "item1.TEL;type=pref:+1 (408) 555-0111\r\n"}}},
      {"second TEL of an Android card, LF",
       kAndroidCard,
       {{}, {number(1, "+49 30 7654321")}},
       {{"TEL;TYPE=HOME:+49 30 1234567\n", "TEL;TYPE=HOME:+49 30 7654321\n"}}},
      {"vCard 2.1 TEL beside quoted-printable",
       kQuotedPrintableCard,
       {{}, {number(0, "+49 171 5550111")}},
       {{"TEL;CELL:+49 171 5550100\r\n", "TEL;CELL:+49 171 5550111\r\n"}}},
      {"tel: URI beside a folded PHOTO",
       kPhotoCard,
       {{}, {number(0, "+55 11 5550 0111")}},
       {{"tel:+55-11-5550-0100\n", "tel:+55-11-5550-0111\n"}}},
      {"a standard kind goes to the group's label",
       kAppleCard,
       {{}, {kind(0, "work")}},
       {{"item1.X-ABLabel:_$!<Mobile>!$_\r\n", "item1.X-ABLabel:_$!<Work>!$_\r\n"}}},
      {"a kind of the user's own goes to the group's label",
       kAppleCard,
       {{}, {kind(2, "boat")}},
       {{"TEL;type=WORK;type=VOICE:+1 408 555 0199\r\n",
         "item4.TEL;type=VOICE:+1 408 555 0199\r\nitem4.X-ABLabel:boat\r\n"}}},
      {"a kind to TYPE, other types kept",
       kAndroidCard,
       {{}, {kind(0, "work")}},
       {{"TEL;TYPE=CELL:+49 151 2345678\n", "TEL;TYPE=WORK:+49 151 2345678\n"}}},
      {"a 2.1 kind is a bare parameter",
       kQuotedPrintableCard,
       {{}, {kind(1, "fax")}},
       {{"TEL;WORK;VOICE:+49 89 5550199\r\n", "TEL;VOICE;FAX:+49 89 5550199\r\n"}}},
      {"a 4.0 kind in a quoted list",
       kPhotoCard,
       {{}, {kind(0, "home")}},
       {{"TYPE=\"voice,cell\"", "TYPE=\"voice\";TYPE=home"}}},
      {"a name from N goes to N and FN",
       kAndroidCard,
       {std::string("Roe, Joanna"), {}},
       {{"N:Roe;Jo;;;\n", "N:Roe;Joanna;;;\n"}, {"FN:Jo Roe\n", "FN:Joanna Roe\n"}}},
      {"a 2.1 name beyond ASCII stays quoted-printable",
       kQuotedPrintableCard,
       {std::string("Müller, Jörg"), {}},
       {{"M=C3=BCller;J=C3=BCrgen;;;", "M=C3=BCller;J=C3=B6rg;;;"},
        {"J=C3=BCrgen M=C3=BCller", "J=C3=B6rg M=C3=BCller"}}},
      {"a name with a comma is escaped",
       kPhotoCard,
       {std::string("Lima, Ana, Dr."), {}},
       {{"FN:Ana Lima\n", "FN:Ana\\, Dr. Lima\n"}, {"N:Lima;Ana;;;\n", "N:Lima;Ana\\, Dr.;;;\n"}}},
  };
  for (const EditCase& c : cases) {
    // The same bytes serve as the card that was read and as the card as it is now, so there is
    // nothing to merge and a question would be a failure.
    const EditedCard edited = edit_card(c.card, c.card, c.change, kRev, no_question);
    // Comparing the whole card shows folding, grouping, parameter order and line ends left alone,
    // which a search for the new number would not.
    EXPECT_EQ(edited.bytes, expected(c.card, c.lines)) << c.what;
    EXPECT_FALSE(edited.remove_file) << c.what;
    EXPECT_EQ(edited.clashes, 0) << c.what;
    // What the reader makes of the card again is the change.
    const ContactsRead read = read_vcards(edited.bytes);
    // Ends the test before contacts[0] is used on a card that the edit made unreadable.
    ASSERT_TRUE(read.ok && read.contacts.size() == 1) << c.what;
    // Only the cases that change a name set it; in the others the comparison above already covers
    // the name.
    if (c.change.name) {
      EXPECT_EQ(read.contacts[0].name, *c.change.name) << c.what;
    }
    for (const TelChange& tel : c.change.tels) {
      // The index given to the edit still finds the phone afterwards, because a changed TEL keeps
      // its place among the card's TELs.
      const ContactPhone& phone = read.contacts[0].phones.at(static_cast<std::size_t>(tel.tel));
      if (tel.label) {
        // A label is read back as the card writes it ("Work" for the kind work).
        const auto folded = [](std::string text) {
          // The cast to unsigned char is needed because tolower is undefined for the negative
          // values a plain char can have, as in a label with letters beyond ASCII.
          for (char& ch : text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
          return text;
        };
        EXPECT_EQ(folded(phone.label), folded(*tel.label)) << c.what;
      }
    }
  }
}

TEST(CardEdit, FoldsALongLineWithTheCardsLineEnd) {
  // FN puts the given name first, so its line is "FN:Johnny " with 10 bytes and then 90 letters:
  // 100 bytes, too long for one line of 75.
  const std::string name(90, 'x');
  const EditedCard edited = edit_card(kAppleCard, kAppleCard, {name + ", Johnny", {}}, kRev, no_question);
  const std::size_t fn = edited.bytes.find("FN:");
  const std::string line = edited.bytes.substr(fn, edited.bytes.find("\r\n", fn) - fn);
  // The 75 bytes do not count the line end: 10 bytes of property name and given name, then 65 of
  // the 90 letters.
  EXPECT_EQ(line.size(), 75u);
  // The space after the line end marks a continuation, and the reader drops both again, so the
  // name below comes back whole.
  EXPECT_EQ(edited.bytes.substr(fn + 75, 3), "\r\n ");
  EXPECT_EQ(read_vcards(edited.bytes).contacts.at(0).name, name + ", Johnny");
}

TEST(CardEdit, RemovingTelsRemovesTheCardOnlyWhenNothingButItsNameIsLeft) {
  // Both indexes count the TELs of the card as given. The Android card has two, so if removing the
  // first moved the second down to 0, index 1 would find nothing.
  const CardChange both{
      {},
      {{.tel = 0, .remove = true, .number = {}, .label = {}}, {.tel = 1, .remove = true, .number = {}, .label = {}}}};
  const EditedCard android = edit_card(kAndroidCard, kAndroidCard, both, kRev, no_question);
  EXPECT_FALSE(android.remove_file) << "the X-ANDROID-CUSTOM properties are the card's too";
  EXPECT_EQ(android.bytes.find("TEL"), std::string::npos);
  EXPECT_NE(android.bytes.find("X-ANDROID-CUSTOM:vnd.android.cursor.item/relation;Max;1;;;;;;;;;;;;;\n"),
            std::string::npos);

  // Apart from the TEL this card holds just its frame, VERSION, UID and the name, none of which is
  // a reason to keep the file.
  constexpr std::string_view kPlain =
      "BEGIN:VCARD\nVERSION:3.0\nUID:p1\nFN:Pat Poe\nN:Poe;Pat;;;\nTEL:555-0100\nEND:VCARD\n";
  const EditedCard plain =
      edit_card(kPlain, kPlain, {{}, {{.tel = 0, .remove = true, .number = {}, .label = {}}}}, kRev, no_question);
  EXPECT_TRUE(plain.remove_file);

  // A grouped TEL takes its label with it; the EMAIL's group stays.
  const EditedCard apple = edit_card(kAppleCard, kAppleCard,
                                     {{}, {{.tel = 1, .remove = true, .number = {}, .label = {}}}}, kRev, no_question);
  // Index 1 is the TEL of group item2. Its two lines are replaced by nothing, and the other groups
  // keep their numbers instead of closing the gap.
  EXPECT_EQ(apple.bytes, expected(kAppleCard, {{"item2.TEL:+1 (408) 555-0102\r\nitem2.X-ABLabel:Boat\r\n", ""}}));
}

TEST(CardEdit, ChangesOfAnotherWriterToOtherPropertiesAreKept) {
  // khard changed the home number and added a mail address; here the mobile number changed.
  const std::string theirs =
      replaced(replaced(kAndroidCard, "+49 30 1234567", "+49 30 9999999"), "UID:", "EMAIL:jo@example.org\nUID:");
  // The first argument is the card as it was read, the second as it is now; comparing them is what
  // tells the other writer's changes from ours.
  const EditedCard edited = edit_card(kAndroidCard, theirs, {{}, {number(0, "+49 151 7654321")}}, kRev, no_question);
  // The expectation starts from their version, so losing the new home number or the mail address
  // would fail here.
  EXPECT_EQ(edited.bytes, expected(theirs, {{"+49 151 2345678", "+49 151 7654321"}}));
}

TEST(CardEdit, TheSamePropertyChangedOnBothSidesIsAQuestion) {
  // Three values are in play: the number that was read, theirs and ours. A clash needs both sides
  // to have left the first and to disagree.
  const std::string theirs = replaced(kAndroidCard, "+49 151 2345678", "+49 151 1111111");
  const CardChange mine{{}, {number(0, "+49 151 2222222")}};
  struct Answer {
    ClashChoice choice;
    std::vector<std::string> numbers;  // the card's numbers afterwards
  };
  // With both, their number keeps the TEL's place and ours follows as a further TEL at the end,
  // giving three numbers instead of two.
  const std::vector<Answer> answers = {
      {ClashChoice::mine, {"+49 151 2222222", "+49 30 1234567"}},
      {ClashChoice::theirs, {"+49 151 1111111", "+49 30 1234567"}},
      {ClashChoice::both, {"+49 151 1111111", "+49 30 1234567", "+49 151 2222222"}},
  };
  for (const Answer& answer : answers) {
    // Keeps what the callback was shown, so that the question itself can be checked as well as the
    // result.
    CardClash asked;
    const EditedCard edited = edit_card(kAndroidCard, theirs, mine, kRev, [&](const CardClash& clash) {
      asked = clash;
      return answer.choice;
    });
    // The clash is counted whichever answer is given, also when the answer leaves their number
    // standing.
    EXPECT_EQ(edited.clashes, 1);
    EXPECT_TRUE(asked.number);
    EXPECT_EQ(asked.mine, "+49 151 2222222");
    EXPECT_EQ(asked.theirs, "+49 151 1111111");
    std::vector<std::string> numbers;
    const ContactsRead read = read_vcards(edited.bytes);
    for (const ContactPhone& phone : read.contacts.at(0).phones) numbers.push_back(phone.number);
    EXPECT_EQ(numbers, answer.numbers);
  }
  // A name changed there to what it is changed to here is no question.
  const std::string renamed =
      replaced(replaced(kAndroidCard, "N:Roe;Jo;", "N:Roe;Joanna;"), "FN:Jo Roe", "FN:Joanna Roe");
  // N and FN already hold the wanted name in the card as it is now. Both sides changed them, but
  // to the same value, so neither the count nor the callback may report a clash.
  EXPECT_EQ(edit_card(kAndroidCard, renamed, {std::string("Roe, Joanna"), {}}, kRev, no_question).clashes, 0);
}

TEST(CardEdit, ANewCardIsReadBackAsTheRow) {
  // A new card has no line ends to follow and gets CRLF. The row's "mobile" is written as
  // TYPE=CELL, and the name is split at its comma for N and turned round for FN.
  const std::string card = new_card("u-1", "Doe, Jane", "+1 555 0100", "mobile", "night line", kRev);
  EXPECT_EQ(card,
            "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:u-1\r\nFN:Jane Doe\r\nN:Doe;Jane;;;\r\nTEL;TYPE=CELL:+1 555 0100\r\n"
            "NOTE:night line\r\nREV:20270105T101500Z\r\nEND:VCARD\r\n");
  // A name without a comma, a kind with no standard TYPE and an empty note: the name must come
  // back undivided and the kind as it was typed.
  const ContactsRead read = read_vcards(new_card("u-2", "Pizza Roma", "555 0199", "delivery", "", kRev));
  ASSERT_EQ(read.contacts.size(), 1u);
  EXPECT_EQ(read.contacts[0].name, "Pizza Roma");
  EXPECT_EQ(read.contacts[0].phones.at(0).label, "delivery");
}

}  // namespace
