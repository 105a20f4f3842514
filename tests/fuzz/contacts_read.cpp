// Contact files: any bytes read as vCard or CSV without a fault, and every phone number of
// every contact either makes no entry (no digits, too long) or an entry of 80 CP437
// characters whose digits are exactly the number's (so no digit of the name is dialed); the
// contacts handed one by one to a sink are the same, and no field is longer than the bound.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "contacts/contact_entry.h"
#include "contacts/contacts.h"

namespace {

std::string ascii_digits(std::string_view text) {
  std::string digits;
  for (char ch : text) {
    if (ch >= '0' && ch <= '9') digits += ch;
  }
  return digits;
}

bool same(const Contact& a, const Contact& b) {
  if (a.name != b.name || a.note != b.note || a.phones.size() != b.phones.size()) return false;
  for (std::size_t i = 0; i < a.phones.size(); ++i) {
    if (a.phones[i].label != b.phones[i].label || a.phones[i].number != b.phones[i].number) return false;
  }
  return true;
}

// A field is cut before its character set is converted, which may make a byte three: a
// name joins up to three such parts (family, given, middle or additional) with ", " and " ";
// a number may get " ext. " before its extension.
constexpr std::size_t kMostConverted = 3 * kMostFieldBytes;
bool within_bounds(const Contact& contact) {
  if (contact.name.size() > 3 * kMostConverted + 3 || contact.note.size() > kMostConverted) return false;
  for (const ContactPhone& phone : contact.phones) {
    if (phone.number.size() > kMostConverted + 6) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const ContactsRead read = read_contacts(text);
  if (!read.ok && read.error.empty()) std::abort();
  std::vector<Contact> handed;
  const ContactsRead streamed = read_contacts(text, [&](const Contact& contact) { handed.push_back(contact); });
  if (streamed.ok != read.ok || !streamed.contacts.empty()) std::abort();
  if (read.ok && handed.size() != read.contacts.size()) std::abort();
  for (std::size_t i = 0; read.ok && i < handed.size(); ++i) {
    if (!same(handed[i], read.contacts[i])) std::abort();
  }
  for (const Contact& contact : read.contacts) {
    if (!within_bounds(contact)) std::abort();
    for (const ContactPhone& phone : contact.phones) {
      const ContactEntry entry = contact_entry(contact.name, phone);
      if (entry.problem != EntryProblem::none) continue;
      const std::string_view text(entry.text.data(), entry.text.size());
      if (text.find('\0') != std::string_view::npos) std::abort();
      if (line_digits(text) != ascii_digits(phone.number)) std::abort();
    }
  }
  return 0;
}
