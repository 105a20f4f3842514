#pragma once
// The user's own folders for the programs' files, where the current folder has none:
// $XDG_DATA_HOME/telvanto (else ~/.local/share/telvanto) for the directory and its log,
// $XDG_CONFIG_HOME/telvanto (else ~/.config/telvanto) for the settings.
#include <string>

// "" when neither the variable (an absolute path) nor HOME is set.
std::string user_data_folder();
std::string user_config_folder();

// Why the folder is not the user's own to use, or "" when it is: each folder from it up to
// the home folder (up to the root for one outside the home), as far as they exist, must
// belong to the user or to root and be writable by nobody else, as ssh asks of ~/.ssh and
// gpg of its home. Another user's folder there could hold links or settings of theirs.
std::string user_folder_refusal(const std::string& folder);

// Makes the folder and the folders above it that are missing (new ones private to the
// user, 0700); true when it exists afterwards.
bool make_folders(const std::string& folder);

// The path as the user would type it: under HOME with "~/" in front.
std::string shown_path(const std::string& path);

// Whether something (of any kind) is at the path; a link counts even when it leads nowhere.
bool path_exists(const std::string& path);
