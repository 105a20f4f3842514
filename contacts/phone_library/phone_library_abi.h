#pragma once
// The plain C interface of libtelvanto-phone.so, the small library of ours that holds the
// phone-number library (and with it ICU and protobuf). The program loads it with dlopen the
// first time a number is dialed, imported or exported, so a start that does none of these
// pays nothing for it. All text is UTF-8 and zero-terminated.

extern "C" {

// Raised whenever a struct or a function below changes; the loader refuses another.
inline constexpr int kPhoneLibraryAbi = 2;

struct TvPhoneMatch {
  int start;           // byte offset of the number in the text
  int length;          // its bytes, the extension included
  char dial[40];       // the digits to dial from the region, the extension left out
  char extension[24];  // the extension's digits, or empty
  char tel_uri[80];    // "tel:+1-617-555-0100;ext=12"
  int country;         // the country calling code: 1, 49
  char national[20];   // the national significant number: "6175550100", "301234567"
  int subscriber;      // digits of it that make a full subscriber number, the area code left out
};

// A number written on its own (a caller's report, a find, a tel: link), read for a user in
// the region; country 0 when it is no possible number there.
struct TvPhoneKey {
  int country;
  char national[20];
  int subscriber;
  int country_written;  // 1 when the text gave the country (+49, 0049), 0 when the region did
};

// The ABI version the library was built with.
int tvphone_abi(void);

// Finds the phone numbers in the text for a user in `region` ("US", "DE"): at most
// `capacity` of them, in order. Returns how many, or -1 when the region is unknown.
int tvphone_find(const char* text, const char* region, TvPhoneMatch* out, int capacity);

// A vanity number ("1-800-FLOWERS") with its letters as the keypad digits, the rest as
// written ("1-800-3569377"); returns 0 and leaves `out` alone when the text is no such number.
int tvphone_vanity(const char* number, char* out, int size);

// The number written on its own (an imported field) as a tel: URI in international form,
// read for a user in `region`; returns 0 when it is not a possible number.
int tvphone_tel_uri(const char* number, const char* region, char* out, int size);

// The same number in international form for people: "+1 617-555-0100".
int tvphone_international(const char* number, const char* region, char* out, int size);

// The number written on its own as `out`; returns 0 when it is no possible number.
int tvphone_key(const char* number, const char* region, TvPhoneKey* out);

// Whether the number written on its own is a valid number in the region.
int tvphone_valid(const char* number, const char* region);
}
