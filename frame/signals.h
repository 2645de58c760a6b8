// The signals that end a run: every signal whose default action ends the
// process and that is sent from outside it: SIGHUP, SIGINT, SIGQUIT, SIGTERM,
// SIGABRT, SIGPIPE, SIGALRM, SIGVTALRM, SIGPROF, SIGUSR1, SIGUSR2, SIGXCPU
// (what a CPU-time limit sends), SIGIO, SIGPWR, SIGSTKFLT and the real-time
// signals. Not the ones that report a fault of the program itself (SIGSEGV,
// SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS), nor SIGKILL and SIGSTOP, which
// cannot be taken.
//
// They are blocked on every thread and taken by a thread of their own, which
// ends the run the way a failure does (frame/fail.h): however many arrive,
// on whichever threads, the cleanup runs once and to its end, and then the
// run ends by the first, whatever the other threads are waiting for. A signal
// that was ignored when the program started stays ignored. SIGXFSZ is
// ignored, so that a file-size limit fails the write instead of ending the
// run before its cleanup. Where that thread cannot be started, the run is
// refused before anything is opened: "can't start the thread that takes
// signals", status 1.
#pragma once

namespace kobic {

// Call before any other thread is started: they inherit the blocked signals.
void take_signals();

// After a write that failed with EPIPE. Where SIGPIPE ends runs, the write
// raised it on the calling thread, where it is blocked: this hands it to the
// thread that takes the signals, which ends the run by it after the cleanup,
// as its default action would have ended it, and waits for the end. Where
// SIGPIPE was ignored at the start, it returns, and the write fails.
void end_by_raised_sigpipe();

}  // namespace kobic
