// How a run ends when it does not succeed, and the one lock on its end.
//
// A run ends once: by its finish, by a failure on any thread, or by a signal
// that ends runs (frame/signals.h). Whichever comes first takes the end; any
// other waits for the process to end. So the output's cleanup runs once and
// to its end, and nothing reaches the output file after it.
//
// Cleanup undoes a named output file that the run created or truncated: the
// file is emptied (through its descriptor, so that no other name of it keeps
// a result cut short), then its name is removed where the name is the run's
// own. Standard output and devices are never cleaned up. A new output that
// has no name until the finish (frame/temporary_name.h) needs no cleanup.
//
// Who owns what: the record that set_cleanup is given is copied, names and
// all, into the end of the run, which owns the copy until the process ends.
// The caller's strings may change or go away as soon as set_cleanup returns;
// only the next set_cleanup changes what cleanup undoes. The descriptor stays
// the caller's: set a record without it before closing it.
#pragma once

#include <climits>
#include <cstddef>

namespace kobic {

// The longest name, with its terminating zero, that cleanup takes: any path
// the system opens, with room for a temporary's mark (frame/temporary_name.h).
inline constexpr std::size_t kCleanupNameSize = PATH_MAX + 64;

// What cleanup undoes; nothing while `fd` is -1 and both names are null.
struct Cleanup {
    int fd = -1;                        // emptied through this descriptor while it is open
    const char* empty_name = nullptr;   // emptied by name once the descriptor is closed
    const char* remove_name = nullptr;  // then removed
};

// Prints the message (printf-style, one %s at most) on standard error, cleans
// up and ends the run with status 1. From any thread; only the first failure
// prints.
[[noreturn]] void fail(const char* format, const char* argument = nullptr);

// Cleans up and ends the run by `signal_number`, as its default action does.
[[noreturn]] void end_by_signal(int signal_number);

// Takes the end of the run for the calling thread, which is then to finish
// it: a failure or a signal that comes later waits for the process to end.
void take_the_end();

// Creating, truncating and writing an output file that cleanup may empty hold
// the output between these two calls, so that cleanup waits for what is under
// way and nothing starts after it (a thread that holds it once cleanup has
// begun waits for the process to end). A write to a pipe holds nothing: it
// may wait for ever, and cleanup does not touch a pipe.
void hold_output();
void release_output();

// What cleanup undoes from now on: a copy of `cleanup` and of its names,
// which must be shorter than kCleanupNameSize (a longer one, which no name
// the system opens can be, is left out rather than cut). Call while holding
// the output.
void set_cleanup(const Cleanup& cleanup);

}  // namespace kobic
