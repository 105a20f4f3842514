#include "dialer/dialer.h"

int main(int argc, char** argv) { return dialer_run(argc, argv); }
