// The signals that end a run: SIGINT, SIGTERM, SIGHUP and SIGQUIT.
//
// They are blocked on every thread and taken by a thread of their own, which
// ends the run the way a failure does (frame/fail.h): however many arrive,
// on whichever threads, the cleanup runs once and to its end, and then the
// run ends by the first, whatever the other threads are waiting for. A signal
// that was ignored when the program started stays ignored. SIGXFSZ is
// ignored, so that a file-size limit fails the write instead of ending the
// run before its cleanup.
#pragma once

namespace kobic {

// Call before any other thread is started: they inherit the blocked signals.
void take_signals();

}  // namespace kobic
