#pragma once
// A telephone line behind one of the four COM ports: the Hayes modem on a serial device, a
// mobile modem run by ModemManager, a baresip softphone, or the desktop's tel: handler. The
// port's name (line_ports.h) says which. Every kind opens, dials, hangs up, tells what
// happened in the words a Hayes modem answers with ("RINGING", "CONNECT", "BUSY", "NO
// ANSWER", ...) and reports callers; the dialer drives them all the same way.
#include <string>
#include <string_view>

#include "modem/lines/line_kind.h"

// The line the port names now (its name is read anew each time: the ports file may change).
const LineKind& line_of_port(int port);

// The port's line, opened when it is not open; on false line_problem() says why.
bool line_open(const ModemSettings& settings);
bool line_is_open(int port);
// Closes whichever line is open.
void line_close();
void line_dial(const ModemSettings& settings, std::string_view digits);
void line_hang_up(bool online);
std::string line_take_answer();
void line_forget_answers();
bool line_online();
LineCallerNews line_take_caller(LineCaller& caller);
bool line_answers_come_back();
// The problem of the port's last failed open: "COM2 is baresip:127.0.0.1:4444," then the
// reason and what to do.
ModemProblem line_problem(int port);
// The next dial's number in E.164 form ("+4930123456"), where the dialer knows it.
void line_set_international(std::string number);
// While a call is up, an ending of the program hangs it up first (nullptr: the call is over).
void line_hang_up_at_ending(bool (*online)());
