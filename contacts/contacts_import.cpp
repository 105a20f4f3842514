#include "contacts/contacts_import.h"

#include <bit>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "contacts/command_input.h"
#include "contacts/contact_entry.h"
#include "contacts/contacts.h"
#include "contacts/home_region.h"
#include "contacts/identity_set.h"
#include "contacts/phone_kinds.h"
#include "contacts/phone_numbers.h"
#include "directory/directory.h"
#include "directory/directory_file.h"
#include "directory/directory_place.h"
#include "platform/files/file_paths.h"
#include "platform/files/shared_file.h"
#include "platform/files/user_places.h"
#include "platform/text/printable_text.h"

namespace {

struct Tally {
  int added = 0;
  int without_number = 0;   // contacts
  int already_there = 0;    // numbers
  int number_too_long = 0;  // numbers
  int did_not_fit = 0;      // numbers
  // "Kraus, Karl: +49 30 1234567 is in the directory as Mueller, Juergen": a number added
  // that an entry under another name holds already.
  std::vector<std::string> under_another_name;
};

// The most numbers under another name that the summary names one by one.
constexpr std::size_t kNamedDuplicates = 20;
// The number table's first size; it doubles when it is two-thirds full.
constexpr std::size_t kFirstOwnerSlots = 1024;

// The directory's numbers, each with the first entry that holds it: a number in another form
// ("030 1234567", "+49 30 1234567") is the same number (number_match.h) where the phone
// library reads both, by its digits otherwise. Kept as 64-bit hashes of the number in a
// table of open addressing, its size a power of two: a third of a megabyte for a full
// directory.
struct NumberOwners {
  std::vector<std::uint64_t> hashes = std::vector<std::uint64_t>(kFirstOwnerSlots);  // 0: empty
  std::vector<std::int32_t> entries = std::vector<std::int32_t>(kFirstOwnerSlots);
  std::size_t used = 0;
};

std::uint64_t owner_key(const NumberKey& key) {
  constexpr std::uint64_t kMix = 0x9E3779B97F4A7C15ULL;
  const std::uint64_t country = static_cast<std::uint64_t>(key.country) * kMix;
  const std::uint64_t hash =
      key.country != 0 ? std::hash<std::string>{}(key.national) ^ country : std::hash<std::string>{}(key.digits);
  return hash | 1;
}

// The first entry that holds the number, or -1.
int owner_of(const NumberOwners& owners, std::uint64_t key) {
  const std::size_t mask = owners.hashes.size() - 1;
  for (std::size_t at = key & mask;; at = (at + 1) & mask) {
    if (owners.hashes[at] == 0) return -1;
    if (owners.hashes[at] == key) return owners.entries[at];
  }
}

void put_owner(NumberOwners& owners, std::uint64_t key, int entry) {
  const std::size_t mask = owners.hashes.size() - 1;
  std::size_t at = key & mask;
  while (owners.hashes[at] != 0) at = (at + 1) & mask;
  owners.hashes[at] = key;
  owners.entries[at] = entry;
  ++owners.used;
}

void add_owner(NumberOwners& owners, std::uint64_t key, int entry) {
  if (owner_of(owners, key) >= 0) return;
  if (owners.used + 1 > owners.hashes.size() / 3 * 2) {
    NumberOwners larger;
    larger.hashes.assign(owners.hashes.size() * 2, 0);
    larger.entries.assign(owners.entries.size() * 2, 0);
    for (std::size_t k = 0; k < owners.hashes.size(); ++k) {
      if (owners.hashes[k] != 0) put_owner(larger, owners.hashes[k], owners.entries[k]);
    }
    owners = std::move(larger);
  }
  put_owner(owners, key, entry);
}

// A name as the comparison takes it: its kind "(mobile)", case and the width of blank runs
// aside.
std::string bare_name(std::string_view name) {
  if (name.ends_with(')')) {
    if (const std::size_t open = name.rfind(" ("); open != std::string_view::npos) name = name.substr(0, open);
  }
  std::string bare;
  for (const char ch : name) {
    if (ch == ' ' && (bare.empty() || bare.back() == ' ')) continue;
    bare += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  }
  return bare;
}

std::string name_of_entry(int entry) {
  return entry_name({directory().entries[static_cast<std::size_t>(entry)]->text.data(), kLineWidth});
}

NumberOwners owners_of_directory() {
  NumberOwners owners;
  for (int k = 0; k < directory().entry_count; ++k) {
    const std::string_view line(directory().entries[static_cast<std::size_t>(k)]->text.data(), kLineWidth);
    for (const LineNumber& number : numbers_on_line(line, home_region(), home_language()))
      add_owner(owners, owner_key(number.key), k);
  }
  return owners;
}

// File names and what files hold reach the terminal escaped, never as control sequences.
void say(const std::string& text) { std::fprintf(stderr, "telvanto: %s\n", printable_text(text).c_str()); }

struct Directory {
  IdentitySet identities;
  NumberOwners owners;
};

// Whether the number of the entry is in the directory: under the same name it is there
// already; under another one it is added, and the summary names both.
bool number_is_there(const ContactEntry& entry, std::string_view number, std::uint64_t key, Directory& directory,
                     Tally& tally) {
  const int owner = owner_of(directory.owners, key);
  if (owner < 0) return false;
  const std::string name = entry_name({entry.text.data(), entry.text.size()});
  const std::string owner_name = name_of_entry(owner);
  if (bare_name(owner_name) == bare_name(name)) return true;
  tally.under_another_name.push_back(name + ": " + std::string(number) + " is in the directory as " + owner_name);
  return false;
}

// Adds the entry unless its number is too long for a line, the directory has it already or
// the directory is full; the tally says which.
void add_entry(const ContactEntry& entry, std::string_view number, Directory& directory_now, Tally& tally) {
  if (entry.problem == EntryProblem::number_too_long) {
    ++tally.number_too_long;
    return;
  }
  static std::string identity;
  entry_identity_into(identity, {entry.text.data(), entry.text.size()});
  const std::uint64_t key = number.empty() ? 0 : owner_key(number_key_of(number, home_region()));
  if (identity_set_contains(directory_now.identities, identity) ||
      (!number.empty() && number_is_there(entry, number, key, directory_now, tally))) {
    ++tally.already_there;
  } else if (insert_entry(directory().entry_count, entry.text.data())) {
    if (!entry.original.empty()) entry_set_original(*directory().entries.back(), entry.original);
    identity_set_add(directory_now.identities, identity, directory().entry_count - 1);
    if (!number.empty()) add_owner(directory_now.owners, key, directory().entry_count - 1);
    ++tally.added;
  } else {
    ++tally.did_not_fit;
  }
}

// The contact's entries: one a number, the note after each; an entry of telvanto's own
// export as it was.
void add_contact(const Contact& contact, Directory& directory_now, Tally& tally) {
  if (std::optional<ContactEntry> own = entry_of_own_export(contact, home_region())) {
    add_entry(*own, {}, directory_now, tally);
    return;
  }
  bool any_number = false;
  static ContactPhone shown;
  for (const ContactPhone& phone : contact.phones) {
    // The kind in the user's language; a label of the user's own as written.
    shown.number = phone.number;
    shown.label = label_in_language(phone.label, home_language());
    const ContactEntry entry = contact_entry(contact.name, shown, contact.note);
    if (entry.problem == EntryProblem::no_number) continue;
    any_number = true;
    add_entry(entry, phone.number, directory_now, tally);
  }
  if (!any_number) ++tally.without_number;
}

std::string plural(int count, const char* one, const char* many) { return counted(count, one, many); }

std::string summary(const Tally& tally, const std::string& file) {
  const std::string text = "added " + plural(tally.added, "entry", "entries") + " to " + file;
  const std::string skipped =
      import_skipped_text(tally.without_number, tally.already_there, tally.number_too_long, tally.did_not_fit);
  return skipped.empty() ? text : text + "; skipped " + skipped;
}

void say_numbers_under_another_name(const Tally& tally) {
  const std::vector<std::string>& named = tally.under_another_name;
  for (std::size_t k = 0; k < named.size() && k < kNamedDuplicates; ++k) say(named[k]);
  if (named.size() > kNamedDuplicates)
    say("and " + plural(static_cast<int>(named.size() - kNamedDuplicates), "more number", "more numbers") +
        " in the directory under another name");
}

// A dialer that has the directory open shows it as it was read: the new entries come in
// when it saves next.
void tell_open_dialer(const std::string& path, const Tally& tally) {
  const pid_t other = shared_file_other_user(path);
  if (other == 0 || tally.added == 0) return;
  say(process_named(other, "another program") + " has " + shown_path(path) +
      " open: it takes these entries in when it saves next");
}

std::string input_name(const char* file) { return std::strcmp(file, "-") == 0 ? "standard input" : file; }

// The directory is read first, then each contact is added as it is read: the contacts are
// never all held at once. Only a complete read is saved.
int import_into_directory(const char* file) {
  std::string error;
  std::optional<CommandInput> input;
  if (!open_command_input(file, input.emplace(), error)) {
    say("cannot read " + error);
    return 1;
  }
  const std::string path = default_directory_file();
  const std::string shown = shown_path(path);
  if (const std::string refusal = data_folder_refusal(); !refusal.empty())
    say(shown_path(user_data_folder()) + " was not used, as " + refusal + "; the directory is " + shown +
        " in the current folder");
  // A dialer's save and this one take turns; the dialer takes these entries in at its next.
  make_folders(folder_of(path));
  const struct LeaveLockFile {
    ~LeaveLockFile() { shared_file_leave(); }
  } leave_lock_file;
  SharedFileTurn turn(path, [&](pid_t holder) {
    say(process_named(holder, "another program") + " holds the turn to write " + shown + "; waiting for it, " +
        std::to_string(kTurnWaitSeconds) + " seconds at most");
  });
  LoadReport report;
  const DirectoryOpen opened = open_directory_file(path.c_str(), report);
  if (opened == DirectoryOpen::unreadable) {
    say(std::string("cannot read ") + shown + ": nothing was imported");
    return 1;
  }
  if (report.cut) {
    say(shown + " has more lines than the directory holds (" + std::to_string(kMaxEntries) +
        " entries); saving it would lose the rest, so nothing was imported");
    return 1;
  }
  if (report.long_lines > 0) {
    say(shown + " has " + std::to_string(report.long_lines) + (report.long_lines == 1 ? " line" : " lines") +
        " longer than 80 characters; saving would split each into several entries, so nothing was"
        " imported (telvanto shows them: save the directory there first)");
    return 1;
  }
  Tally tally;
  Directory directory_now{.identities = identity_set_of_directory(), .owners = owners_of_directory()};
  const ContactsRead read = read_contacts(
      input->text(), [&](const Contact& contact) { add_contact(contact, directory_now, tally); },
      [&](std::size_t offset) { command_input_done_before(*input, offset); });
  const bool changed = command_input_changed(*input);
  input.reset();
  directory_now = {};
  if (changed) {
    say("cannot import " + input_name(file) + ": it changed while it was read, so nothing was imported");
    return 1;
  }
  if (!read.ok) {
    say("cannot import " + input_name(file) + ": " + read.error);
    return 1;
  }
  if (tally.added > 0) {
    const SaveReport saved = write_directory_file(path.c_str());
    if (!saved.ok) {
      say("nothing was imported: " + saved.reason);
      return 1;
    }
  }
  say(summary(tally, shown));
  say_numbers_under_another_name(tally);
  tell_open_dialer(path, tally);
  return tally.did_not_fit > 0 ? 3 : 0;
}

}  // namespace

int import_contacts(const char* file) {
  int code = 1;
  try {
    code = import_into_directory(file);
  } catch (const std::bad_alloc&) {
    directory_clear();
    say("not enough memory to import " + input_name(file) + ": nothing was imported");
    return 1;
  }
  directory_clear();
  return code;
}

std::string counted(int count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string import_skipped_text(int without_number, int already_there, int number_too_long, int did_not_fit) {
  std::string skipped;
  const auto add = [&](int count, const char* one, const char* many) {
    if (count == 0) return;
    skipped += (skipped.empty() ? "" : ", ") + counted(count, one, many);
  };
  add(without_number, "contact without a phone number", "contacts without a phone number");
  add(already_there, "number already in the directory", "numbers already in the directory");
  add(number_too_long, "number longer than a line", "numbers longer than a line");
  add(did_not_fit, "number that did not fit (the directory holds 19999 entries)",
      "numbers that did not fit (the directory holds 19999 entries)");
  return skipped;
}
