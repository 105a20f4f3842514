/*
 * Starts the configuration program and returns its result as exit code.
 */
#include "config/program.h"

int main() { return config_program_run(); }
