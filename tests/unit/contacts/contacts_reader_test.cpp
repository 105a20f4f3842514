// Reading contacts: vCard 2.1, 3.0 and 4.0 and the CSV exports of phone and mail address
// books, told apart by content; and the files that cannot be read, with the reason.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "contacts/contacts.h"

namespace {

// Feeds whole files as in-memory strings to read_contacts and checks what comes back, so no test
// here touches the disk. Most tests walk a table of cases: the text goes through read_contacts,
// read.ok is asserted, and the contacts are reduced by as_expected to this type, which a table can
// spell out as nested braces. Equality and printing for it are defined below so that a mismatch
// shows names and numbers. Notes are not part of this type; tests that care about them compare
// them separately. The last tests stress size, encoding detection and the form of read_contacts
// that hands contacts to a callback.
struct Expected {
  std::string name;
  std::vector<std::pair<std::string, std::string>> phones;  // (label, number)
};

// Keeps the order of contacts and of the phones within each, so the tables also fix that order. A
// contact without phones stays in the result with an empty list, which lets a case tell "read, but
// has no number" from "not read at all".
std::vector<Expected> as_expected(const std::vector<Contact>& contacts) {
  std::vector<Expected> out;
  for (const Contact& contact : contacts) {
    Expected e{contact.name, {}};
    for (const ContactPhone& phone : contact.phones) e.phones.emplace_back(phone.label, phone.number);
    out.push_back(e);
  }
  return out;
}

// EXPECT_EQ on two vectors compares their elements with ==, found through the namespace of
// Expected, so this has to stay beside the type. Labels and numbers must match exactly, in case,
// blanks and order.
bool operator==(const Expected& a, const Expected& b) { return a.name == b.name && a.phones == b.phones; }

// GoogleTest looks this name up by the argument's type when a comparison fails; without it the
// report would show the raw bytes of the struct.
void PrintTo(const Expected& e, std::ostream* os) {
  *os << '"' << e.name << '"';
  for (const auto& [label, number] : e.phones) *os << " [" << label << ": " << number << "]";
}

// Right for ASCII only: each character becomes its own byte followed by a zero high byte, so "B"
// becomes 42 00. The leading FF FE is the byte order mark for little-endian.
std::string utf16le_with_bom(std::string_view ascii) {
  std::string out = "\xFF\xFE";
  for (char ch : ascii) {
    out += ch;
    out += '\0';
  }
  return out;
}

// The cases fix which property names the contact. N wins over FN and gives "Surname, Given"; an N
// of nothing but semicolons falls back to FN, and a card with neither takes the first part of ORG.
// The number of a card nested under AGENT must not turn up in the outer card or as a contact of
// its own.
TEST(ReadContacts, VCards) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<Expected> contacts;
  };
  // Labels come from the types: CELL gives "mobile", HOME with FAX gives "home fax", VOICE and
  // PREF add nothing, and no type gives an empty label. A tel: prefix is dropped in either case,
  // and ";ext=12" becomes " ext. 12". An X-ABLABEL belongs to the TEL with the same group prefix,
  // such as item1.
  const Case cases[] = {
      {"2.1: quoted-printable UTF-8 name with a soft line break, bare types",
       "BEGIN:VCARD\r\nVERSION:2.1\r\n"
       "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:M=C3=BCller;J=C3=BC=\r\nrgen;;;\r\n"
       "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:J=C3=BCrgen M=C3=BCller\r\n"
       "TEL;CELL;PREF:+49 170 1234567\r\nTEL;WORK;VOICE:030 555 0100\r\nTEL;HOME;FAX:030 555 0101\r\n"
       "END:VCARD\r\n",
       {{"Müller, Jürgen", {{"mobile", "+49 170 1234567"}, {"work", "030 555 0100"}, {"home fax", "030 555 0101"}}}}},
      {"2.1: ISO-8859-1 name, a base64 photo folded over several lines",
       "BEGIN:VCARD\nVERSION:2.1\nN;CHARSET=ISO-8859-1:Gr\xFC"
       "n;Eva\nPHOTO;ENCODING=BASE64;TYPE=JPEG:/9j/4AAQ\n SkZJRgAB\n AQEASABI\n\n"
       "TEL;HOME:555 0123\nEND:VCARD\n",
       {{"Grün, Eva", {{"home", "555 0123"}}}}},
      {"3.0: folded line, escaped comma, list types, lowercase names",
       "BEGIN:VCARD\r\nVERSION:3.0\r\nN:O'Brien\\, Jr.;Pat\r\n rick;;;\r\nFN:Patrick O'Brien\r\n"
       "tel;type=CELL,VOICE:(555) 010-4477\r\nTEL;TYPE=WORK;TYPE=FAX:555-010-4478\r\nEND:VCARD\r\n",
       {{"O'Brien, Jr., Patrick", {{"mobile", "(555) 010-4477"}, {"work fax", "555-010-4478"}}}}},
      {"4.0: tel: URIs with quoted types and an extension kept, FN when N is empty",
       "BEGIN:VCARD\r\nVERSION:4.0\r\nN:;;;;\r\nFN:Acme Plumbing\r\n"
       "TEL;VALUE=uri;TYPE=\"work,voice\":tel:+1-555-010-9999;ext=12\r\nTEL;VALUE=uri:TEL:+15550100\r\nEND:VCARD\r\n",
       {{"Acme Plumbing", {{"work", "+1-555-010-9999 ext. 12"}, {"", "+15550100"}}}}},
      {"several cards: one without a number, one with only a company, a nested agent card",
       "BEGIN:VCARD\nVERSION:3.0\nFN:Ann Lee\nEMAIL:ann@example.org\nEND:VCARD\n"
       "BEGIN:VCARD\nVERSION:3.0\nORG:City Library;Renewals\nTEL:555-0100\n"
       "AGENT:\nBEGIN:VCARD\nFN:Agent\nTEL:555-9999\nEND:VCARD\nEND:VCARD\n",
       {{"Ann Lee", {}}, {"City Library", {{"", "555-0100"}}}}},
      {"grouped labels of the user's own and the standard ones",
       "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Bauer;Kim;;;\r\nitem1.TEL:555 0111\r\nitem1.X-ABLABEL:Boat\r\n"
       "item2.TEL:555 0112\r\nitem2.X-ABLABEL:_$!<Mobile>!$_\r\nEND:VCARD\r\n",
       // A label of the user's own as written; the kinds become the user's language on import.
       {{"Bauer, Kim", {{"Boat", "555 0111"}, {"Mobile", "555 0112"}}}}},
      {"UTF-16 with a byte order mark",
       utf16le_with_bom("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ray Kowalski\r\nTEL;TYPE=CELL:555 0177\r\nEND:VCARD\r\n"),
       {{"Ray Kowalski", {{"mobile", "555 0177"}}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ContactsRead read = read_contacts(c.text);
    // ASSERT leaves the whole test function, so the cases after a failed read do not run; the
    // trace above names the case and read.error gives the reason.
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(as_expected(read.contacts), c.contacts);
  }
}

// Separate name columns win over a full-name column, which wins when they are empty; a record
// without either takes the company. A blank record yields no contact, while a named one without
// numbers yields a contact with an empty list. Empty phone fields are left out.
TEST(ReadContacts, CsvExports) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<Expected> contacts;
  };
  // In the first case " ::: " splits one field into two numbers that share the label, and "*
  // Mobile" becomes "mobile". In the last, the byte order mark does not settle the encoding: the
  // lone FC byte is not valid UTF-8, so it is read as Windows-1252 and comes out as a u-umlaut.
  const Case cases[] = {
      {"phone address book: label columns beside value columns, several numbers in one field",
       "Name,Given Name,Family Name,Phone 1 - Type,Phone 1 - Value,Phone 2 - Type,Phone 2 - Value\r\n"
       "Jane Doe,Jane,Doe,* Mobile,+1 555-010-4477 ::: +1 555-010-4479,Work,555-010-4478\r\n"
       "Pizza Roma,,,Main,555-0150,,\r\n",
       {{"Doe, Jane", {{"mobile", "+1 555-010-4477"}, {"mobile", "+1 555-010-4479"}, {"work", "555-010-4478"}}},
        {"Pizza Roma", {{"main", "555-0150"}}}}},
      {"mail program: quoted fields with commas, doubled quotes and a line break",
       "\"First Name\",\"Middle Name\",\"Last Name\",\"Company\",\"Business Phone\",\"Mobile Phone\",\"Home "
       "Fax\",\"Notes\"\r\n"
       "\"Ann \"\"Nan\"\"\",\"\",\"Lee\",\"Lee, Lee & Co\",\"555-0101\",\"\",\"555-0102\",\"met at the "
       "fair,\r\nspring\"\r\n"
       "\"\",\"\",\"\",\"Brookside Dental\",\"555-0123\",\"\",\"\",\"\"\r\n",
       {{"Lee, Ann \"Nan\"", {{"work", "555-0101"}, {"home fax", "555-0102"}}},
        {"Brookside Dental", {{"work", "555-0123"}}}}},
      {"mail program: display name, numbered columns, a record without numbers",
       "First Name,Last Name,Display Name,Nickname,Primary Email,Work Phone,Home Phone,Fax Number,Mobile Number\n"
       ",,Corrigan Plumbing,,,555-0139,,,\nOliver,Barnes,Oliver Barnes,,o@example.org,,,,\n",
       {{"Corrigan Plumbing", {{"work", "555-0139"}}}, {"Barnes, Oliver", {}}}},
      {"semicolons, a byte order mark, Windows-1252 bytes, a blank record",
       "\xEF\xBB\xBFNachname;Vorname;Name;Telefon\r\n;;M\xFCller Hans;0301234\r\n;;;\r\n",
       {{"Müller Hans", {{"", "0301234"}}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ContactsRead read = read_contacts(c.text);
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(as_expected(read.contacts), c.contacts);
  }
}

TEST(ReadContacts, FilesThatCannotBeReadSayWhy) {
  const struct {
    std::string text;
    std::string error;
  } cases[] = {
      {"", "the file is empty"},
      {" \r\n\r\n", "the file is empty"},
      {"BEGIN:VCARD\nFN:A\nTEL:1\nEND:VCARD\nBEGIN:VCARD\nFN:B\nTEL:2\n",
       "line 5: the card that begins here has no END:VCARD"},
      {"BEGIN:VCARD\nEND:VCARD\nEND:VCARD\n", "line 3: END:VCARD without BEGIN:VCARD"},
      {"Name,Phone\nAnn,\"555\n", "line 2: a quoted field is not closed"},
      {"Name,Email\nAnn,ann@example.org\n", "neither a vCard file nor CSV whose header line names a phone column"},
      {std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16),
       "neither a vCard file nor CSV whose header line names a phone column"},
  };
  for (const auto& c : cases) {
    const ContactsRead read = read_contacts(c.text);
    EXPECT_FALSE(read.ok) << c.text;
    EXPECT_EQ(read.error, c.error) << c.text;
    EXPECT_TRUE(read.contacts.empty());
  }
}

}  // namespace

namespace {

// Exports of mail programs and address books in other languages: the columns found by their
// headers there, the kind of each number in the file's language, and the notes.
TEST(ReadContacts, LocalizedExportsWithTheirNotes) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<Expected> contacts;
    // One note for each contact, in the same order, and an empty string where the file has none.
    std::vector<std::string> notes;
  };
  // Some literals are split after a hex escape because the next letter is itself a hex digit:
  // unsplit, "\xA4" followed by "ftlich" would take the f into the escape. Labels are the
  // distinguishing part of the header or type, in lower case, so "Telefoon op werk" gives "werk".
  // The number inside the first case's note stays in the note and is not listed as a phone.
  const Case cases[] = {
      {"German mail program, semicolons",
       "\"Vorname\";\"Weitere Vornamen\";\"Nachname\";\"Firma\";\"Telefon gesch\xC3\xA4"
       "ftlich\";\"Telefon privat\";"
       "\"Mobiltelefon\";\"Notizen\"\r\n"
       "\"Karl\";\"\";\"Kraus\";\"\";\"+49 30 1234567\";\"\";\"0171 2345678\";\"ab 18 Uhr: 030 7654321\"\r\n",
       {{"Kraus, Karl",
         {{"gesch\xC3\xA4"
           "ftlich",
           "+49 30 1234567"},
          {"mobil", "0171 2345678"}}}},
       {"ab 18 Uhr: 030 7654321"}},
      {"German address book: kinds in a column beside each value",
       "Vorname,Nachname,Telefon 1 - Typ,Telefon 1 - Wert,Notizen\r\nRuth,Zimmer,Mobil,0170 5550190,Nachbarin\r\n",
       {{"Zimmer, Ruth", {{"mobil", "0170 5550190"}}}},
       {"Nachbarin"}},
      {"French mail program",
       "Pr\xC3\xA9nom,Nom,T\xC3\xA9l\xC3\xA9phone bureau,T\xC3\xA9l\xC3\xA9phone mobile,Notes\r\n"
       "Marie,Dupont,01 23 45 67 89,06 12 34 56 78,\r\n",
       {{"Dupont, Marie", {{"bureau", "01 23 45 67 89"}, {"mobile", "06 12 34 56 78"}}}},
       {""}},
      {"Spanish address book",
       "Nombre,Apellido,Tel\xC3\xA9"
       "fono 1 - Tipo,Tel\xC3\xA9"
       "fono 1 - Valor,Notas\r\nLuc\xC3\xAD"
       "a,Quintero,M\xC3\xB3vil,612 345 678,\r\n",
       {{"Quintero, Luc\xC3\xAD"
         "a",
         {{"m\xC3\xB3vil", "612 345 678"}}}},
       {""}},
      {"Italian mail program",
       "Nome;Cognome;Telefono ufficio;Cellulare;Note\r\nMarco;Rossi;06 1234 5678;347 123 4567;portineria\r\n",
       {{"Rossi, Marco", {{"ufficio", "06 1234 5678"}, {"cellulare", "347 123 4567"}}}},
       {"portineria"}},
      {"Dutch mail program",
       "Voornaam,Achternaam,Telefoon op werk,Mobiele telefoon,Notities\r\nJan,Visser,020 123 4567,06 12345678,\r\n",
       {{"Visser, Jan", {{"werk", "020 123 4567"}, {"mobiele", "06 12345678"}}}},
       {""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ContactsRead read = read_contacts(c.text);
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(as_expected(read.contacts), c.contacts);
    std::vector<std::string> notes;
    for (const Contact& contact : read.contacts) notes.push_back(contact.note);
    EXPECT_EQ(notes, c.notes);
  }
}

// The escaped comma loses its backslash, and the escaped line break becomes a blank, so the note
// comes out as a single line.
TEST(ReadContacts, TheNoteOfACard) {
  const ContactsRead read = read_contacts(
      "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann Lee\r\nTEL:555-0101\r\nNOTE:gate code 4711\\, ring twice\\nback "
      "door\r\nEND:VCARD\r\n");
  ASSERT_TRUE(read.ok) << read.error;
  // Stops here on an empty list, before the index below would reach past its end.
  ASSERT_EQ(read.contacts.size(), 1u);
  EXPECT_EQ(read.contacts[0].note, "gate code 4711, ring twice back door");
}

// A field far longer than any entry is cut before it is converted (never inside a UTF-8
// character), and what follows it is read as usual: a CSV field of megabytes, a vCard line
// folded a million times, a quoted-printable value of a million soft line breaks, a CSV
// record of a million fields.
TEST(ReadContacts, HugeFieldsAreCutAndWhatFollowsIsRead) {
  // Each oversized value begins with a two-byte e-acute, so the check further down can tell that
  // the start was kept and decoded properly.
  const std::string huge_name = "\xC3\xA9" + std::string(4 << 20, 'x');
  std::string folded = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:\xC3\xA9";
  // Unfolding removes the line end and the one blank after it, so each round adds just the two
  // bytes of a character. The value is then made up of two-byte characters throughout, which makes
  // a cut at a wrong byte possible.
  for (int i = 0; i < 1000000; ++i) folded += "\r\n \xC3\xA9";
  folded += "\r\nTEL:555-0101\r\nEND:VCARD\r\n";
  std::string soft = "BEGIN:VCARD\r\nVERSION:2.1\r\nFN;ENCODING=QUOTED-PRINTABLE:=C3=A9";
  // A trailing "=" joins the next line without adding anything, so each round lengthens the value
  // by a single x.
  for (int i = 0; i < 1000000; ++i) soft += "=\r\nx";
  soft += "\r\nTEL:555-0101\r\nEND:VCARD\r\n";
  std::string wide = "Name,Phone\r\nAnn Lee,555-0101";
  // The extra fields have no header above them. The record must still give its number, and the row
  // after it must be read as a new record.
  for (int i = 0; i < 1000000; ++i) wide += ",";
  wide += "\r\nBob Roe,555-0102\r\n";
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> numbers;
  };
  const Case cases[] = {
      {"a CSV field of megabytes",
       "Name,Phone\r\n\"" + huge_name + "\",555-0101\r\nBob Roe,555-0102\r\n",
       {"555-0101", "555-0102"}},
      {"a vCard line folded a million times", folded, {"555-0101"}},
      {"a quoted-printable value of a million soft line breaks", soft, {"555-0101"}},
      {"a CSV record of a million fields", wide, {"555-0101", "555-0102"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ContactsRead read = read_contacts(c.text);
    ASSERT_TRUE(read.ok) << read.error;
    std::vector<std::string> numbers;
    for (const Contact& contact : read.contacts) {
      EXPECT_LE(contact.name.size(), kMostFieldBytes);
      // Names under 16 bytes are the ordinary rows. A longer one comes from an oversized field and
      // has to start with an intact e-acute; had its bytes been taken for Windows-1252, it would
      // start with C3 83 instead. The message prints 16 bytes to keep a failure readable.
      EXPECT_TRUE(contact.name.starts_with("\xC3\xA9") || contact.name.size() < 16) << contact.name.substr(0, 16);
      for (const ContactPhone& phone : contact.phones) numbers.push_back(phone.number);
    }
    EXPECT_EQ(numbers, c.numbers);
  }
}

// A CSV file is taken for UTF-8 only when all of it is, checked a piece at a time: a
// Windows-1252 letter at the end of the first piece or past it still makes the file
// Windows-1252, and a UTF-8 letter there leaves it UTF-8.
TEST(ReadContacts, LargeCsvIsUtf8OnlyWhenAllOfItIs) {
  constexpr std::size_t kFar = 256 * 1024;
  // Both spell the same name, in UTF-8 (4 bytes) and in Windows-1252 (3 bytes), so one expected
  // result serves for both.
  for (const std::string_view last : {std::string_view("Zo\xC3\xAB"), std::string_view("Zo\xEB")}) {
    // The letter starts at kFar - 2 + shift. In UTF-8 its two bytes end the piece at shift 0,
    // straddle the end at 1 and begin the next piece at 2; the single Windows-1252 byte is the
    // last of the piece at 1 and the first of the next at 2.
    for (std::size_t shift = 0; shift < 4; ++shift) {
      std::string text = "Name,Phone\n";
      while (text.size() < kFar - 40) text += "Ann Lee,555 0101\n";
      // The last row begins where its letter after "Zo" ends a piece, lies across the
      // end, or begins the next piece.
      const std::size_t last_row = kFar - 4 + shift;
      // The 10 is the length of ",555 0101\n", so the text is exactly last_row bytes long
      // afterwards. The subtraction is unsigned and must not go below zero: the loop above stops
      // at kFar - 27, which leaves 13 to 16 letters of padding. Changing the header, the filler
      // row or the 40 shifts these numbers.
      text += std::string(last_row - text.size() - 10, 'x') + ",555 0101\n";
      text += std::string(last) + ",555 0102\n";
      // Overwritten by each contact, so after the read it holds the name from the last row, the
      // one with the letter under test.
      std::string name;
      const ContactsRead read = read_contacts(text, [&](const Contact& contact) { name = contact.name; });
      ASSERT_TRUE(read.ok) << read.error;
      EXPECT_EQ(name, "Zo\xC3\xAB") << "shift " << shift << ", " << (last.size() == 4 ? "UTF-8" : "Windows-1252");
    }
  }
}

// With a sink, each contact is handed over in order and none is kept.
TEST(ReadContacts, ASinkTakesEachContactInTurn) {
  // Filled from inside the callback, since the returned list stays empty in this form and offers
  // nothing to compare afterwards.
  std::vector<std::string> names;
  const ContactsRead read = read_contacts("Name,Phone\r\nAnn Lee,555-0101\r\nBob Roe,555-0102\r\n",
                                          [&](const Contact& contact) { names.push_back(contact.name); });
  ASSERT_TRUE(read.ok) << read.error;
  EXPECT_EQ(names, (std::vector<std::string>{"Ann Lee", "Bob Roe"}));
  EXPECT_TRUE(read.contacts.empty());
}

}  // namespace
