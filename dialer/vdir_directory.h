#pragma once
// The dialer on a vdir (a folder of vCard files): which folder it opens, the boxes of its
// start and its save, and what other writers change in the folder taken in on screen.
#include <string>

// The folder to open as the directory: the argument when it names a folder; without an
// argument TELVANTO_VDIR, else the default telvanto.dir when it is a folder. "" for none.
std::string vdir_to_open(const std::string& argument);

// Opens the folder as the directory. False, having written why on the console, when the
// folder cannot be listed.
bool open_vdir_directory(const std::string& folder);
// Once the screen is up: the boxes that say which cards could not be read.
void announce_vdir_directory();

// F9 on a vdir: writes the changed cards, asks about what another writer changed too, then
// starts the sync command of the settings (vdir_sync.h) without waiting for it.
bool save_vdir_directory();

// The sync command run after a save has ended: the title bar says when, and how.
void show_sync_news();
