#include "decoder/read_ahead.h"

#include "common/frame.h"

#include <pthread.h>

namespace kobic {
namespace {

// Four buffers: one being expanded, up to three read ahead of it. Chosen by
// measurement (docs/performance.md): three, or buffers of 128 or 512 KiB, were
// slower.
constexpr std::size_t kBuffers = 4;
constexpr std::size_t kBufferSize = 256 * 1024;
alignas(64) std::uint8_t buffers[kBuffers][kBufferSize];
std::size_t lengths[kBuffers];

// Buffer k % kBuffers holds the k-th read; the one being expanded is
// taken_count - 1. (pthreads rather than std::thread: the programs need no C++
// runtime library.)
pthread_mutex_t queue_mutex = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t queue_changed = PTHREAD_COND_INITIALIZER;
std::uint64_t read_count = 0;
std::uint64_t taken_count = 0;
bool on_thread = false;
pthread_t reader;

extern "C" void* read_all(void*)
{
    for (;;) {
        pthread_mutex_lock(&queue_mutex);
        // Free: neither read and waiting, nor the one taken last, which is
        // being expanded.
        while (read_count - taken_count + (taken_count > 0 ? 1 : 0) >= kBuffers)
            pthread_cond_wait(&queue_changed, &queue_mutex);
        const auto b = static_cast<std::size_t>(read_count % kBuffers);
        pthread_mutex_unlock(&queue_mutex);
        const std::size_t got = read_input(buffers[b]);
        lengths[b] = got;
        pthread_mutex_lock(&queue_mutex);
        ++read_count;
        pthread_cond_broadcast(&queue_changed);
        pthread_mutex_unlock(&queue_mutex);
        if (got == 0)
            return nullptr;
    }
}

}  // namespace

void start_reading(bool threaded)
{
    on_thread = threaded && pthread_create(&reader, nullptr, read_all, nullptr) == 0;
    if (on_thread)
        pthread_detach(reader);
}

std::span<const std::uint8_t> next_input()
{
    if (!on_thread) {
        const std::size_t got = read_input(buffers[0]);
        return std::span(buffers[0], got);
    }
    pthread_mutex_lock(&queue_mutex);
    while (read_count == taken_count)
        pthread_cond_wait(&queue_changed, &queue_mutex);
    const auto b = static_cast<std::size_t>(taken_count % kBuffers);
    ++taken_count;
    pthread_cond_broadcast(&queue_changed);
    pthread_mutex_unlock(&queue_mutex);
    return std::span(buffers[b], lengths[b]);
}

bool input_waiting()
{
    if (!on_thread)
        return false;
    pthread_mutex_lock(&queue_mutex);
    const bool waiting = read_count > taken_count;
    pthread_mutex_unlock(&queue_mutex);
    return waiting;
}

}  // namespace kobic
