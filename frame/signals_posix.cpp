#include "frame/signals.h"

#include "frame/fail.h"

#include <csignal>
#include <ctime>
#include <pthread.h>
#include <unistd.h>

namespace kobic {
namespace {

// The signals besides the real-time ones whose default action ends the
// process and that do not report a fault of the program.
constexpr int kEndingSignals[] = {
    SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGABRT, SIGPIPE, SIGALRM, SIGVTALRM, SIGPROF, SIGUSR1, SIGUSR2, SIGXCPU,
#ifdef SIGIO
    SIGIO,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};

extern "C" void* wait_for_a_signal(void* signals)
{
    int signal_number = 0;
    while (sigwait(static_cast<const sigset_t*>(signals), &signal_number) != 0) {
    }
    end_by_signal(signal_number);
}

void take_unless_ignored(sigset_t& taken, int signal_number)
{
    struct sigaction old;
    if (sigaction(signal_number, nullptr, &old) == 0 && old.sa_handler != SIG_IGN)
        sigaddset(&taken, signal_number);
}

}  // namespace

void take_signals()
{
    signal(SIGXFSZ, SIG_IGN);
    // Lives as long as the thread that waits on it.
    static sigset_t taken;
    sigemptyset(&taken);
    for (int s : kEndingSignals)
        take_unless_ignored(taken, s);
    // SIGRTMIN leaves out those the C library keeps for itself.
    for (int s = SIGRTMIN; s <= SIGRTMAX; ++s)
        take_unless_ignored(taken, s);
    pthread_sigmask(SIG_BLOCK, &taken, nullptr);
    pthread_attr_t small;
    pthread_attr_init(&small);
    pthread_attr_setstacksize(&small, 64 * 1024);
    pthread_attr_setdetachstate(&small, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    // Without the thread, a signal would end the run with no cleanup: the run
    // does not start.
    const int started = pthread_create(&thread, &small, wait_for_a_signal, &taken);
    pthread_attr_destroy(&small);
    if (started != 0)
        fail("can't start the thread that takes signals\n");
}

void end_by_raised_sigpipe()
{
    // Taken from this thread's pending signals and sent to the process, so
    // that the thread that takes the signals ends the run by it, as it ends
    // it by any other: one path, and no second thread waiting on SIGPIPE.
    sigset_t just_pipe;
    sigemptyset(&just_pipe);
    sigaddset(&just_pipe, SIGPIPE);
    const timespec now{};
    if (sigtimedwait(&just_pipe, nullptr, &now) != SIGPIPE)
        return;
    kill(getpid(), SIGPIPE);
    for (;;)
        pause();  // until the process ends
}

}  // namespace kobic
