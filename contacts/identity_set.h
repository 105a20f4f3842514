#pragma once
// Which entries of the directory an import already has: entries told apart by their
// identity (entry_identity), kept as hashes beside the entry's number, so that a full
// directory costs a quarter of a megabyte rather than a string for each entry. A hash that
// matches is checked against the entry's own identity: two entries that only share a hash
// stay apart.
#include <cstdint>
#include <string_view>
#include <vector>

struct IdentitySet {
  // Open addressing, a power of two in size: a tag of 16 bits of the hash for each slot
  // (0: empty), small enough to stay in the cache, and the entry of each, read only when
  // the tag matches.
  std::vector<std::uint16_t> tags;
  std::vector<std::int32_t> entries;
};

// The hash the set keeps of an identity.
std::uint32_t identity_hash(std::string_view identity);

// The identities of every entry in the directory.
IdentitySet identity_set_of_directory();

// Whether an entry of the set has this identity.
bool identity_set_contains(const IdentitySet& set, std::string_view identity);

// Adds directory entry `entry`, whose identity this is.
void identity_set_add(IdentitySet& set, std::string_view identity, int entry);
