#pragma once
#include <string>
#include <string_view>

// The folder of the test, fresh and empty, made current for its lifetime.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string previous_;
  std::string path_;
};

std::string read_whole_file(const std::string& path);
void write_whole_file(const std::string& path, std::string_view bytes);
