#pragma once
// A fresh folder under the system's temporary directory for one program's files, removed
// with everything in it.
#include <filesystem>
#include <string_view>

class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  bool made() const { return !path_.empty(); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Writes `bytes` to the file; false when it could not.
bool write_file(const std::filesystem::path& file, std::string_view bytes);

// The sample's tvconfig.dat, copied into `folder`.
bool copy_sample_config(const std::filesystem::path& folder);
// The sample's 40-entry telvanto.dir and its tvconfig.dat, copied into `folder`.
bool copy_sample(const std::filesystem::path& folder);
// The scratch folder made and the sample copied into it; says on stderr when not.
bool prepare_sample(const ScratchFolder& folder);
