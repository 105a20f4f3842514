/*
 * Keeps one path for the whole process, at first the bare file name; the default is worked out
 * afresh on each call and never stored here.
 */
#include "directory/directory_place.h"

#include "platform/files/user_places.h"

namespace {
std::string loaded_path = kDirectoryFileName;
}

std::string default_directory_file() {
  if (path_exists(kDirectoryFileName)) return kDirectoryFileName;
  const std::string folder = user_data_folder();
  return folder.empty() || !user_folder_refusal(folder).empty() ? kDirectoryFileName
                                                                : folder + "/" + kDirectoryFileName;
}

std::string data_folder_refusal() {
  // The same first test as in default_directory_file, so no refusal is reported while the current
  // folder's file is the one used.
  if (path_exists(kDirectoryFileName)) return {};
  const std::string folder = user_data_folder();
  return folder.empty() ? std::string() : user_folder_refusal(folder);
}

const std::string& directory_file_path() { return loaded_path; }

void set_directory_file_path(std::string path) { loaded_path = std::move(path); }

std::string directory_file_note() {
  // Compares text, not files: "./telvanto.dir" differs from the bare name and goes on to
  // shown_path.
  if (loaded_path == kDirectoryFileName) return {};
  return shown_path(loaded_path);
}
