#include "directory/vdir/vdir.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <map>
#include <optional>
#include <unordered_map>

#include "contacts/contact_entry.h"
#include "contacts/home_region.h"
#include "contacts/vcard_reader.h"
#include "directory/directory_file_encoding.h"
#include "directory/hidden_characters.h"
#include "directory/vdir/row_fields.h"
#include "platform/files/file_create_new.h"
#include "platform/files/file_paths.h"
#include "platform/files/file_replace.h"

namespace {

// What tells a file changed without reading it.
struct Stamp {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = -1;
  timespec modified{}, changed{};

  bool operator==(const Stamp& other) const {
    return device == other.device && inode == other.inode && size == other.size &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec &&
           changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
  }
};

Stamp stamp_of(const struct stat& info) { return {info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim}; }

struct Card {
  std::string file;   // its name in the folder
  std::string bytes;  // as read or written last: the base a merge works from
  Stamp stamp;
  bool readable = true;
  bool present = true;    // false once the file is gone and its rows with it
  std::vector<int> rows;  // its rows as made last
};

struct Row {
  int card = -1;
  int tel = 0;                           // the contact's phone index, which is the TEL's among the card's TELs
  std::string text;                      // the row as made, in UTF-8, without the blanks at its end
  const DirectoryLine* entry = nullptr;  // its entry, for as long as row_of has it
};

struct Vdir {
  bool open = false;
  std::string folder;
  std::vector<Card> cards;
  std::unordered_map<std::string, int> card_of_file;
  std::vector<Row> rows;
  std::unordered_map<const DirectoryLine*, int> row_of;
  std::vector<int> deleted;  // rows whose entries the user deleted since the last save
};

Vdir vdir;

std::string path_of(const std::string& file) { return vdir.folder + "/" + file; }

// The card files of the folder: *.vcf that are not dot files (a save's temporary files,
// vdirsyncer's and this program's, are dot files or end in .tmp).
bool list_cards(const std::string& folder, std::vector<std::string>& names) {
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return false;
  while (const dirent* item = readdir(dir)) {
    const std::string_view name = item->d_name;
    if (name.starts_with('.') || !name.ends_with(".vcf") || name.size() == 4) continue;
    names.emplace_back(name);
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  return true;
}

enum class FileRead { ok, gone, failed };

FileRead read_card_file(const std::string& path, std::string& bytes, Stamp& stamp, std::string& error) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    error = std::strerror(errno);
    return errno == ENOENT ? FileRead::gone : FileRead::failed;
  }
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    error = "is not a file";
    close(fd);
    return FileRead::failed;
  }
  // Read into one buffer kept for every card, then copied at its size: a card's bytes
  // take no more memory than the card.
  static std::string buffer;
  buffer.resize(static_cast<std::size_t>(info.st_size) + 1);
  std::size_t got = 0;
  for (;;) {
    if (got == buffer.size()) buffer.resize(got * 2);  // the file grew since fstat
    const ssize_t n = read(fd, buffer.data() + got, buffer.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = std::strerror(errno);
      close(fd);
      return FileRead::failed;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  bytes.assign(buffer.data(), got);
  fstat(fd, &info);
  close(fd);
  stamp = stamp_of(info);
  return FileRead::ok;
}

std::string row_text(const DirectoryLine& line) {
  std::string text;
  append_cells_utf8(text, line, kLineWidth);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Adds a row of the card to the end of directory(); false when the list is full.
bool add_row(int card, int tel, const ContactEntry& entry) {
  if (!insert_entry(directory().entry_count, entry.text.data())) return false;
  DirectoryLine& line = *directory().entries.back();
  if (!entry.original.empty()) entry_set_original(line, entry.original);
  const int row = static_cast<int>(vdir.rows.size());
  vdir.row_of[&line] = row;
  vdir.rows.push_back({card, tel, row_text(line), &line});
  vdir.cards[static_cast<std::size_t>(card)].rows.push_back(row);
  return true;
}

// The card's rows, added to directory() as the import adds a contact's entries. Returns
// false with `reason` for a file that is not one card.
bool add_rows(int card, std::string& reason, bool& cut) {
  vdir.cards[static_cast<std::size_t>(card)].rows.clear();
  const ContactsRead read = read_vcards(vdir.cards[static_cast<std::size_t>(card)].bytes);
  if (!read.ok) {
    reason = read.error;
    return false;
  }
  if (read.contacts.size() != 1) {
    reason = read.contacts.empty() ? "holds no card" : "holds " + std::to_string(read.contacts.size()) + " cards";
    return false;
  }
  const Contact& contact = read.contacts.front();
  if (const std::optional<ContactEntry> own = entry_of_own_export(contact, home_region())) {
    cut = !add_row(card, 0, *own) || cut;
    return true;
  }
  for (std::size_t i = 0; i < contact.phones.size(); ++i) {
    const ContactEntry entry = contact_entry(contact.name, contact.phones[i], contact.note);
    if (entry.problem != EntryProblem::none) continue;
    cut = !add_row(card, static_cast<int>(i), entry) || cut;
  }
  return true;
}

// Reads the file as a new card of the state and adds its rows.
void take_card(const std::string& file, VdirOpenReport& report) {
  Card card;
  card.file = file;
  std::string error;
  const FileRead read = read_card_file(path_of(file), card.bytes, card.stamp, error);
  if (read == FileRead::gone) return;
  const int index = static_cast<int>(vdir.cards.size());
  vdir.card_of_file[file] = index;
  vdir.cards.push_back(std::move(card));
  if (read == FileRead::failed || !add_rows(index, error, report.cut)) {
    vdir.cards.back().readable = false;
    vdir.cards.back().bytes.clear();
    report.unreadable.push_back({file, error});
    return;
  }
  ++report.cards;
}

// Takes the entries of these cards out of directory(), in one pass over the list.
void remove_rows_of(const std::vector<bool>& cards) {
  DirectoryList& list = directory();
  std::erase_if(list.entries, [&](const std::unique_ptr<DirectoryLine>& entry) {
    const auto found = vdir.row_of.find(entry.get());
    if (found == vdir.row_of.end()) return false;
    const int card = vdir.rows[static_cast<std::size_t>(found->second)].card;
    if (card < 0 || !cards[static_cast<std::size_t>(card)]) return false;
    vdir.row_of.erase(found);
    return true;
  });
  list.entry_count = static_cast<std::int16_t>(list.entries.size());
}

void remove_entry(const DirectoryLine* entry) {
  const DirectoryList& list = directory();
  for (int k = 0; k < list.entry_count; ++k) {
    if (list.entries[static_cast<std::size_t>(k)].get() == entry) {
      vdir.row_of.erase(entry);
      delete_entry(k);
      return;
    }
  }
}

// ---- Changes ----------------------------------------------------------------------------

struct Changes {
  std::map<int, CardChange> cards;  // by card
  std::vector<const DirectoryLine*> new_rows;
  std::vector<int> unwritten;  // cards with rows edited only where a card keeps nothing of it
};

Changes changes_now() {
  Changes changes;
  for (const auto& entry : directory().entries) {
    const auto found = vdir.row_of.find(entry.get());
    if (found == vdir.row_of.end()) {
      if (!row_text(*entry).empty()) changes.new_rows.push_back(entry.get());
      continue;
    }
    const Row& row = vdir.rows[static_cast<std::size_t>(found->second)];
    const std::string text = row_text(*entry);
    if (text == row.text) continue;
    const RowFields was = row_fields(row.text);
    const RowFields now = row_fields(text);
    // Only the name, the kind and the number go back to the card: a row whose edit
    // changed none of them (its note, its blanks) leaves the card as it is.
    TelChange tel{.tel = row.tel, .remove = false, .number = {}, .label = {}};
    if (now.number != was.number && !now.number.empty()) tel.number = now.number;
    if (now.label != was.label) tel.label = now.label;
    if (!tel.number && !tel.label && now.name == was.name) {
      changes.unwritten.push_back(row.card);
      continue;
    }
    CardChange& change = changes.cards[row.card];
    if (tel.number || tel.label) change.tels.push_back(tel);
    if (now.name != was.name) change.name = now.name;
  }
  for (const int r : vdir.deleted) {
    const Row& row = vdir.rows[static_cast<std::size_t>(r)];
    if (row.card >= 0)
      changes.cards[row.card].tels.push_back({.tel = row.tel, .remove = true, .number = {}, .label = {}});
  }
  return changes;
}

}  // namespace

std::string rev_now() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
  return text;
}

