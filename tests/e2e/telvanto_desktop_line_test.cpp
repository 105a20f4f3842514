// The desktop's tel: handler as the line: Enter hands the entry's number to xdg-open as a
// tel: link (in E.164 form where the home region is known), the box says the call was handed
// over, and a desktop without xdg-open gets a box that says so. The handler is a script in a
// scratch XDG_DATA_HOME that writes down the link it was given.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/e2e/fixtures.h"
#include "tests/e2e/keys.h"
#include "tests/e2e/telvanto_screen.h"
#include "tests/e2e/terminal_session.h"

namespace {

const std::vector<std::string> kEntries = {"Doe, Jane            030 1234567", "Roe, Richard         555-0199"};

// A handler for x-scheme-handler/tel in the folder's data place that appends its argument
// to `links`.
void install_tel_handler(const ScratchFolder& folder) {
  const std::filesystem::path applications = folder / "data" / "applications";
  std::filesystem::create_directories(applications);
  std::filesystem::create_directories(folder / "config" / "telvanto");
  const std::string script = (folder / "record-link").string();
  write_file(script, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + (folder / "links").string() + "'\n");
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  write_file(applications / "tel-recorder.desktop", "[Desktop Entry]\nType=Application\nName=Tel recorder\nExec=" +
                                                        script + " %u\nMimeType=x-scheme-handler/tel;\n");
  write_file(applications / "mimeapps.list", "[Default Applications]\nx-scheme-handler/tel=tel-recorder.desktop\n");
}

// The dialer with COM1 named `desktop` in the ports file of its config place (the
// environment names none), on a desktop display that xdg-open sees.
PtyOptions desktop_dialer(const ScratchFolder& folder, const std::string& region) {
  write_file(folder / "telvanto.dir", directory_text(kEntries));
  write_config(folder / "tvconfig.dat", TestConfig{});
  install_tel_handler(folder);
  write_file(folder / "config" / "telvanto" / "ports", "COM1 = desktop\n");
  PtyOptions options = telvanto_options(folder);
  options.env.emplace_back("TELVANTO_COM1", "");
  options.env.emplace_back("XDG_CONFIG_HOME", (folder / "config").string());
  options.env.emplace_back("XDG_DATA_HOME", (folder / "data").string());
  options.env.emplace_back("DISPLAY", ":97");
  options.env.emplace_back("TELVANTO_REGION", region);
  return options;
}

bool wait_for_links(const ScratchFolder& folder, const std::string& links) {
  for (int i = 0; i < 500; ++i) {
    if (read_file(folder / "links") == links) return true;
    ::usleep(10'000);
  }
  return false;
}

TEST(DesktopLine, EnterHandsTheNumberOverAsATelLink) {
  struct Case {
    const char* region;
    const char* link;
  };
  // Germany: the number in E.164 form; no region: every digit of the line.
  for (const Case c : {Case{"DE", "tel:+49301234567"}, Case{"", "tel:0301234567"}}) {
    ScratchFolder folder;
    TerminalSession s(desktop_dialer(folder, c.region));
    ASSERT_TRUE(wait_ready(s)) << s.screen_dump();
    s.send(key::kEnter);
    ASSERT_TRUE(s.wait_for_text("The call was handed over")) << c.region << "\n" << s.screen_dump();
    EXPECT_TRUE(s.contains("< Dialing ......>")) << s.screen_dump();
    EXPECT_TRUE(wait_for_links(folder, std::string(c.link) + "\n")) << c.region << ": " << read_file(folder / "links");
    EXPECT_TRUE(s.wait_for_text("HANDED OVER")) << "the title bar says so\n" << s.screen_dump();
    s.send("x");
    ASSERT_TRUE(s.wait_for_text_gone("The call was handed over")) << s.screen_dump();
    EXPECT_FALSE(s.contains("HANDED OVER")) << "the title bar is cleared with the box\n" << s.screen_dump();
    EXPECT_TRUE(quit_through_exit_menu(s));
    EXPECT_EQ(read_file(folder / "links"), std::string(c.link) + "\n") << "one link for one Enter";
  }
}

// No xdg-open on PATH: a box names the port, what it names, why and what to do; the next
// Enter looks again and finds one.
TEST(DesktopLine, WithoutXdgOpenABoxSaysSoAndTheNextEnterTriesAgain) {
  ScratchFolder folder;
  const std::filesystem::path bin = folder / "bin";
  std::filesystem::create_directories(bin);
  PtyOptions options = desktop_dialer(folder, "DE");
  options.env.emplace_back("PATH", bin.string());
  TerminalSession s(options);
  ASSERT_TRUE(wait_ready(s)) << s.screen_dump();
  s.send(key::kEnter);
  ASSERT_TRUE(s.wait_for_text("< No Line >")) << s.screen_dump();
  EXPECT_TRUE(s.contains("COM1 is desktop,")) << s.screen_dump();
  EXPECT_TRUE(s.contains("which hands calls to xdg-open, and there is none.")) << s.screen_dump();
  EXPECT_TRUE(s.contains("Install xdg-utils.")) << s.screen_dump();
  EXPECT_FALSE(s.contains("< Dialing ......>"));
  s.send("x");
  ASSERT_TRUE(s.wait_for_text_gone("< No Line >")) << s.screen_dump();

  // An xdg-open of its own now on PATH (the real one needs the usual tools beside it).
  write_file(bin / "xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + (folder / "links").string() + "'\n");
  std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
  s.send(key::kEnter);
  ASSERT_TRUE(s.wait_for_text("The call was handed over")) << s.screen_dump();
  EXPECT_TRUE(wait_for_links(folder, "tel:+49301234567\n")) << read_file(folder / "links");
  s.send("x");
  ASSERT_TRUE(s.wait_for_text_gone("The call was handed over")) << s.screen_dump();
  EXPECT_TRUE(quit_through_exit_menu(s));
}

}  // namespace
