#pragma once
// The machine the emulated PC runs on: the real terminal unless a test installed the
// headless double first.
#include "platform/host/host.h"

void host_install(const Host& host);
const Host& host();
