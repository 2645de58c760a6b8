// The end of a run on POSIX systems: the system's part (frame/fail_system.h),
// over pthread locks and the file calls.
#include "frame/fail_system.h"

#include <csignal>
#include <pthread.h>
#include <unistd.h>

namespace kobic {
namespace {

pthread_mutex_t the_end = PTHREAD_MUTEX_INITIALIZER;
pthread_mutex_t the_output = PTHREAD_MUTEX_INITIALIZER;

}  // namespace

void lock_the_end() { pthread_mutex_lock(&the_end); }

void lock_output() { pthread_mutex_lock(&the_output); }

void unlock_output() { pthread_mutex_unlock(&the_output); }

void empty_open_file(int fd) { (void)ftruncate(fd, 0); }

void empty_named_file(const char* name) { (void)truncate(name, 0); }

void remove_named_file(const char* name) { (void)unlink(name); }

void end_process(int status) { _exit(status); }

void end_process_by_signal(int signal_number)
{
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

}  // namespace kobic
