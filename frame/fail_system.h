// The system's part of the end of a run (frame/fail.h): its two locks, the
// calls that empty and remove a file, and the end of the process. Each system
// has its own file behind this face; frame/fail.cpp holds the rest.
#pragma once

namespace kobic {

// The lock that the first thread to end the run takes and never gives back:
// taking it waits for ever when another thread has it.
void lock_the_end();

// The lock held by each operation on an output file that cleanup may empty,
// and by cleanup, which keeps it.
void lock_output();
void unlock_output();

// Cleanup's calls; results are not looked at: there is nothing more to do if
// they fail.
void empty_open_file(int fd);
void empty_named_file(const char* name);
void remove_named_file(const char* name);

// Ends the process at once, as _exit does: nothing of it runs any more.
[[noreturn]] void end_process(int status);

// Ends the process by `signal_number`, as its default action does.
[[noreturn]] void end_process_by_signal(int signal_number);

}  // namespace kobic
