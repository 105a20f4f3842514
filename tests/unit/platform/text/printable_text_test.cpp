// Text from outside printed to a terminal: controls and bidirectional formatting escaped,
// every other character as it was.
#include <gtest/gtest.h>

#include <string>

#include "platform/text/printable_text.h"

namespace {

TEST(PrintableText, EscapesWhatWouldDriveTheTerminal) {
  struct Case {
    std::string text;
    std::string printed;
  };
  const Case cases[] = {
      {"plain name.vcf", "plain name.vcf"},
      {"M\xC3\xBCller \xE2\x82\xAC", "M\xC3\xBCller \xE2\x82\xAC"},
      {"\x1b]52;c;aGk=\x07", "\\x1B]52;c;aGk=\\x07"},
      {"tab\there\r\n\x7F", "tab\\x09here\\x0D\\x0A\\x7F"},
      {"\xC2\x9B"
       "2J \xC2\x85",
       "\\u009B2J \\u0085"},
      {"\xE2\x80\xAE"
       "fdp.exe",
       "\\u202Efdp.exe"},
      {"\xE2\x81\xA6x\xE2\x81\xA9 \xE2\x80\x8F \xD8\x9C \xE2\x80\xA8", "\\u2066x\\u2069 \\u200F \\u061C \\u2028"},
      {"raw C1 \x9B"
       "2J",
       "raw C1 \\x9B2J"},
      {"cut short \xE2\x80", "cut short \\xE2\\x80"},
      {"\xC0\xAF overlong", "\\xC0\\xAF overlong"},
      {std::string("nul\0byte", 8), "nul\\x00byte"},
  };
  for (const Case& c : cases) EXPECT_EQ(printable_text(c.text), c.printed) << c.text;
}

}  // namespace
