// The unit tests keep every file in their scratch folders: without HOME and the XDG
// variables the programs' files stay in the current folder and never reach the user's own
// folders of the machine running the tests. A test of those folders sets them itself.
#include <cstdlib>
#include <initializer_list>

namespace {

const bool user_folders_cleared = [] {
  for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"}) ::unsetenv(name);
  return true;
}();

}  // namespace
