#pragma once
// The user's home region, for reading and dialing phone numbers: TELVANTO_REGION when it is
// set, else the territory of the locale's telephone category, else of its address category.
#include <string>
#include <string_view>

inline constexpr const char* kRegionVariable = "TELVANTO_REGION";

// "US", "DE", ...; empty where there is none (the C and POSIX locales, TELVANTO_REGION set
// to something that is not two letters). Looked up once.
const std::string& home_region();

// The territory of a locale name: "de_DE.UTF-8" and "de_DE@euro" give "DE"; "C", "POSIX"
// and "C.UTF-8" nothing.
std::string region_of_locale(std::string_view name);

// The region as TELVANTO_REGION writes it ("de" is "DE"); empty when it is not two letters.
std::string region_of_setting(std::string_view value);

// Forgets the region looked up, so the next home_region() looks again (tests).
void home_region_forget();
