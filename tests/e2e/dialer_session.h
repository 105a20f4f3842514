#pragma once
// The dialer on a directory file of its own in a fresh folder, with the questions the tests
// ask of its screen in that directory's theme.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/fixtures.h"
#include "tests/e2e/telvanto_screen.h"
#include "tests/e2e/terminal_session.h"

Box with_choice(Box box, int choice);

class Dialer {
 public:
  // `adjust` may change the session's options (environment, size) before the start.
  explicit Dialer(std::vector<std::string> entries, TestConfig theme = distinct_theme(),
                  const std::function<void(PtyOptions&)>& adjust = {});
  TerminalSession& s() { return *session_; }
  const ScratchFolder& folder() const { return folder_; }
  const TestConfig& theme() const { return theme_; }
  const std::vector<std::string>& entries() const { return entries_; }
  testing::AssertionResult view_is(const std::vector<std::string>& entries, int window_top, int bar_row);
  testing::AssertionResult shows(const Box& box, const Snapshot& under);
  testing::AssertionResult back_to(const Snapshot& before);
  // The mouse driver's idea of the pointer is unknown until the first report: move the
  // pointer once, then Home, so later motion is measured from a known row.
  testing::AssertionResult place_pointer(int row, int column);

 private:
  ScratchFolder folder_;
  std::vector<std::string> entries_;
  TestConfig theme_;
  std::unique_ptr<TerminalSession> session_;
};
