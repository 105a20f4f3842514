#include "modem/lines/sd_bus_library.h"

#include <dlfcn.h>

namespace {

constexpr const char* kLibrary = "libsystemd.so.0";

SdBusLibrary functions{};
bool loaded = false;

template <typename Function>
bool bind(void* library, Function& function, const char* name) {
  function = reinterpret_cast<Function>(::dlsym(library, name));
  return function != nullptr;
}

bool bind_all(void* library) {
  SdBusLibrary& f = functions;
  return bind(library, f.open_system, "sd_bus_open_system") &&
         bind(library, f.flush_close_unref, "sd_bus_flush_close_unref") && bind(library, f.get_fd, "sd_bus_get_fd") &&
         bind(library, f.process, "sd_bus_process") && bind(library, f.call_method, "sd_bus_call_method") &&
         bind(library, f.call_method_async, "sd_bus_call_method_async") &&
         bind(library, f.get_property, "sd_bus_get_property") && bind(library, f.match_signal, "sd_bus_match_signal") &&
         bind(library, f.slot_unref, "sd_bus_slot_unref") && bind(library, f.message_unref, "sd_bus_message_unref") &&
         bind(library, f.message_read, "sd_bus_message_read") &&
         bind(library, f.message_read_basic, "sd_bus_message_read_basic") &&
         bind(library, f.message_enter_container, "sd_bus_message_enter_container") &&
         bind(library, f.message_exit_container, "sd_bus_message_exit_container") &&
         bind(library, f.message_skip, "sd_bus_message_skip") &&
         bind(library, f.message_peek_type, "sd_bus_message_peek_type") &&
         bind(library, f.message_get_path, "sd_bus_message_get_path") &&
         bind(library, f.message_get_error, "sd_bus_message_get_error") &&
         bind(library, f.message_append, "sd_bus_message_append") &&
         bind(library, f.message_new_method_call, "sd_bus_message_new_method_call") &&
         bind(library, f.message_open_container, "sd_bus_message_open_container") &&
         bind(library, f.message_close_container, "sd_bus_message_close_container") &&
         bind(library, f.call, "sd_bus_call") && bind(library, f.error_free, "sd_bus_error_free");
}

}  // namespace

const SdBusLibrary* sd_bus_library() {
  if (loaded) return &functions;
  void* library = ::dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return nullptr;
  if (!bind_all(library)) {
    ::dlclose(library);
    return nullptr;
  }
  loaded = true;  // kept for the rest of the program: its objects live as long as the line
  return &functions;
}
