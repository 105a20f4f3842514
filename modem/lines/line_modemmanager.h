#pragma once
// A modem run by ModemManager as a line ("modemmanager": the first modem with voice;
// "modemmanager:N" the modem /org/freedesktop/ModemManager1/Modem/N; "modemmanager:ID" the
// one with that equipment identifier), on the system bus (DBUS_SYSTEM_BUS_ADDRESS where it
// is set). A dial is a call made with the Voice interface's CreateCall and started; the
// call's state changes come back as the modem's words; CallAdded with an incoming call
// reports its caller. The bus's descriptor joins the program's one wait.
#include "modem/lines/line_kind.h"

extern const LineKind modemmanager_line;
