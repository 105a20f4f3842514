/*
 * Runs the program in a terminal session on a scratch folder and compares its screen with expected
 * views. The constructor writes the directory and theme files before starting the session, and
 * later checks build their expectations from the same entries and theme.
 */
#include "tests/e2e/dialer_session.h"

#include "tests/e2e/keys.h"

Box with_choice(Box box, int choice) {
  box.choice = choice;
  return box;
}

Dialer::Dialer(std::vector<std::string> entries, TestConfig theme, const std::function<void(PtyOptions&)>& adjust)
    : entries_(std::move(entries)), theme_(theme) {
  write_file(folder_ / "phones.txt", directory_text(entries_));
  write_config(folder_ / "tvconfig.dat", theme_);
  PtyOptions options = telvanto_options(folder_, {"phones.txt"});
  if (adjust) adjust(options);
  session_ = std::make_unique<TerminalSession>(std::move(options));
}

testing::AssertionResult Dialer::view_is(const std::vector<std::string>& entries, int window_top, int bar_row) {
  return wait_for_list_view(*session_, entries, window_top, bar_row, list_colours(theme_), highlight_colours(theme_));
}

testing::AssertionResult Dialer::shows(const Box& box, const Snapshot& under) {
  // The wait's result is dropped; comparing again afterwards returns the details of a mismatch.
  session_->wait_for([&] { return static_cast<bool>(box_is(*session_, box, theme_, under)); });
  return box_is(*session_, box, theme_, under);
}

testing::AssertionResult Dialer::back_to(const Snapshot& before) {
  session_->wait_for([&] { return static_cast<bool>(screen_is(*session_, before)); });
  return screen_is(*session_, before);
}

testing::AssertionResult Dialer::place_pointer(int row, int column) {
  // Moving the bar to row 2 first, which takes at least three entries, makes its return to row 0
  // visible. Home follows the mouse report, so that return shows the report was read.
  session_->send(std::string(key::kDown) + std::string(key::kDown));
  if (auto r = view_is(entries_, 0, 2); !r) return r;
  session_->send(mouse::move_to(row, column) + std::string(key::kHome));
  return view_is(entries_, 0, 0);
}
