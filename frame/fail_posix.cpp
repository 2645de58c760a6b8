#include "frame/fail.h"

#include <csignal>
#include <cstdio>
#include <cstring>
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
    // What cleanup undoes, under `output`: the run's own copy of the names.
    int fd = -1;
    char empty_name[kCleanupNameSize] = {};  // "" for none
    char remove_name[kCleanupNameSize] = {};
};

RunEnd run_end;
thread_local bool this_thread_has_the_end = false;

void clean_up()
{
    pthread_mutex_lock(&run_end.output);
    const RunEnd& c = run_end;
    // Results are not looked at: there is nothing more to do if they fail.
    if (c.fd >= 0)
        (void)ftruncate(c.fd, 0);
    else if (c.empty_name[0] != 0)
        (void)truncate(c.empty_name, 0);
    if (c.remove_name[0] != 0)
        (void)unlink(c.remove_name);
}

void copy_name(char (&to)[kCleanupNameSize], const char* name)
{
    const std::size_t length = name == nullptr ? 0 : std::strlen(name);
    if (length >= sizeof to) {
        to[0] = 0;
        return;
    }
    std::memcpy(to, name == nullptr ? "" : name, length + 1);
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

void set_cleanup(const Cleanup& cleanup)
{
    run_end.fd = cleanup.fd;
    copy_name(run_end.empty_name, cleanup.empty_name);
    copy_name(run_end.remove_name, cleanup.remove_name);
}

}  // namespace kobic
