// How long reading vCards takes by itself, in this process: the 19999 cards of bench_import
// (3.0, as a phone's address book exports them), and as many 2.1 cards with quoted-printable
// Latin-1 names, folded lines and grouped labels. The contacts go to a sink, as --import
// takes them; no entry is made of them.
//
//   bench_vcard_read [runs]     (default 41)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/support/directory_lines.h"
#include "bench/support/figures.h"
#include "contacts/vcard_reader.h"

namespace {

constexpr int kContacts = 19999;

struct Person {
  std::string given, family, phone;
};

Person person(int k) {
  const std::string line = directory_line(k);
  const std::size_t comma = line.find(", ");
  const std::size_t name_end = line.find("  ");
  char phone[32];
  std::snprintf(phone, sizeof phone, "(%03d) 555-%04d", 201 + k / 10000, k % 10000);
  return {line.substr(comma + 2, name_end - comma - 2), line.substr(0, comma), phone};
}

// The same cards as bench_import's vCard file.
std::string plain_cards() {
  std::string text;
  for (int k = 0; k < kContacts; ++k) {
    const Person p = person(k);
    text += "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:" + p.given + " " + p.family + "\r\nN:" + p.family + ";" + p.given +
            ";;;\r\nTEL;TYPE=CELL:" + p.phone + "\r\nEMAIL:person" + std::to_string(k) +
            "@example.com\r\nEND:VCARD\r\n";
  }
  return text;
}

std::string old_phone_cards() {
  std::string text;
  for (int k = 0; k < kContacts; ++k) {
    const Person p = person(k);
    text += "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=ISO-8859-1;ENCODING=QUOTED-PRINTABLE:" + p.family + "=E9;" +
            p.given + "=\r\n=FC;;;\r\nTEL;CELL;PREF:" + p.phone + "\r\nitem1.TEL;WORK;VOICE:" + p.phone +
            "\r\nitem1.X-ABLabel:_$!<Assistant>!$_\r\nNOTE:met at the fair\\, 2019\r\n ; folded\r\nEND:VCARD\r\n";
  }
  return text;
}

// Median and fastest time of reading `text`, in milliseconds.
void measure(const char* what, const std::string& text, int runs) {
  std::vector<double> ms;
  std::size_t bytes = 0;
  bool ok = true;
  for (int run = 0; run < runs; ++run) {
    const auto start = std::chrono::steady_clock::now();
    const ContactsRead read = read_vcards(text, [&](Contact& contact) { bytes += contact.name.size(); });
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    ok = ok && read.ok;
  }
  if (!ok || bytes == 0) std::printf("%s: not read\n", what);
  print_figure(std::string(what) + ": time, median", quantile(ms, 0.5), 2, "ms", "");
  print_figure(std::string(what) + ": time, fastest", minimum(ms), 2, "ms", "");
  print_figure(std::string(what) + ": time per card, median", quantile(ms, 0.5) * 1000.0 / kContacts, 3, "us", "");
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 && std::atoi(argv[1]) > 0 ? std::atoi(argv[1]) : 41;
  std::printf("read_vcards on %d cards, %d runs each, the contacts handed to a sink\n", kContacts, runs);
  measure("vCard 3.0", plain_cards(), runs);
  measure("vCard 2.1 quoted-printable", old_phone_cards(), runs);
  return 0;
}
