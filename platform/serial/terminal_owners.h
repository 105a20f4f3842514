#pragma once
// Which terminal devices belong to someone else: the kernel's consoles and the terminals
// sessions run on. A serial port is never opened on one of them.
#include <sys/types.h>

#include <string>

// Whether the kernel writes its messages to the device (its name under /dev, "ttyS0"):
// /dev/console, /dev/tty, the devices the kernel lists as active consoles, and every
// virtual console when the foreground one (tty0) is among them.
bool terminal_is_console(const std::string& name);

// Whether some process has the device as its controlling terminal: a getty's login
// prompt, a shell, this program's own terminal. Scans /proc.
bool terminal_has_session(dev_t device);

// Tests name their own list of the kernel's active consoles; empty gives the kernel's back.
void terminal_owners_override_console_list(std::string path);
