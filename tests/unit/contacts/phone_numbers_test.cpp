// Phone numbers on directory lines as a user in a region dials them, the region from the
// locale, vanity numbers and the tel: form; and the plain every-digit dial where there is
// no region or no phone-number library.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "contacts/home_region.h"
#include "contacts/phone_library.h"
#include "contacts/phone_numbers.h"
#include "dialer/number_choice.h"
#include "directory/line_name_and_digits.h"

namespace {

// What a dial of the line sends: each number found, or every digit where none is.
std::string dialed(const std::string& line, const std::string& region, const std::string& language = {}) {
  const std::vector<LineNumber> choices = numbers_on_line(line, region, language);
  if (choices.empty()) {
    DialDigits digits{};
    extract_digits(line, digits);
    return digits.data();
  }
  std::string out;
  for (const LineNumber& choice : choices) out += (out.empty() ? "" : " | ") + choice.dial;
  return out;
}

class PhoneNumbers : public ::testing::Test {
 protected:
  void SetUp() override { phone_library_use_file(TELVANTO_PHONE_LIBRARY); }
};

TEST_F(PhoneNumbers, WhatALineDialsInEachRegion) {
  struct Case {
    std::string line, region, dialed;
  };
  const Case cases[] = {
      // International numbers: the access code abroad, the trunk prefix at home.
      {"Kraus, Karl   +49 30 1234567", "US", "01149301234567"},
      {"Kraus, Karl   +49 30 1234567", "DE", "0301234567"},
      {"Kraus, Karl   +49 30 1234567", "", "49301234567"},
      {"Doe, Jane     +1 617 555 0100", "DE", "0016175550100"},
      {"Doe, Jane     +1 617 555 0100", "US", "16175550100"},
      {"Mueller       +49 (0)30 1234567", "US", "01149301234567"},
      {"Mueller       +49 (0)30 1234567", "DE", "0301234567"},
      // Without a plus: as written, whatever the region.
      {"Schmidt       0171 1234567", "DE", "01711234567"},
      {"Abroad        011 49 30 1234567", "US", "01149301234567"},
      // The next column's digits are not part of the number.
      {"Corrigan Plumbing   (412) 555-0139   24 h", "US", "4125550139"},
      {"Corrigan Plumbing   (412) 555-0139   24 h", "", "412555013924"},
      {"Hargreaves Insurance  (860) 555-0198   policy 44-1187", "US", "8605550198"},
      // Extensions after the modem's pause.
      {"Doe, Jane     (617) 555-0100 ext. 12", "US", "6175550100,,12"},
      {"Doe, Jane     (617) 555-0100 x12", "US", "6175550100,,12"},
      {"Doe, Jane     (617) 555-0100 #12", "US", "6175550100,,12"},
      {"Doe, Jane     tel:+1-617-555-0100;ext=12", "US", "16175550100,,12"},
      // Without a region too the extension follows the pause rather than the number's digits.
      {"Doe, Jane     (617) 555-0100 ext. 12", "", "6175550100,,12"},
      // Several numbers: each one on its own.
      {"Ashford Vets  (503) 555-0188   after hours (503) 555-0189", "US", "5035550188 | 5035550189"},
      {"Lee           030 1234567 ab 18 Uhr 030 7654321", "DE", "0301234567 | 0307654321"},
      // A street number before the number.
      {"12 Elm St Bakery   555-0142", "US", "5550142"},
      {"12 Elm St Bakery   (617) 555-0142", "US", "6175550142"},
      // Without a region the street number is a run of its own, no longer glued to the number.
      {"12 Elm St Bakery   555-0142", "", "12 | 5550142"},
      // Short internal numbers: nothing the library takes for a number, so every digit.
      {"Empfang       204", "US", "204"},
      {"Hausmeister   -15", "DE", "15"},
      {"No number here", "US", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(dialed(c.line, c.region), c.dialed) << c.line << " from " << c.region;
}

TEST_F(PhoneNumbers, TheMenuShowsEachNumberAfterTheTextBeforeIt) {
  const std::vector<NumberChoice> choices =
      number_choices("Ashford Veterinary Clinic (503) 555-0188   after hours (503) 555-0189", "US");
  ASSERT_EQ(choices.size(), 2u);
  EXPECT_EQ(choices[0].text, "Ashford Veterinary Clinic  (503) 555-0188");
  EXPECT_EQ(choices[1].text, "after hours  (503) 555-0189");
  // A long name is cut, never the number.
  const std::vector<NumberChoice> long_name =
      number_choices("Pemberton Elementary School front office and nurse (317) 555-0102 (317) 555-0103", "US");
  ASSERT_EQ(long_name.size(), 2u);
  EXPECT_TRUE(long_name[0].text.ends_with("  (317) 555-0102")) << long_name[0].text;
  EXPECT_LE(long_name[0].text.size(), 46u);
  EXPECT_EQ(long_name[1].text, "(317) 555-0103");
}

TEST_F(PhoneNumbers, NumbersAreFoundWhereTheLineHoldsThemInCp437) {
  // "Müller" in CP437 (0x81): columns, not UTF-8 bytes, count.
  const std::string line = "M\x81ller, J\x81rgen  +49 30 1234567";
  const std::vector<LineNumber> numbers = numbers_on_line(line, "US");
  ASSERT_EQ(numbers.size(), 1u);
  EXPECT_EQ(line.substr(numbers[0].column, numbers[0].width), "+49 30 1234567");
  EXPECT_EQ(numbers[0].tel_uri, "tel:+49-30-1234567");
}

TEST_F(PhoneNumbers, VanityNumbersAndTheTelForm) {
  EXPECT_EQ(vanity_number("1-800-FLOWERS"), "1-800-356-9377");
  EXPECT_EQ(vanity_number("0800 FLOWERS"), "0800 3569377");
  EXPECT_EQ(vanity_number("(617) 555-0100 ext. 12"), "");
  EXPECT_EQ(vanity_number("030 1234567"), "");
  EXPECT_EQ(tel_uri_of("(617) 555-0100", "US"), "tel:+1-617-555-0100");
  EXPECT_EQ(tel_uri_of("030 1234567", "DE"), "tel:+49-30-1234567");
  EXPECT_EQ(tel_uri_of("+49 30 1234567", "US"), "tel:+49-30-1234567");
  EXPECT_EQ(tel_uri_of("(617) 555-0100", ""), "");
  EXPECT_EQ(international_of("(617) 555-0100", "US"), "+1 617-555-0100");
  EXPECT_EQ(international_of("12", "US"), "");
}

TEST_F(PhoneNumbers, AnUnknownRegionReadsTheRunsAsWritten) {
  const std::vector<LineNumber> numbers = numbers_on_line("Kraus  +49 30 1234567", "QQ");
  ASSERT_EQ(numbers.size(), 1u);
  EXPECT_EQ(numbers[0].tel_uri, "");
  EXPECT_EQ(dialed("Kraus  +49 30 1234567", "QQ"), "49301234567");
}

// The sample directory's lines dial what every digit of them dialed, with and without a region.
TEST_F(PhoneNumbers, TheSampleLinesDialAsTheyDid) {
  std::ifstream sample(std::string(TELVANTO_SOURCE_DIR) + "/sample/telvanto.dir");
  int lines = 0;
  for (std::string line; std::getline(sample, line); ++lines) {
    DialDigits digits{};
    extract_digits(line, digits);
    for (const char* region : {"", "US"}) EXPECT_EQ(dialed(line, region), digits.data()) << line << " from " << region;
  }
  EXPECT_EQ(lines, 40);
}

// Without a region, digits that letters set apart are never glued: one run dials all its
// digits, several are a choice each.
TEST_F(PhoneNumbers, WithoutARegionEachRunOfDigitsIsANumber) {
  struct Case {
    std::string line, dialed;
  };
  const Case cases[] = {
      {"Doe, Jane            (555) 010-4477", "5550104477"},
      {"Kraus, Karl          +49 30 1234567", "49301234567"},
      {"Corrigan Plumbing    (412) 555-0139   24 h", "412555013924"},
      {"Handy Anna  0171/1234567", "01711234567"},
      {"Ashford Vet (work)   (503) 555-0188 after hours 24/7, ask", "5035550188 | 247"},
      {"Apt 5 Doe, Jane      555-0188", "5 | 5550188"},
      {"Zwei Nummern: 030 111111 oder 0171 2222222", "030111111 | 01712222222"},
      {"Doe, Jane     tel:+1-617-555-0100;ext=12", "16175550100,,12"},
      {"Doe, Jane     (617) 555-0100 #12", "6175550100,,12"},
      {"No number here", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(dialed(c.line, ""), c.dialed) << c.line;
}

// A run of digits the library reads no number in, or only a part of, is dialed whole.
TEST_F(PhoneNumbers, ARunIsNeverCutInAForeignLayout) {
  struct Case {
    std::string line, region, dialed;
  };
  const Case cases[] = {
      {"Handy Anna  0171/1234567", "US", "01711234567"},
      {"Handy Anna  0171 / 123 45 67", "US", "01711234567"},
      {"Zwei Nummern: 030 111111 oder 0171 2222222", "US", "030111111 | 01712222222"},
      {"Handy Anna  0171/1234567", "DE", "01711234567"},
      {"Zwei Nummern: 030 111111 oder 0171 2222222", "DE", "030111111 | 01712222222"},
      // The run is the one number, also where the library's number runs on past its end.
      {"Doe, Jane     5 (617) 555-0100 ext. 12", "US", "56175550100"},
      // Short runs beside a number are hours, dates and policy numbers, not calls.
      {"Lee           030 1234567 ab 18 Uhr", "DE", "0301234567"},
      {"Lee           030 1234567 seit 12.05.2024", "DE", "0301234567"},
      {"Hargreaves Insurance  (860) 555-0198   policy 44-1187", "US", "8605550198"},
  };
  for (const Case& c : cases) EXPECT_EQ(dialed(c.line, c.region), c.dialed) << c.line << " from " << c.region;
}

TEST_F(PhoneNumbers, VanityNumbersTypedOnALineDialTheirKeypadDigits) {
  struct Case {
    std::string line, region, dialed;
    bool vanity;
  };
  const Case cases[] = {
      {"Flowers       1-800-FLOWERS", "US", "18003569377", true},
      {"Flowers       1 800 FLOWERS", "US", "18003569377", true},
      {"Flowers       1-800-FLOWERS", "", "18003569377", true},
      {"Flowers       1-800-GOT-JUNK", "US", "18004685865", true},
      {"Blumen        0800 FLOWERS", "DE", "08003569377", true},
      // The import's form: the digits are the number, the letters only say what they spell.
      {"Flowers       1-800-356-9377 FLOWERS", "US", "18003569377", false},
      {"Flowers       1-800-356-9377 FLOWERS", "", "18003569377", false},
      // Capitals after a number that is one already, and short words, are no letters of it.
      {"Kraus         030 1234567 PRIVAT", "DE", "0301234567", false},
      {"Kraus         030 1234567 AB", "DE", "0301234567", false},
      {"Kraus         030 1234567 ab Montag", "DE", "0301234567", false},
      {"Joe           555-0142 HOME", "US", "5550142", false},
      {"Joe           555-0142 HOME", "", "5550142", false},
      {"Joe           555-0142 TAXI", "US", "5550142", false},
  };
  for (const Case& c : cases) {
    const std::vector<LineNumber> numbers = numbers_on_line(c.line, c.region);
    ASSERT_EQ(numbers.size(), 1u) << c.line;
    EXPECT_EQ(numbers[0].dial, c.dialed) << c.line << " from " << c.region;
    EXPECT_EQ(numbers[0].vanity, c.vanity) << c.line << " from " << c.region;
  }
}

TEST_F(PhoneNumbers, ExtensionWordsOfTheUsersLanguage) {
  struct Case {
    std::string line, region, language, dialed;
  };
  const Case cases[] = {
      {"Firma         030/12 34 56 Durchwahl 12", "DE", "de", "030123456,,12"},
      {"Firma         030 1234567 App. 23", "DE", "de", "0301234567,,23"},
      {"Firma         030 1234567 Apparat 23", "DE", "de", "0301234567,,23"},
      {"Firma         030 1234567 DW 5", "DE", "de", "0301234567,,5"},
      {"Firma         030 1234567, Durchwahl: 12", "DE", "de", "0301234567,,12"},
      {"Dupont        01 23 45 67 89 poste 12", "FR", "fr", "0123456789,,12"},
      {"Garc¡"
       "a        912 345 678 interno 12",
       "ES", "es", "912345678,,12"},
      {"Rossi         06 1234 5678 interno 3", "IT", "it", "0612345678,,3"},
      {"Jansen        020 123 4567 toestel 12", "NL", "nl", "0201234567,,12"},
      {"Doe, Jane     (617) 555-0100 ext. 12", "US", "en", "6175550100,,12"},
      // Without a region the words still make an extension.
      {"Firma         030/12 34 56 Durchwahl 12", "", "de", "030123456,,12"},
      // A word of the language only before digits and after a number: a name keeps it.
      {"Apparatebau Kunz  030 1234567", "DE", "de", "0301234567"},
      // Another language's words are text.
      {"Firma         030 1234567 toestel 23", "DE", "de", "0301234567"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(dialed(c.line, c.region, c.language), c.dialed) << c.line << " from " << c.region << " in " << c.language;
}

TEST(PhoneLibraryMissing, EveryFunctionFindsNothingAndTheLineDialsEveryDigit) {
  phone_library_use_file("/nonexistent/libtelvanto-phone.so");
  EXPECT_EQ(phone_library(), nullptr);
  EXPECT_EQ(dialed("Kraus, Karl   +49 30 1234567", "US"), "49301234567");
  EXPECT_EQ(vanity_number("1-800-FLOWERS"), "");
  EXPECT_EQ(tel_uri_of("(617) 555-0100", "US"), "");
  phone_library_use_file(TELVANTO_PHONE_LIBRARY);
  EXPECT_NE(phone_library(), nullptr);
}

// Sets the variables for the scope, unsets the others the region looks at.
class LocaleEnvironment {
 public:
  explicit LocaleEnvironment(std::vector<std::pair<const char*, const char*>> settings) {
    for (const char* name : kNames) {
      if (const char* value = std::getenv(name)) kept_.emplace_back(name, value);
      ::unsetenv(name);
    }
    // The machine's own zone stays out of it unless a case names one.
    ::setenv("TZ", "UTC", 1);
    for (const auto& [name, value] : settings) ::setenv(name, value, 1);
    home_region_forget();
  }
  ~LocaleEnvironment() {
    for (const char* name : kNames) ::unsetenv(name);
    for (const auto& [name, value] : kept_) ::setenv(name.c_str(), value.c_str(), 1);
    home_region_forget();
  }

 private:
  static constexpr const char* kNames[] = {"TELVANTO_REGION", "LC_ALL", "LC_TELEPHONE", "LC_ADDRESS",
                                           "LC_MESSAGES",     "LANG",   "TZ",           "TZDIR"};
  std::vector<std::pair<std::string, std::string>> kept_;
};

TEST(HomeRegion, FromTheVariableElseTheLocale) {
  struct Case {
    std::vector<std::pair<const char*, const char*>> environment;
    std::string region;
  };
  const Case cases[] = {
      {{{"LANG", "en_US.UTF-8"}}, "US"},
      {{{"LANG", "de_DE.UTF-8"}}, "DE"},
      {{{"LANG", "en_US.UTF-8"}, {"LC_TELEPHONE", "de_DE.UTF-8"}}, "DE"},
      {{{"LANG", "C"}, {"LC_ADDRESS", "de_DE.UTF-8"}}, "DE"},
      {{{"LC_ALL", "en_US.UTF-8"}, {"LC_TELEPHONE", "de_DE.UTF-8"}}, "US"},
      {{{"LANG", "C.UTF-8"}}, ""},
      {{{"LANG", "POSIX"}}, ""},
      {{}, ""},
      {{{"LANG", "de_DE.UTF-8"}, {"TELVANTO_REGION", "us"}}, "US"},
      {{{"LANG", "de_DE.UTF-8"}, {"TELVANTO_REGION", ""}}, ""},
      {{{"LANG", "de_DE.UTF-8"}, {"TELVANTO_REGION", "USA"}}, ""},
      // A locale of no territory: the country of the time zone, through the tz database.
      {{{"LANG", "C.UTF-8"}, {"TZ", "Europe/Berlin"}}, "DE"},
      {{{"LANG", "POSIX"}, {"TZ", ":America/New_York"}}, "US"},
      {{{"TZ", "Europe/Zurich"}}, "CH"},
      {{{"TZ", "Asia/Tokyo"}}, "JP"},
      {{{"TZ", "UTC"}}, ""},
      {{{"TZ", "CET-1CEST,M3.5.0,M10.5.0/3"}}, ""},
      {{{"TZ", "Nowhere/Atlantis"}}, ""},
      {{{"LANG", "en_US.UTF-8"}, {"TZ", "Europe/Berlin"}}, "US"},
      {{{"LANG", "C"}, {"TZ", "Europe/Berlin"}, {"TELVANTO_REGION", ""}}, ""},
  };
  for (const Case& c : cases) {
    const LocaleEnvironment environment(c.environment);
    std::string said;
    for (const auto& [name, value] : c.environment) said += std::string(name) + "=" + value + " ";
    EXPECT_EQ(home_region(), c.region) << said;
  }
}

TEST(HomeRegion, TheZoneAndItsCountry) {
  const std::string table =
      "# comment\n"
      "DE\t+5230+01322\tEurope/Berlin\tmost of Germany\n"
      "CH,DE,LI\t+4723+00832\tEurope/Zurich\n"
      "US\t+404251-0740023\tAmerica/New_York\tEastern (most areas)\n";
  EXPECT_EQ(region_of_zone("Europe/Berlin", table), "DE");
  EXPECT_EQ(region_of_zone("Europe/Zurich", table), "CH");
  EXPECT_EQ(region_of_zone("America/New_York", table), "US");
  EXPECT_EQ(region_of_zone("America/New", table), "");
  EXPECT_EQ(region_of_zone("", table), "");
  using Settings = std::vector<std::pair<const char*, const char*>>;
  const LocaleEnvironment path(Settings{{"TZ", "/opt/zones/zoneinfo/Europe/Paris"}});
  EXPECT_EQ(time_zone_name(), "Europe/Paris");
  EXPECT_EQ(home_region(), "FR");
}

TEST(HomeRegion, TheLanguageOfTheLocale) {
  struct Case {
    std::vector<std::pair<const char*, const char*>> environment;
    std::string language;
  };
  const Case cases[] = {
      {{{"LANG", "de_DE.UTF-8"}}, "de"},
      {{{"LANG", "en_US.UTF-8"}}, "en"},
      {{{"LANG", "C"}, {"LC_TELEPHONE", "de_DE.UTF-8"}}, "de"},
      {{{"LANG", "C.UTF-8"}}, ""},
      {{}, ""},
  };
  for (const Case& c : cases) {
    const LocaleEnvironment environment(c.environment);
    EXPECT_EQ(home_language(), c.language) << (c.environment.empty() ? "" : c.environment.front().second);
  }
  EXPECT_EQ(language_of_locale("nl_NL.UTF-8"), "nl");
  EXPECT_EQ(language_of_locale("C.UTF-8"), "");
  EXPECT_EQ(language_of_locale("POSIX"), "");
}

TEST(HomeRegion, TheTerritoryOfALocaleName) {
  EXPECT_EQ(region_of_locale("de_DE.UTF-8"), "DE");
  EXPECT_EQ(region_of_locale("de_AT@euro"), "AT");
  EXPECT_EQ(region_of_locale("en_GB"), "GB");
  EXPECT_EQ(region_of_locale("C.UTF-8"), "");
  EXPECT_EQ(region_of_locale("POSIX"), "");
  EXPECT_EQ(region_of_locale("sr_RS.UTF-8@latin"), "RS");
}

}  // namespace
