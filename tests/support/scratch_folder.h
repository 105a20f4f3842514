#pragma once
// A fresh folder under the system's temporary directory, removed with everything in it.
// Tests, fuzz targets and benchmarks keep the files they give a program there.
#include <filesystem>
#include <string>
#include <string_view>

class ScratchFolder {
 public:
  // `current`: the folder is the working folder while the object lives (for code that keeps
  // its files in the working folder); the one before is made current again at the end.
  enum class Current { no, yes };
  explicit ScratchFolder(Current current = Current::no);
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  bool made() const { return !path_.empty(); }
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

 private:
  std::filesystem::path previous_;
  std::filesystem::path path_;
};

// Writes `bytes` to the file, replacing what it held; false when it could not.
bool write_file(const std::filesystem::path& file, std::string_view bytes);
// The file's bytes; "" when it cannot be read.
std::string read_file(const std::filesystem::path& file);
