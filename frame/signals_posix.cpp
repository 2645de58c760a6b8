#include "frame/signals.h"

#include "frame/fail.h"

#include <csignal>
#include <pthread.h>

namespace kobic {
namespace {

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

extern "C" void* wait_for_a_signal(void* signals)
{
    int signal_number = 0;
    while (sigwait(static_cast<const sigset_t*>(signals), &signal_number) != 0) {
    }
    end_by_signal(signal_number);
}

}  // namespace

void take_signals()
{
    signal(SIGXFSZ, SIG_IGN);
    // Lives as long as the thread that waits on it.
    static sigset_t taken;
    sigemptyset(&taken);
    for (int s : kEndingSignals) {
        struct sigaction old;
        if (sigaction(s, nullptr, &old) == 0 && old.sa_handler != SIG_IGN)
            sigaddset(&taken, s);
    }
    pthread_sigmask(SIG_BLOCK, &taken, nullptr);
    pthread_attr_t small;
    pthread_attr_init(&small);
    pthread_attr_setstacksize(&small, 64 * 1024);
    pthread_attr_setdetachstate(&small, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    // Without the thread, the signals keep their default actions, which end
    // the run at once: a new output is then left only under its temporary name.
    if (pthread_create(&thread, &small, wait_for_a_signal, &taken) != 0)
        pthread_sigmask(SIG_UNBLOCK, &taken, nullptr);
    pthread_attr_destroy(&small);
}

}  // namespace kobic
