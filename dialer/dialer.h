#pragma once
// The dialer program: start-up, the command loop, the exit.
int dialer_run(int argc, char** argv);
