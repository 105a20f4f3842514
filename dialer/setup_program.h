#pragma once
// F7: the configuration program runs as a child; afterwards its settings take over.

// Runs tvconfig and waits for it. When it ran: the COM port closed, the configuration read
// again and the modem started with it. When it cannot be started: the beep and the error
// box, and nothing changes. The caller draws the bars again afterwards. Gives tvconfig's
// exit status (128 + the signal that ended it), or -1 when it could not be started.
int start_configuration_program();

// For an exit status above 0 (tvconfig's save failed, a signal ended it): a box over the
// screen as it stands says the settings were not saved, until a key.
void report_settings_not_saved(int status);
