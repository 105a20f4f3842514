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
// A second such signal before that ends the program at once. Crash signals never wait.
//
// SIGXFSZ raised by the kernel because a write passed the file size limit, and SIGPIPE
// because a pipe's reader went away, never end the program: that write fails (EFBIG,
// EPIPE) and its caller reports the failure.

struct SignalHooks {
  // Both run inside signal handlers, so they make async-signal-safe calls only.
  void (*restore)();  // give the terminal back as it was; idempotent
  void (*resume)();   // take it again after a stop; idempotent
};

// Installs the handlers the first time; later calls change nothing.
void signals_install(const SignalHooks& hooks);

// Whether the screen must be painted anew (window size changed, or continued after a stop)
// since the last call. A handled signal also interrupts a waiting poll (EINTR).
bool signals_take_repaint();

// Whether ending signals wait for the next poll (set while the terminal is held).
void signals_defer_endings(bool defer);

// The signal that asked the program to end, or 0. It stays noted: a further one ends the
// program at once.
int signals_take_pending_end();

// Readable after a handled signal left a note (repaint, pending end): a wait for input that
// watches it ends at once, even when the signal came just before the wait began. -1 before
// the handlers are installed.
int signals_wake_fd();
// Empties it, before the notes are looked at.
void signals_drain_wake();

// Gives the terminal back and ends the program by `sig`, as its default action would.
[[noreturn]] void signals_end_now(int sig);
