#pragma once
// Whatever ends the program, the terminal is given back: normal exit, std::terminate, every
// signal whose default action ends a process, and the crash signals, each of which then
// ends the program as it would have. A stop from outside (SIGTSTP) gives the terminal back
// before stopping; continuing (SIGCONT) takes it again. A continue and a change of the
// window size (SIGWINCH) leave a flag: the screen must be painted anew.
//
// While endings are deferred (the program holds the terminal and polls it), a signal sent
// to end the program only leaves a note; the next poll takes it (signals_take_pending_end)
// so that unsaved work can be put somewhere safe first, then ends by it (signals_end_now).
// A second such signal soon after the first (a closed terminal window sends two hang-ups)
// waits with it; one that comes when the program has long not polled ends it at once. While
// the unsaved work is being put away, ending signals are held (signals_hold_endings) and
// never cut it short. Crash signals never wait.
//
// SIGXFSZ raised by the kernel because a write passed the file size limit, and SIGPIPE
// because a pipe's reader went away, never end the program: that write fails (EFBIG,
// EPIPE) and its caller reports the failure.

#include <sys/types.h>

struct SignalHooks {
  // Both run inside signal handlers, so they make async-signal-safe calls only.
  void (*restore)();  // give the terminal back as it was; idempotent
  void (*resume)();   // take it again after a stop; idempotent
};

// Installs the handlers the first time; later calls change nothing.
void signals_install(const SignalHooks& hooks);

// Run first when a crash signal (or an ending signal that cannot wait) ends the program, before
// the terminal is given back: a telephone line to hang up. Async-signal-safe calls only;
// nullptr for none.
void signals_set_crash_hook(void (*hook)());

// Whether the screen must be painted anew (window size changed, or continued after a stop)
// since the last call. A handled signal also interrupts a waiting poll (EINTR).
bool signals_take_repaint();

// Ctrl-Z, which the terminal in raw mode sends as a byte: stops the program's process group
// (a program it runs, such as tvconfig, with it) as the terminal's own Ctrl-Z would; the
// terminal is given back first, and taken again and painted anew on continuing. False,
// doing nothing, where nothing could continue the program (SIGTSTP ignored at start).
bool signals_suspend();

// The child program the terminal is lent to (0: none). A stop waits until it has stopped
// (or ended), so the shell gets the terminal only once the child has given it back.
void signals_lend_to(pid_t child);

// Whether ending signals wait for the next poll (set while the terminal is held).
void signals_defer_endings(bool defer);

// The signal that asked the program to end, or 0. It stays noted: a further one ends the
// program at once.
int signals_take_pending_end();

// From now on ending signals stay pending: the program is ending by itself, and puts its
// unsaved work away first.
void signals_hold_endings();

// Readable after a handled signal left a note (repaint, pending end): a wait for input that
// watches it ends at once, even when the signal came just before the wait began. -1 before
// the handlers are installed.
int signals_wake_fd();
// Empties it, before the notes are looked at.
void signals_drain_wake();

// Gives the terminal back and ends the program by `sig`, as its default action would.
[[noreturn]] void signals_end_now(int sig);
