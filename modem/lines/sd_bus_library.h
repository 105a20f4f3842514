#pragma once
// sd-bus from libsystemd, loaded the first time a port names ModemManager: a start that
// names none maps nothing of it. Only its header is needed to build.
#include <systemd/sd-bus.h>

struct SdBusLibrary {
  decltype(&::sd_bus_open_system) open_system;
  decltype(&::sd_bus_flush_close_unref) flush_close_unref;
  decltype(&::sd_bus_get_fd) get_fd;
  decltype(&::sd_bus_process) process;
  decltype(&::sd_bus_call_method) call_method;
  decltype(&::sd_bus_call_method_async) call_method_async;
  decltype(&::sd_bus_get_property) get_property;
  decltype(&::sd_bus_match_signal) match_signal;
  decltype(&::sd_bus_slot_unref) slot_unref;
  decltype(&::sd_bus_message_unref) message_unref;
  decltype(&::sd_bus_message_read) message_read;
  decltype(&::sd_bus_message_read_basic) message_read_basic;
  decltype(&::sd_bus_message_enter_container) message_enter_container;
  decltype(&::sd_bus_message_exit_container) message_exit_container;
  decltype(&::sd_bus_message_skip) message_skip;
  decltype(&::sd_bus_message_peek_type) message_peek_type;
  decltype(&::sd_bus_message_get_path) message_get_path;
  decltype(&::sd_bus_message_get_error) message_get_error;
  decltype(&::sd_bus_message_append) message_append;
  decltype(&::sd_bus_message_new_method_call) message_new_method_call;
  decltype(&::sd_bus_message_open_container) message_open_container;
  decltype(&::sd_bus_message_close_container) message_close_container;
  decltype(&::sd_bus_call) call;
  decltype(&::sd_bus_error_free) error_free;
};

// The library's functions, or nullptr when libsystemd.so.0 cannot be loaded (it is then
// tried again at the next call).
const SdBusLibrary* sd_bus_library();
