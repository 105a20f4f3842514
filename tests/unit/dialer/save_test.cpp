// The save's confirmation box stays on the screen for two seconds of the virtual clock.
#include <gtest/gtest.h>

#include <string>

#include "dialer/save.h"
#include "directory/directory.h"
#include "platform/headless/headless.h"
#include "tests/support/scratch_folder.h"
#include "tui/input.h"
#include "tui/screen.h"

namespace {

// Runs a real save in a scratch folder and samples row 12 at the save's waits, noting when the box
// was first and last seen.
TEST(SaveBox, HeldForTwoSeconds) {
  ScratchFolder folder(ScratchFolder::Current::yes);
  headless_install();
  headless_allow_idle(true);
  input_reset();
  ASSERT_EQ(set_video_mode(3), 25);
  directory_clear();
  // 19 characters of text and 61 blanks make the 80 of a full entry; the file read back below has
  // the blanks trimmed.
  insert_entry(0, (std::string("Doe, Jane  555-0104") + std::string(61, ' ')).c_str());

  // Looks at the screen at every wait of the save.
  std::uint64_t first_seen = 0, last_seen = 0;
  // Queues itself again after each look, so one is ready for the next wait; it needs a named
  // std::function to refer to itself.
  std::function<void()> watch = [&] {
    if (headless_row(12).find("Saving Changes To File...") != std::string::npos) {
      // Zero means not seen yet, so only the first sighting is stored.
      if (first_seen == 0) first_seen = headless_now_ms();
      last_seen = headless_now_ms();
    }
    headless_then(watch);
  };
  headless_then(watch);
  const std::uint64_t before = headless_now_ms();
  bool unsaved = true;
  EXPECT_TRUE(save_directory(unsaved));
  EXPECT_FALSE(unsaved);
  const std::uint64_t after = headless_now_ms();
  EXPECT_GE(after - before, 2000u);
  EXPECT_LT(after - before, 2100u);
  EXPECT_LT(first_seen - before, 100u) << "shown at once";
  EXPECT_GE(last_seen - before, 1950u) << "and still there near the end of the two seconds";
  // The box must be gone from the row once the save returns.
  EXPECT_EQ(headless_row(12).find("Saving"), std::string::npos);
  EXPECT_EQ(read_file("telvanto.dir"), "Doe, Jane  555-0104\n");
  directory_clear();
}

}  // namespace
