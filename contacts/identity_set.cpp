#include "contacts/identity_set.h"

#include <bit>
#include <functional>
#include <string>

#include "contacts/contact_entry.h"
#include "directory/directory.h"

namespace {

// Room for a full directory with the table at most about two-thirds full.
constexpr std::size_t kSlots = std::bit_ceil(static_cast<std::size_t>(kMaxEntries) * 3 / 2);

std::string_view identity_of_entry(int entry) {
  static std::string identity;
  entry_identity_into(identity, {directory().entries[static_cast<std::size_t>(entry)]->text.data(), kLineWidth});
  return identity;
}

}  // namespace

std::uint32_t identity_hash(std::string_view identity) {
  return static_cast<std::uint32_t>(std::hash<std::string_view>{}(identity));
}

IdentitySet identity_set_of_directory() {
  IdentitySet set;
  set.slots.resize(kSlots);
  for (int k = 0; k < directory().entry_count; ++k) identity_set_add(set, identity_of_entry(k), k);
  return set;
}

bool identity_set_contains(const IdentitySet& set, std::string_view identity) {
  const std::uint32_t hash = identity_hash(identity);
  const std::size_t mask = set.slots.size() - 1;
  for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
    const IdentitySet::Slot& slot = set.slots[at];
    if (slot.entry < 0) return false;
    if (slot.hash == hash && identity_of_entry(slot.entry) == identity) return true;
  }
}

void identity_set_add(IdentitySet& set, std::string_view identity, int entry) {
  const std::uint32_t hash = identity_hash(identity);
  const std::size_t mask = set.slots.size() - 1;
  std::size_t at = hash & mask;
  while (set.slots[at].entry >= 0) at = (at + 1) & mask;
  set.slots[at] = {hash, entry};
}