std::string new_card_uid() {
  std::array<unsigned char, 16> bytes{};
  if (getrandom(bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size())) {
    for (auto& byte : bytes) byte = static_cast<unsigned char>(std::rand());
  }
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
  constexpr std::string_view kHex = "0123456789abcdef";
  std::string uuid;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) uuid += '-';
    uuid += kHex[bytes[i] >> 4];
    uuid += kHex[bytes[i] & 15];
  }
  return uuid;
}

namespace {

void forget_deleted_rows_of(int card) {
  std::erase_if(vdir.deleted, [&](int r) { return vdir.rows[static_cast<std::size_t>(r)].card == card; });
}

// The card's rows made again from its bytes (none once it is gone).
void remake_rows(int card, bool& cut) {
  std::vector<bool> which(vdir.cards.size(), false);
  which[static_cast<std::size_t>(card)] = true;
  remove_rows_of(which);
  forget_deleted_rows_of(card);
  Card& entry = vdir.cards[static_cast<std::size_t>(card)];
  if (!entry.present) return;
  std::string reason;
  entry.readable = add_rows(card, reason, cut);
}

void set_written(int card, const std::string& bytes) {
  Card& entry = vdir.cards[static_cast<std::size_t>(card)];
  entry.bytes = bytes;
  struct stat info {};
  if (stat(path_of(entry.file).c_str(), &info) == 0) entry.stamp = stamp_of(info);
}

void set_gone(int card) {
  Card& entry = vdir.cards[static_cast<std::size_t>(card)];
  entry.present = false;
  entry.bytes.clear();
  vdir.card_of_file.erase(entry.file);
}

std::string name_in(std::string_view bytes) {
  const ContactsRead read = read_vcards(bytes);
  return read.ok && !read.contacts.empty() ? read.contacts.front().name : std::string();
}

// Writes one card's change; false with the reason when the file could not be written.
bool save_card(int card, const CardChange& change, const std::string& rev, const ClashQuestion& ask,
               const GoneQuestion& ask_gone, VdirSaveReport& report) {
  Card& entry = vdir.cards[static_cast<std::size_t>(card)];
  const std::string path = path_of(entry.file);
  std::string theirs, error;
  Stamp stamp;
  const FileRead read = read_card_file(path, theirs, stamp, error);
  if (read == FileRead::failed) {
    report.reason = entry.file + ": " + error;
    return false;
  }
  const bool gone = read == FileRead::gone;
  if (gone) {
    if (!ask_gone(entry.file, name_in(entry.bytes))) {
      set_gone(card);
      return true;
    }
    theirs = entry.bytes;
  } else if (theirs != entry.bytes) {
    ++report.merged;
  }
  const EditedCard edited = edit_card(entry.bytes, theirs, change, rev, ask);
  if (edited.remove_file) {
    if (!gone && unlink(path.c_str()) != 0 && errno != ENOENT) {
      report.reason = entry.file + ": " + std::strerror(errno);
      return false;
    }
    ++report.removed;
    set_gone(card);
    return true;
  }
  if (gone) {
    const FileCreateResult created = file_create_new(path, edited.bytes, new_file_mode());
    if (!created.ok) {
      report.reason = created.reason;
      return false;
    }
  } else if (const FileReplaceResult replaced = file_replace(path, edited.bytes); !replaced.ok) {
    report.reason = replaced.reason;
    return false;
  }
  ++report.written;
  set_written(card, edited.bytes);
  return true;
}

// A new card for a new row; false with the reason when it could not be made.
bool save_new_row(const DirectoryLine* entry, const std::string& rev, VdirSaveReport& report, bool& cut) {
  const RowFields fields = row_fields(row_text(*entry));
  if (fields.number.empty()) {
    ++report.without_number;  // no card is made of it; it stays as it is
    return true;
  }
  for (int attempt = 0; attempt < 3; ++attempt) {
    const std::string uid = new_card_uid();
    const std::string file = uid + ".vcf";
    const std::string bytes = new_card(uid, fields.name, fields.number, fields.label, fields.note, rev);
    const FileCreateResult created = file_create_new(path_of(file), bytes, new_file_mode());
    if (!created.ok && created.name_taken) continue;
    if (!created.ok) {
      report.reason = created.reason;
      return false;
    }
    remove_entry(entry);
    const int card = static_cast<int>(vdir.cards.size());
    vdir.cards.push_back({file, bytes, {}, true, true, {}});
    vdir.card_of_file[file] = card;
    set_written(card, bytes);
    std::string reason;
    add_rows(card, reason, cut);
    ++report.created;
    return true;
  }
  report.reason = "no free name for a new card";
  return false;
}

// Whether a row of the card was edited or deleted here since it was made.
bool card_has_changes(int card) {
  for (const int r : vdir.cards[static_cast<std::size_t>(card)].rows) {
    const Row& row = vdir.rows[static_cast<std::size_t>(r)];
    const auto found = row.entry != nullptr ? vdir.row_of.find(row.entry) : vdir.row_of.end();
    if (found == vdir.row_of.end() || found->second != r || row_text(*row.entry) != row.text) return true;
  }
  return false;
}

// Takes in the card file's change on disk: its rows are to be made again (`remake`) when it
// changed, is new, or is gone; a card with changes here waits for the save. Returns
// whether the list changes.
bool take_in_file(const std::string& name, std::vector<bool>& remake, std::vector<std::string>& added) {
  const auto known = vdir.card_of_file.find(name);
  struct stat info {};
  const bool there = stat(path_of(name).c_str(), &info) == 0;
  if (known == vdir.card_of_file.end()) {
    if (!there) return false;
    added.push_back(name);
    return true;
  }
  const int card = known->second;
  Card& entry = vdir.cards[static_cast<std::size_t>(card)];
  if (there && stamp_of(info) == entry.stamp) return false;
  if (card_has_changes(card)) return false;  // the save merges what changed there
  if (!there) {
    set_gone(card);
    remake[static_cast<std::size_t>(card)] = true;
    return true;
  }
  std::string bytes, error;
  Stamp stamp;
  if (read_card_file(path_of(name), bytes, stamp, error) != FileRead::ok) return false;
  entry.stamp = stamp;
  if (bytes == entry.bytes && entry.readable) return false;
  entry.bytes = std::move(bytes);
  entry.readable = true;
  remake[static_cast<std::size_t>(card)] = true;
  return true;
}

}  // namespace

