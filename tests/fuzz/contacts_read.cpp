// Contact files: any bytes read as vCard or CSV without a fault, and every phone number of
// every contact either makes no entry (no digits, too long) or an entry of 80 CP437
// characters whose digits are exactly the number's (so no digit of the name is dialed).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const ContactsRead read = read_contacts({reinterpret_cast<const char*>(data), size});
  if (!read.ok && read.error.empty()) std::abort();
  for (const Contact& contact : read.contacts) {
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
