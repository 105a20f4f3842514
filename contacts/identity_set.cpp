/*
 * A fixed-size hash table with linear probing that tells whether the directory already holds an
 * identity. Adding stores a tag and an entry number; a lookup with an equal tag rebuilds that
 * entry's identity from its line in the directory. The set therefore holds good only while the
 * entries keep their numbers and text.
 */
#include "contacts/identity_set.h"

#include <bit>
#include <functional>
#include <string>

#include "contacts/contact_entry.h"
#include "directory/directory.h"

namespace {

// Room for a full directory with the table at most about two-thirds full.
constexpr std::size_t kSlots = std::bit_ceil(static_cast<std::size_t>(kMaxEntries) * 3 / 2);

// The view points into one shared buffer and lasts until the next call, so use it up before asking
// for another entry.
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
  // The new elements are zero, which marks each slot empty.
  set.tags.resize(kSlots);
  set.entries.resize(kSlots);
  for (int k = 0; k < directory().entry_count; ++k) identity_set_add(set, identity_of_entry(k), k);
  return set;
}

namespace {

// The slot the hash starts from, and its tag: other bits of the hash, never 0.
std::size_t first_slot(std::uint32_t hash) { return hash & (kSlots - 1); }
// Setting the lowest bit makes the upper halves 0x1234 and 0x1235 the same tag; comparing the
// identities settles such a tie.
std::uint16_t tag_of(std::uint32_t hash) { return static_cast<std::uint16_t>((hash >> 16) | 1); }

}  // namespace

bool identity_set_contains(const IdentitySet& set, std::string_view identity) {
  const std::uint32_t hash = identity_hash(identity);
  const std::uint16_t tag = tag_of(hash);
  // The mask wraps the last slot round to the first. Only an empty slot ends a search without a
  // match, so the table must never fill up.
  for (std::size_t at = first_slot(hash);; at = (at + 1) & (kSlots - 1)) {
    if (set.tags[at] == 0) return false;
    if (set.tags[at] == tag && identity_of_entry(set.entries[at]) == identity) return true;
  }
}

// Does not look for duplicates: a second entry with the same identity takes a slot of its own.
void identity_set_add(IdentitySet& set, std::string_view identity, int entry) {
  const std::uint32_t hash = identity_hash(identity);
  std::size_t at = first_slot(hash);
  while (set.tags[at] != 0) at = (at + 1) & (kSlots - 1);
  set.tags[at] = tag_of(hash);
  set.entries[at] = entry;
}
