// The sync command runs in the background: its end is learnt from the program's one wait,
// with its exit status and the first line of its standard error that tells of an error.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

#include "directory/vdir/vdir_sync.h"
#include "platform/host/input_watch.h"

namespace {

std::optional<VdirSyncEnd> wait_for_end() {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    input_watch_glance();
    if (std::optional<VdirSyncEnd> end = vdir_sync_ended()) return end;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return std::nullopt;
}

TEST(VdirSync, TheTitleBarTextSaysHowTheCommandEnded) {
  struct Case {
    const char* command;
    const char* text;
  };
  const Case cases[] = {
      {"echo 'Syncing office' >&2; exit 0", "synced"},
      {"echo 'Syncing office' >&2; echo 'error: 401 Unauthorized' >&2; echo 'error: more' >&2; exit 1",
       "sync 1: error: 401 Unauthorized"},
      {"echo 'no such pair' >&2; exit 2", "sync 2: no such pair"},
      {"kill -TERM $$", "sync 143"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(vdir_sync_start(c.command)) << c.command;
    EXPECT_FALSE(vdir_sync_ended()) << "the start does not wait for the end";
    const std::optional<VdirSyncEnd> end = wait_for_end();
    ASSERT_TRUE(end) << c.command;
    EXPECT_EQ(vdir_sync_text(*end), c.text) << c.command;
  }
  EXPECT_FALSE(vdir_sync_start("")) << "no command, no run";
}

}  // namespace
