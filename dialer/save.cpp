#include "dialer/save.h"

#include "directory/directory_file.h"
#include "dialer/messages.h"
#include "dialer/notice.h"
#include "modem/call_clock.h"
#include "tui/menus.h"

namespace {
constexpr const char* kDirectoryFile = "telvanto.dir";
}

bool save_directory() {
  RegionHandle box = message_box(10, 27, saving_box);
  const SaveReport report = write_directory_file(kDirectoryFile);
  pause_seconds(2);
  close_box(std::move(box));
  if (!report.ok) show_notice("< Directory Not Saved >", {"The directory was not saved:", report.reason});
  return report.ok;
}
