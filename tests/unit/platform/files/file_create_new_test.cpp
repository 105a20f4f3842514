// A new file under a free name only: whatever already has the name (a file, a link to
// nowhere, a folder) is left alone and reported taken, and no temporary file stays behind.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/files/file_create_new.h"
#include "tests/support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

// Checks file_create_new in a scratch folder, first with the name free and then with it taken.
// Both tests end by listing the folder through this helper, so a leftover temporary file would
// show up as a second name. The list is sorted because a directory iterator gives names in no set
// order.
std::vector<std::string> names_in(const ScratchFolder& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder.path())) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(FileCreateNew, AFreeNameGetsTheWholeContentWithTheModeAsked) {
  ScratchFolder folder;
  const std::string path = (folder / "copy").string();
  const FileCreateResult result = file_create_new(path, "one\ntwo\n", 0640);
  ASSERT_TRUE(result.ok) << result.reason;
  EXPECT_EQ(read_file(path), "one\ntwo\n");
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  // The mask drops the file type bits that st_mode also carries.
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(names_in(folder), std::vector<std::string>{"copy"});
}

TEST(FileCreateNew, WhatAlreadyHasTheNameIsNeverWrittenOrFollowed) {
  struct Case {
    const char* what;
    std::function<void(const ScratchFolder&)> arrange;
    std::function<void(const ScratchFolder&)> check;
  };
  // Each row pairs what takes the name with a check that it is unchanged. The link's target is
  // relative, so it resolves inside the link's own folder, and a write through it would make
  // "planted" there.
  const Case cases[] = {
      {"a file", [](const ScratchFolder& f) { write_file(f / "copy", "older\n"); },
       [](const ScratchFolder& f) { EXPECT_EQ(read_file(f / "copy"), "older\n"); }},
      {"a link to nowhere", [](const ScratchFolder& f) { fs::create_symlink("planted", f / "copy"); },
       [](const ScratchFolder& f) { EXPECT_FALSE(fs::exists(f / "planted")) << "the link was followed"; }},
      {"a folder", [](const ScratchFolder& f) { fs::create_directory(f / "copy"); },
       [](const ScratchFolder& f) { EXPECT_TRUE(fs::is_empty(f / "copy")); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh folder for each case, since the one before leaves its "copy" behind.
    ScratchFolder folder;
    c.arrange(folder);
    const FileCreateResult result = file_create_new((folder / "copy").string(), "new\n", 0644);
    EXPECT_FALSE(result.ok);
    // Failing is not enough: the result must also say that the name was the cause.
    EXPECT_TRUE(result.name_taken);
    c.check(folder);
    EXPECT_EQ(names_in(folder), std::vector<std::string>{"copy"}) << "no temporary file left";
  }
}

}  // namespace