bool is_vdir_folder(const std::string& path) {
  struct stat info {};
  return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool vdir_open(const std::string& folder, VdirOpenReport& report) {
  vdir_close();
  std::vector<std::string> names;
  if (!list_cards(folder, names)) return false;
  vdir.open = true;
  vdir.folder = folder;
  while (vdir.folder.size() > 1 && vdir.folder.back() == '/') vdir.folder.pop_back();
  report.folder = vdir.folder;
  directory_clear();
  directory_format() = FileFormat{.crlf = false, .utf8 = true, .bom = false, .ascii = false};
  expect_entries(static_cast<int>(names.size()));
  vdir.cards.reserve(names.size());
  vdir.rows.reserve(names.size());
  for (const std::string& name : names) take_card(name, report);
  sort_directory(1, directory().entry_count);
  report.rows = directory().entry_count;
  return true;
}

bool vdir_is_open() { return vdir.open; }
const std::string& vdir_folder() { return vdir.folder; }

void vdir_entry_deleted(const DirectoryLine* entry) {
  const auto found = vdir.row_of.find(entry);
  if (found == vdir.row_of.end()) return;
  vdir.deleted.push_back(found->second);
  vdir.row_of.erase(found);
}

bool vdir_has_changes() {
  const Changes changes = changes_now();
  return !changes.cards.empty() || !changes.new_rows.empty();
}

VdirSaveReport vdir_save(const ClashQuestion& ask, const GoneQuestion& ask_gone) {
  VdirSaveReport report;
  const Changes changes = changes_now();
  const std::string rev = rev_now();
  bool cut = false;
  for (const auto& [card, change] : changes.cards) {
    if (!save_card(card, change, rev, ask, ask_gone, report)) {
      report.ok = false;
      continue;
    }
    remake_rows(card, cut);
  }
  // Their rows show the card again as it is.
  for (const int card : changes.unwritten) {
    if (!changes.cards.contains(card)) remake_rows(card, cut);
  }
  for (const DirectoryLine* entry : changes.new_rows) {
    if (!save_new_row(entry, rev, report, cut)) report.ok = false;
  }
  sort_directory(1, directory().entry_count);
  return report;
}

VdirRowKey vdir_row_key(const DirectoryLine* entry) {
  const auto found = vdir.row_of.find(entry);
  if (found == vdir.row_of.end()) return {};
  const Row& row = vdir.rows[static_cast<std::size_t>(found->second)];
  if (row.card < 0) return {};
  return {vdir.cards[static_cast<std::size_t>(row.card)].file, row.tel};
}

int vdir_entry_of(const VdirRowKey& key) {
  const auto card = vdir.card_of_file.find(key.file);
  if (key.file.empty() || card == vdir.card_of_file.end()) return -1;
  const DirectoryList& list = directory();
  for (int k = 0; k < list.entry_count; ++k) {
    const auto found = vdir.row_of.find(list.entries[static_cast<std::size_t>(k)].get());
    if (found == vdir.row_of.end()) continue;
    const Row& row = vdir.rows[static_cast<std::size_t>(found->second)];
    if (row.card == card->second && row.tel == key.tel) return k;
  }
  return -1;
}

bool vdir_refresh(const std::vector<std::string>* names) {
  if (!vdir.open) return false;
  std::vector<std::string> listed;
  if (names == nullptr && !list_cards(vdir.folder, listed)) return false;
  std::vector<bool> remake(vdir.cards.size(), false);
  std::vector<std::string> added;
  bool any = false;
  for (const std::string& name : names != nullptr ? *names : listed) any = take_in_file(name, remake, added) || any;
  if (names == nullptr) {
    // Cards whose files are no longer listed are gone.
    std::vector<bool> seen(vdir.cards.size(), false);
    for (const std::string& name : listed) {
      if (const auto known = vdir.card_of_file.find(name); known != vdir.card_of_file.end())
        seen[static_cast<std::size_t>(known->second)] = true;
    }
    for (std::size_t card = 0; card < seen.size(); ++card) {
      if (seen[card] || !vdir.cards[card].present || card_has_changes(static_cast<int>(card))) continue;
      set_gone(static_cast<int>(card));
      remake[card] = true;
      any = true;
    }
  }
  if (!any) return false;
  remove_rows_of(remake);
  VdirOpenReport report;
  for (std::size_t card = 0; card < remake.size(); ++card) {
    if (!remake[card] || !vdir.cards[card].present) continue;
    std::string reason;
    vdir.cards[card].readable = add_rows(static_cast<int>(card), reason, report.cut);
  }
  for (const std::string& name : added) take_card(name, report);
  sort_directory(1, directory().entry_count);
  return true;
}

std::string vdir_cards_as_read() {
  std::string out;
  for (const Card& card : vdir.cards) {
    if (card.readable && card.present) out += card.bytes;
  }
  return out;
}

void vdir_close() { vdir = Vdir{}; }
