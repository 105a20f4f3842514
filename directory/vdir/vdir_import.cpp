#include "directory/vdir/vdir_import.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "contacts/command_input.h"
#include "contacts/contact_entry.h"
#include "contacts/contacts.h"
#include "contacts/contacts_export.h"
#include "contacts/contacts_import.h"
#include "contacts/identity_set.h"
#include "directory/directory.h"
#include "directory/vdir/card_edit.h"
#include "directory/vdir/vdir.h"
#include "platform/files/file_create_new.h"
#include "platform/files/file_paths.h"
#include "platform/files/user_places.h"
#include "platform/text/printable_text.h"

namespace {

void say(const std::string& text) { std::fprintf(stderr, "telvanto: %s\n", printable_text(text).c_str()); }

std::string plural(int count, const char* one, const char* many) { return counted(count, one, many); }

struct Tally {
  int added = 0;  // numbers
  int cards = 0;
  int without_number = 0;   // contacts
  int already_there = 0;    // numbers
  int number_too_long = 0;  // numbers
  int did_not_fit = 0;      // numbers
};

struct NewCard {
  std::string name, note;
  std::vector<ContactPhone> phones;
};

// The contact's numbers that the folder lacks, each taken in as a row so that a later
// contact with the same number counts as already there.
void take_contact(const Contact& contact, IdentitySet& identities, Tally& tally, std::vector<NewCard>& cards) {
  NewCard card{contact.name, contact.note, {}};
  bool any_number = false;
  static std::string identity;
  for (const ContactPhone& phone : contact.phones) {
    const ContactEntry entry = contact_entry(contact.name, phone, contact.note);
    if (entry.problem == EntryProblem::no_number) continue;
    any_number = true;
    if (entry.problem == EntryProblem::number_too_long) {
      ++tally.number_too_long;
      continue;
    }
    entry_identity_into(identity, {entry.text.data(), entry.text.size()});
    if (identity_set_contains(identities, identity)) {
      ++tally.already_there;
    } else if (insert_entry(directory().entry_count, entry.text.data())) {
      identity_set_add(identities, identity, directory().entry_count - 1);
      card.phones.push_back(phone);
      ++tally.added;
    } else {
      ++tally.did_not_fit;
    }
  }
  if (!any_number) ++tally.without_number;
  if (!card.phones.empty()) cards.push_back(std::move(card));
}

std::string summary(const Tally& tally, const std::string& folder) {
  const std::string text = "added " + plural(tally.added, "number", "numbers") + " to " + folder + " in " +
                           plural(tally.cards, "new card", "new cards");
  const std::string skipped =
      import_skipped_text(tally.without_number, tally.already_there, tally.number_too_long, tally.did_not_fit);
  return skipped.empty() ? text : text + "; skipped " + skipped;
}

std::string input_name(const char* file) { return std::strcmp(file, "-") == 0 ? "standard input" : file; }

void tell_unreadable(const VdirOpenReport& report) {
  for (const VdirUnreadable& card : report.unreadable) say("left alone: " + card.file + ": " + card.reason);
}

}  // namespace

int import_into_vdir(const char* file, const char* folder) {
  std::string error;
  std::optional<CommandInput> input;
  if (!open_command_input(file, input.emplace(), error)) {
    say("cannot read " + error);
    return 1;
  }
  const std::string shown = shown_path(folder);
  VdirOpenReport report;
  if (!vdir_open(folder, report)) {
    say("cannot read " + shown + ": nothing was imported");
    return 1;
  }
  tell_unreadable(report);
  Tally tally;
  std::vector<NewCard> cards;
  IdentitySet identities = identity_set_of_directory();
  const ContactsRead read = read_contacts(
      input->text(), [&](const Contact& contact) { take_contact(contact, identities, tally, cards); },
      [&](std::size_t offset) { command_input_done_before(*input, offset); });
  const bool changed = command_input_changed(*input);
  input.reset();
  vdir_close();
  directory_clear();
  if (changed || !read.ok) {
    say("cannot import " + input_name(file) + ": " + (changed ? "it changed while it was read" : read.error) +
        ", so nothing was imported");
    return 1;
  }
  const std::string rev = rev_now();
  for (const NewCard& card : cards) {
    for (int attempt = 0; attempt < 3; ++attempt) {
      const std::string uid = new_card_uid();
      const FileCreateResult created =
          file_create_new(std::string(folder) + "/" + uid + ".vcf",
                          new_card(uid, card.name, card.phones, card.note, rev), new_file_mode());
      if (created.ok) {
        ++tally.cards;
        break;
      }
      if (!created.name_taken) {
        say(created.reason + ": the import stopped after " + plural(tally.cards, "new card", "new cards"));
        return 1;
      }
    }
  }
  say(summary(tally, shown));
  return tally.did_not_fit > 0 ? 3 : 0;
}

int export_vdir(const char* format, const char* folder) {
  const std::string_view kind = format;
  if (kind != "vcard" && kind != "csv") {
    say("unknown export format '" + std::string(kind) + "': use vcard or csv");
    return 2;
  }
  VdirOpenReport report;
  if (!vdir_open(folder, report)) {
    say(std::string("cannot read ") + folder);
    return 1;
  }
  tell_unreadable(report);
  const std::string out = kind == "vcard" ? vdir_cards_as_read() : directory_as_csv();
  vdir_close();
  directory_clear();
  if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size() || std::fflush(stdout) != 0) {
    say("cannot write the export to standard output");
    return 1;
  }
  return report.cut && kind == "csv" ? 1 : 0;
}
