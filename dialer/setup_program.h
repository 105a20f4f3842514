#pragma once
// F7: the configuration program runs as a child; afterwards its settings take over.

// Runs tvconfig and waits for it. When it ran: the COM port closed, the configuration read
// again and the modem started with it. When it cannot be started: the beep and the error
// box, and nothing changes. The caller draws the bars again afterwards.
void start_configuration_program();
