// A file's bytes read in as they are touched: the bytes on disk, pieces given back and read
// again, and a file cut short by another program while it is read, whose text from the cut
// on is zero bytes and which is said to have changed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/files/file_descriptor.h"
#include "platform/files/file_mapping.h"
#include "tests/support/scratch_folder.h"

namespace {

TEST(FileMapping, ReadsTheFileAndSurvivesItsBeingCutShort) {
  ScratchFolder folder;
  std::string bytes;
  for (int k = 0; bytes.size() < (1u << 20); ++k) bytes += "line " + std::to_string(k) + "\n";
  ASSERT_TRUE(write_file(folder / "cards.vcf", bytes));
  const FileDescriptor fd(::open((folder / "cards.vcf").c_str(), O_RDWR | O_CLOEXEC));
  ASSERT_TRUE(fd.valid());
  {
    FileMapping mapping;
    ASSERT_TRUE(file_mapping_open(mapping, fd.get(), bytes.size()));
    EXPECT_EQ(mapping.text(), bytes);
    file_mapping_done_before(mapping, bytes.size() - 1);
    EXPECT_EQ(mapping.text(), bytes) << "pieces given back are read again from the file";
    EXPECT_FALSE(file_mapping_was_cut());
  }
  {
    FileMapping mapping;
    ASSERT_TRUE(file_mapping_open(mapping, fd.get(), bytes.size()));
    EXPECT_EQ(mapping.text().substr(0, 16), bytes.substr(0, 16));
    ASSERT_EQ(::ftruncate(fd.get(), 4096), 0);
    const std::string_view text = mapping.text();
    EXPECT_EQ(text.substr(bytes.size() / 2, 16), std::string(16, '\0'));
    EXPECT_EQ(text.back(), '\0');
    EXPECT_TRUE(file_mapping_was_cut());
  }
  FileMapping empty;
  EXPECT_TRUE(file_mapping_open(empty, fd.get(), 0));
  EXPECT_EQ(empty.text(), "");
}

}  // namespace
