// The kinds of numbers in the user's language, labels of the user's own as written.
#include <gtest/gtest.h>

#include <string>

#include "contacts/phone_kinds.h"

namespace {

TEST(PhoneKinds, LabelsInTheUsersLanguage) {
  struct Case {
    std::string label, language, shown;
  };
  const Case cases[] = {
      {"mobile", "de", "Mobil"},
      {"home fax", "de", "Fax privat"},
      {"work fax", "de",
       "Fax gesch\xC3\xA4"
       "ftlich"},
      {"arbeit", "de",
       "Gesch\xC3\xA4"
       "ftlich"},
      {"privat", "de", "Privat"},
      {"Mobiltelefon", "de", "Mobil"},
      {"mobil", "", "mobile"},
      {"privat", "en", "home"},
      {"home fax", "", "home fax"},
      {"fax home", "en", "home fax"},
      {"mobile", "fr", "mobile"},
      {"home", "fr", "domicile"},
      {"home fax", "fr", "fax domicile"},
      {"work", "es", "trabajo"},
      {"mobile", "it", "cellulare"},
      {"home", "nl", "thuis"},
      {"work", "sv", "work"},  // no table of the language: English
      // The user's own, as written.
      {"B\xC3\xBCro Paris", "de", "B\xC3\xBCro Paris"},
      {"Boat", "de", "Boat"},
      {"Mobile Paris", "de", "Mobile Paris"},
      {"", "de", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(label_in_language(c.label, c.language), c.shown) << c.label << " in " << c.language;
}

}  // namespace
