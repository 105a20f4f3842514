#pragma once
// One kind of telephone line behind a COM port (the Hayes modem, ModemManager, baresip, the
// desktop's tel: handler): what each implements, and what it reports.
#include <string>
#include <string_view>
#include <utility>

#include "modem/dialing.h"
#include "modem/modem_problem.h"

// A caller a line reports (a Hayes modem's callers come as bytes: caller_id.h reads them).
struct LineCaller {
  std::string number;  // digits, a leading '+' kept; empty when withheld
  std::string name;    // as the line names the caller, UTF-8; may be empty
};

enum class LineCallerNews { none, ringing, ended };

// What a line heard of its callers since the dialer last asked: the latest news only.
struct LineCallerMailbox {
  LineCaller caller;
  LineCallerNews news = LineCallerNews::none;

  void ring(LineCaller ringing) {
    caller = std::move(ringing);
    news = LineCallerNews::ringing;
  }
  void end() { news = LineCallerNews::ended; }
  // The news, the caller with it when it is `ringing`; none until the next.
  LineCallerNews take(LineCaller& out) {
    if (news == LineCallerNews::ringing) out = caller;
    const LineCallerNews taken = news;
    news = LineCallerNews::none;
    return taken;
  }
};

// One kind of line. The functions act on the kind's own state: one port's line is open at
// a time, as one COM port is.
struct LineKind {
  std::string_view name;  // "Hayes modem", "ModemManager", "baresip", "desktop"
  // Opens the line (true when it is open now); on false, problem() says why.
  bool (*open)(const ModemSettings& settings, std::string_view target);
  // The line is open on that port.
  bool (*is_open)(int port);
  void (*close)();
  // Asks the line to call the number: the prefix's digits, then `digits`; `international`
  // is the number in E.164 form where the home region is known, else empty.
  void (*dial)(const ModemSettings& settings, std::string_view digits, std::string_view international);
  // Ends the call in either state (`online`: it was answered).
  void (*hang_up)(bool online);
  // The latest answer to the dial since the last call, in the modem's words; "" for none.
  std::string (*take_answer)();
  // Answers that came before this point are not the next dial's.
  void (*forget_answers)();
  // The call was answered and has not ended since.
  bool (*online)();
  // A caller news since the last call; `caller` holds the caller when it is `ringing`.
  LineCallerNews (*take_caller)(LineCaller& caller);
  // Why the last open failed; the device line is filled in by line_problem().
  ModemProblem (*problem)();
  // Answers come back from the line (not from the desktop's handler).
  bool answers_come_back;
};
