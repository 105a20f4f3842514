#include "contacts/contacts_import.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <optional>
#include <string>

#include "contacts/command_input.h"
#include "contacts/contact_entry.h"
#include "contacts/contacts.h"
#include "contacts/home_region.h"
#include "contacts/identity_set.h"
#include "contacts/phone_kinds.h"
#include "directory/directory.h"
#include "directory/directory_file.h"
#include "directory/directory_place.h"
#include "platform/files/file_paths.h"
#include "platform/text/printable_text.h"
#include "platform/files/shared_file.h"
#include "platform/files/user_places.h"

namespace {

struct Tally {
  int added = 0;
  int without_number = 0;     // contacts
  int already_there = 0;      // numbers
  int number_too_long = 0;    // numbers
  int did_not_fit = 0;        // numbers
};

// File names and what files hold reach the terminal escaped, never as control sequences.
void say(const std::string& text) { std::fprintf(stderr, "telvanto: %s\n", printable_text(text).c_str()); }

// Adds the entry unless its number is too long for a line, the directory has it already or
// the directory is full; the tally says which.
void add_entry(const ContactEntry& entry, IdentitySet& identities, Tally& tally) {
  if (entry.problem == EntryProblem::number_too_long) {
    ++tally.number_too_long;
    return;
  }
  static std::string identity;
  entry_identity_into(identity, {entry.text.data(), entry.text.size()});
  if (identity_set_contains(identities, identity)) {
    ++tally.already_there;
  } else if (insert_entry(directory().entry_count, entry.text.data())) {
    if (!entry.original.empty()) entry_set_original(*directory().entries.back(), entry.original);
    identity_set_add(identities, identity, directory().entry_count - 1);
    ++tally.added;
  } else {
    ++tally.did_not_fit;
  }
}

// The contact's entries: one a number, the note after each; an entry of telvanto's own
// export as it was.
void add_contact(const Contact& contact, IdentitySet& identities, Tally& tally) {
  if (std::optional<ContactEntry> own = entry_of_own_export(contact, home_region())) {
    add_entry(*own, identities, tally);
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
    add_entry(entry, identities, tally);
  }
  if (!any_number) ++tally.without_number;
}

std::string plural(int count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string summary(const Tally& tally, const std::string& file) {
  std::string text = "added " + plural(tally.added, "entry", "entries") + " to " + file;
  std::string skipped;
  const auto add = [&](int count, const char* one, const char* many) {
    if (count == 0) return;
    skipped += (skipped.empty() ? "" : ", ") + plural(count, one, many);
  };
  add(tally.without_number, "contact without a phone number", "contacts without a phone number");
  add(tally.already_there, "number already in the directory", "numbers already in the directory");
  add(tally.number_too_long, "number longer than a line", "numbers longer than a line");
  if (tally.did_not_fit > 0)
    add(tally.did_not_fit, "number that did not fit (the directory holds 19999 entries)",
        "numbers that did not fit (the directory holds 19999 entries)");
  return skipped.empty() ? text : text + "; skipped " + skipped;
}

// A dialer that has the directory open shows it as it was read: the new entries come in
// when it saves next.
void tell_open_dialer(const std::string& path, const Tally& tally) {
  const pid_t other = shared_file_other_user(path);
  if (other == 0 || tally.added == 0) return;
  std::string name = process_name(other);
  if (name.empty()) name = "another program";
  say(name + " (process " + std::to_string(other) + ") has " + shown_path(path) +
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
  // A dialer's save and this one take turns; the dialer takes these entries in at its next.
  make_folders(folder_of(path));
  const struct LeaveLockFile {
    ~LeaveLockFile() { shared_file_leave(); }
  } leave_lock_file;
  SharedFileTurn turn(path);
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
    say(shown + " has " + std::to_string(report.long_lines) +
        (report.long_lines == 1 ? " line" : " lines") +
        " longer than 80 characters; saving would split each into several entries, so nothing was"
        " imported (telvanto shows them: save the directory there first)");
    return 1;
  }
  Tally tally;
  IdentitySet identities = identity_set_of_directory();
  const ContactsRead read = read_contacts(
      input->text(), [&](const Contact& contact) { add_contact(contact, identities, tally); },
      [&](std::size_t offset) { command_input_done_before(*input, offset); });
  const bool changed = command_input_changed(*input);
  input.reset();
  identities = {};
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
