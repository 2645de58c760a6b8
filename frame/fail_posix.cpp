#include "frame/fail.h"

#include <csignal>
#include <cstdio>
#include <pthread.h>
#include <unistd.h>

namespace kobic {
namespace {

// The one object the whole process shares: a failure can come from any call
// on any thread, and a signal from the signal thread, and each must find the
// same end and the same cleanup.
struct RunEnd {
    // Taken by the first thread to end the run, and never given back.
    pthread_mutex_t end = PTHREAD_MUTEX_INITIALIZER;
    // Held by each operation on an output file that cleanup may empty, and by
    // cleanup, which keeps it.
    pthread_mutex_t output = PTHREAD_MUTEX_INITIALIZER;
    Cleanup cleanup;  // under `output`
};

RunEnd run_end;
thread_local bool this_thread_has_the_end = false;

void clean_up()
{
    pthread_mutex_lock(&run_end.output);
    const Cleanup& c = run_end.cleanup;
    // Results are not looked at: there is nothing more to do if they fail.
    if (c.fd >= 0)
        (void)ftruncate(c.fd, 0);
    else if (c.empty_name != nullptr)
        (void)truncate(c.empty_name, 0);
    if (c.remove_name != nullptr)
        (void)unlink(c.remove_name);
}

}  // namespace

void take_the_end()
{
    if (this_thread_has_the_end)
        return;
    pthread_mutex_lock(&run_end.end);  // for ever, when another thread has it
    this_thread_has_the_end = true;
}

void fail(const char* format, const char* argument)
{
    take_the_end();
    dprintf(2, format, argument);
    clean_up();
    _exit(1);
}

void end_by_signal(int signal_number)
{
    take_the_end();
    clean_up();
    // The signal is blocked on every thread but this one from here on, where
    // its default action ends the process.
    signal(signal_number, SIG_DFL);
    sigset_t just_this;
    sigemptyset(&just_this);
    sigaddset(&just_this, signal_number);
    pthread_sigmask(SIG_UNBLOCK, &just_this, nullptr);
    raise(signal_number);
    _exit(128 + signal_number);
}

void hold_output() { pthread_mutex_lock(&run_end.output); }

void release_output() { pthread_mutex_unlock(&run_end.output); }

void set_cleanup(const Cleanup& cleanup) { run_end.cleanup = cleanup; }

}  // namespace kobic
