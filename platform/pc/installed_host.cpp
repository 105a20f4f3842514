/*
 * Borrows the installed host by address, so that object must outlive every use.
 */
#include "platform/pc/installed_host.h"

#include "platform/terminal/terminal.h"

namespace {
const Host* installed = nullptr;
}

void host_install(const Host& chosen) { installed = &chosen; }

const Host& host() {
  if (installed == nullptr) installed = &terminal_host();
  return *installed;
}
