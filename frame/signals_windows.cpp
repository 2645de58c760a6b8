// The console's ends of a run: Ctrl-C, Ctrl-Break and the console window
// closed. Windows runs the handler on a thread of its own for each, as the
// signal thread is on POSIX systems, and the handler ends the run the way a
// failure does (frame/fail.h): the cleanup runs once and to its end, on
// whichever of them comes first, and the process ends with the console's
// status. A process started with Ctrl-C ignored is never given one, so it
// stays ignored.
#include "frame/signals.h"

#include "frame/fail.h"

#include <windows.h>

#include <csignal>

namespace kobic {
namespace {

BOOL WINAPI end_the_run(DWORD event)
{
    switch (event) {
    case CTRL_C_EVENT:
        end_by_signal(SIGINT);
    case CTRL_BREAK_EVENT:
        end_by_signal(SIGBREAK);
    case CTRL_CLOSE_EVENT:
        end_by_signal(SIGTERM);
    default:
        return FALSE;  // a logoff or a shutdown, which a console program does not see
    }
}

}  // namespace

void take_signals() { SetConsoleCtrlHandler(end_the_run, TRUE); }

// Windows has no SIGPIPE: a write to a closed pipe just fails.
void end_by_raised_sigpipe() {}

}  // namespace kobic
