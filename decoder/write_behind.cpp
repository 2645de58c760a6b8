#include "decoder/write_behind.h"

#include "common/output_file.h"

#include <pthread.h>

namespace kobic {
namespace {

// Three buffers: one filling, one being written, one waiting between them.
// Chosen by measurement (docs/performance.md).
constexpr std::size_t kBuffers = 3;
constexpr std::size_t kBufferSize = 512 * 1024;
alignas(64) std::uint8_t buffers[kBuffers][kBufferSize];

struct Handed {
    std::size_t filled;
    std::uint64_t zeros;
};
Handed handed[kBuffers];

// Buffer k % kBuffers holds the k-th hand-over. (pthreads rather than
// std::thread: the programs need no C++ runtime library.)
pthread_mutex_t queue_mutex = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t queue_changed = PTHREAD_COND_INITIALIZER;
std::uint64_t handed_count = 0;
std::uint64_t written_count = 0;
bool writing_done = false;
bool on_thread = false;
pthread_t writer;

void write_buffer(std::size_t b)
{
    write_output_sparse(std::span(buffers[b], handed[b].filled));
    if (handed[b].zeros > 0)
        write_output_zeros(handed[b].zeros);
}

extern "C" void* write_all_handed(void*)
{
    pthread_mutex_lock(&queue_mutex);
    for (;;) {
        while (written_count == handed_count && !writing_done)
            pthread_cond_wait(&queue_changed, &queue_mutex);
        if (written_count == handed_count)
            break;
        const auto b = static_cast<std::size_t>(written_count % kBuffers);
        pthread_mutex_unlock(&queue_mutex);
        write_buffer(b);
        pthread_mutex_lock(&queue_mutex);
        ++written_count;
        pthread_cond_broadcast(&queue_changed);
    }
    pthread_mutex_unlock(&queue_mutex);
    return nullptr;
}

}  // namespace

std::span<std::uint8_t> start_writing(bool threaded)
{
    // Without a second thread, each buffer is written as it is handed over.
    on_thread = threaded && pthread_create(&writer, nullptr, write_all_handed, nullptr) == 0;
    return buffers[0];
}

std::span<std::uint8_t> hand_over(std::size_t filled, std::uint64_t zeros)
{
    const auto b = static_cast<std::size_t>(handed_count % kBuffers);
    handed[b] = {filled, zeros};
    if (!on_thread) {
        write_buffer(b);
        ++handed_count;
        return buffers[(b + 1) % kBuffers];
    }
    pthread_mutex_lock(&queue_mutex);
    ++handed_count;
    pthread_cond_broadcast(&queue_changed);
    // The next buffer is free once the hand-over it held has been written.
    while (handed_count - written_count >= kBuffers)
        pthread_cond_wait(&queue_changed, &queue_mutex);
    const auto next = static_cast<std::size_t>(handed_count % kBuffers);
    pthread_mutex_unlock(&queue_mutex);
    return buffers[next];
}

void finish_writing()
{
    if (!on_thread)
        return;
    pthread_mutex_lock(&queue_mutex);
    writing_done = true;
    pthread_cond_broadcast(&queue_changed);
    pthread_mutex_unlock(&queue_mutex);
    pthread_join(writer, nullptr);
}

}  // namespace kobic
