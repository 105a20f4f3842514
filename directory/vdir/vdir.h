#pragma once
// A vdir as the directory: a folder of vCard files, one card a file (<UID>.vcf), as
// vdirsyncer's filesystem storage keeps them in step with a CardDAV server and khard edits
// them. Every number of every card is a row of directory(), made as the import makes an
// entry; each row knows its card and its TEL, so a save writes back only what changed.
#include <functional>
#include <string>
#include <vector>

#include "directory/directory.h"
#include "directory/vdir/card_edit.h"

// Whether `path` names a folder (through links), to be opened as a vdir.
bool is_vdir_folder(const std::string& path);

struct VdirUnreadable {
  std::string file;    // the card's file name in the folder
  std::string reason;  // "is not a vCard", the system's error text, ...
};

struct VdirOpenReport {
  std::string folder;
  int cards = 0;  // cards read
  int rows = 0;
  bool cut = false;  // the directory was full: some numbers are not shown (their cards stay as they are)
  std::vector<VdirUnreadable> unreadable;  // left alone: shown nowhere, never written
};

// Reads every *.vcf of the folder (dot files and vdirsyncer's .tmp files aside) into
// directory(), in the order the sort gives. False when the folder cannot be listed.
bool vdir_open(const std::string& folder, VdirOpenReport& report);

// Whether the directory is a vdir, and its folder.
bool vdir_is_open();
const std::string& vdir_folder();

// The dialer deletes this entry (F4): its row's TEL goes at the next save.
void vdir_entry_deleted(const DirectoryLine* entry);

// Whether rows were edited, added or deleted since the last save.
bool vdir_has_changes();

// What a save did.
struct VdirSaveReport {
  bool ok = true;
  std::string reason;  // when not ok: the first card that could not be written, and why
  int written = 0, created = 0, removed = 0;
  int merged = 0;          // cards another writer had changed since they were read, merged
  int without_number = 0;  // new rows that hold no number: no card is made of them, they stay as they are
};

// A card with changes here that another writer removed: true writes it again.
using GoneQuestion = std::function<bool(const std::string& file, const std::string& name)>;

// Writes the cards whose rows changed, each only where it changed, and makes a new card of
// each new row; afterwards the rows of those cards are made again from what was written.
VdirSaveReport vdir_save(const ClashQuestion& ask, const GoneQuestion& ask_gone);

// A row's card and TEL, which outlast the row's entry being made again.
struct VdirRowKey {
  std::string file;
  int tel = -1;
};
VdirRowKey vdir_row_key(const DirectoryLine* entry);
// The entry of that row now, or -1.
int vdir_entry_of(const VdirRowKey& key);

// Takes in what other writers changed in the folder (in the files named, or in all): the
// rows of each card changed on disk are made again, unless rows of that card have changes
// here (the save merges them); new cards come in, removed ones go. Returns whether the
// list changed.
bool vdir_refresh(const std::vector<std::string>* names = nullptr);

// Every readable card's bytes as read, in the order of the files' names.
std::string vdir_cards_as_read();

// A fresh random (version 4) UUID, the UID and file name of a new card.
std::string new_card_uid();
// The time now as REV writes it: 20270105T101500Z.
std::string rev_now();

// Forgets the folder and its cards.
void vdir_close();
