/*
 * Opens the phone library and collects its functions into one table, which phone_library() hands
 * out. The outcome is kept, a failure included, so a missing library is not searched for at every
 * number. phone_library_use_file clears that outcome, and the next request loads again.
 */
#include "contacts/phone_library.h"

#include <dlfcn.h>
#include <unistd.h>

#include <array>
#include <optional>
#include <string_view>

namespace {

constexpr std::string_view kFileName = "libtelvanto-phone.so";
constexpr std::string_view kInstalledFolder = "/../lib/telvanto/";

// Once set, this file is the only one tried, even when it cannot be opened.
std::optional<std::string> chosen_file;
bool tried = false;
std::optional<PhoneLibrary> loaded;

std::string program_folder() {
  std::array<char, 4096> path{};
  // readlink writes no terminating zero, so the path is cut by the returned length.
  const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size() - 1);
  if (length <= 0) return {};
  const std::string_view program(path.data(), static_cast<std::size_t>(length));
  return std::string(program.substr(0, program.rfind('/')));
}

template <typename Function>
bool resolve(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(::dlsym(library, name));
  return function != nullptr;
}

void* open_library() {
  // RTLD_NOW makes an unresolved symbol fail here rather than at a later call.
  if (chosen_file) return ::dlopen(chosen_file->c_str(), RTLD_NOW | RTLD_LOCAL);
  const std::string folder = program_folder();
  if (folder.empty()) return nullptr;
  for (const std::string& path :
       {folder + "/" + std::string(kFileName), folder + std::string(kInstalledFolder) + std::string(kFileName)}) {
    if (::access(path.c_str(), R_OK) != 0) continue;
    if (void* library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) return library;
  }
  return nullptr;
}

std::optional<PhoneLibrary> load() {
  void* library = open_library();
  if (library == nullptr) return std::nullopt;
  decltype(&tvphone_abi) abi = nullptr;
  PhoneLibrary l;
  // The version is checked before the other names are looked up, and one missing function rejects
  // the whole library, so a loaded table has no null entry.
  const bool complete = resolve(library, "tvphone_abi", abi) && abi() == kPhoneLibraryAbi &&
                        resolve(library, "tvphone_find", l.find) && resolve(library, "tvphone_vanity", l.vanity) &&
                        resolve(library, "tvphone_tel_uri", l.tel_uri) &&
                        resolve(library, "tvphone_international", l.international) &&
                        resolve(library, "tvphone_key", l.key) && resolve(library, "tvphone_valid", l.valid);
  if (!complete) return std::nullopt;
  return l;
}

}  // namespace

const PhoneLibrary* phone_library() {
  if (!tried) {
    tried = true;
    loaded = load();
  }
  return loaded ? &*loaded : nullptr;
}

// Pointers handed out earlier by phone_library() point into `loaded` and must not be used after
// this.
void phone_library_use_file(std::string path) {
  chosen_file = std::move(path);
  tried = false;
  loaded.reset();
}
