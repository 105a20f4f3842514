// A flood from the terminal is read a bounded amount per pass, in order, to its end.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "platform/terminal/input_read.h"

namespace {

TEST(InputRead, AFloodIsReadABoundedAmountPerPassInOrder) {
  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_NONBLOCK | O_CLOEXEC), 0);
  constexpr std::size_t kFlood = 1 << 20;
  ASSERT_GE(::fcntl(ends[1], F_SETPIPE_SZ, static_cast<int>(kFlood)), static_cast<int>(kFlood));
  std::string sent(kFlood, '\0');
  for (std::size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<char>('a' + i % 26);
  sent.replace(0, 2, "\x1b[");  // one unterminated escape sequence as long as the flood
  ASSERT_EQ(::write(ends[1], sent.data(), sent.size()), static_cast<ssize_t>(sent.size()));
  ::close(ends[1]);

  std::string got;
  std::size_t passes = 0;
  for (;;) {
    const std::size_t before = got.size();
    const bool alive = read_input_burst(ends[0], got);
    if (!alive) break;
    ASSERT_LE(got.size() - before, kMostInputPerPass);
    ASSERT_GT(got.size(), before) << "a pass with input ready reads some";
    ++passes;
  }
  ::close(ends[0]);
  EXPECT_EQ(got, sent);
  EXPECT_GT(passes, 1u);
}

}  // namespace
