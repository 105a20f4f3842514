#pragma once
// The user's home region, for reading and dialing phone numbers: TELVANTO_REGION when it is
// set, else the territory of the locale's telephone category, else of its address category,
// else the country of the system's time zone. And the language the user reads, for the words
// of phone numbers and their kinds.
#include <string>
#include <string_view>

inline constexpr const char* kRegionVariable = "TELVANTO_REGION";

// "US", "DE", ...; empty where there is none (the C and POSIX locales in a time zone of no
// country such as UTC, TELVANTO_REGION set to something that is not two letters). Looked up
// once.
const std::string& home_region();

// "de", "fr", ... from the locale of messages, else of the telephone category; empty for the
// C and POSIX locales. Looked up once.
const std::string& home_language();

// The territory of a locale name: "de_DE.UTF-8" and "de_DE@euro" give "DE"; "C", "POSIX"
// and "C.UTF-8" nothing.
std::string region_of_locale(std::string_view name);

// The language of a locale name: "de_DE.UTF-8" gives "de"; "C", "POSIX" and "C.UTF-8" nothing.
std::string language_of_locale(std::string_view name);

// The region as TELVANTO_REGION writes it ("de" is "DE"); empty when it is not two letters.
std::string region_of_setting(std::string_view value);

// The zone's name ("Europe/Berlin") from TZ ("Europe/Berlin", ":Europe/Berlin", a path into
// the zone folder), else from /etc/localtime (a link into the zone folder), else from
// /etc/timezone; empty when none names a zone.
std::string time_zone_name();

// The country of a zone in the tz database's table of zones (zone.tab: "DE<tab>+5230+01322
// <tab>Europe/Berlin"; zone1970.tab, whose first country is the zone's own); empty when the
// table has no such zone.
std::string region_of_zone(std::string_view zone, std::string_view table);

// Forgets the region and language looked up, so the next calls look again (tests).
void home_region_forget();
