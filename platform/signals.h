#pragma once
// Whatever ends the program, the terminal is given back: normal exit, std::terminate, the
// ending signals (SIGINT, SIGTERM, SIGHUP, SIGQUIT) and the crash signals, each of which
// then ends the program as it would have. A stop from outside (SIGTSTP) gives the terminal
// back before stopping; continuing (SIGCONT) takes it again. A continue and a change of the
// window size (SIGWINCH) leave a flag: the screen must be painted anew.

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
