#include "decoder/write_behind.h"

#include "common/output_file.h"

#include <condition_variable>
#include <mutex>
#include <thread>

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

// Buffer k % kBuffers holds the k-th hand-over.
std::mutex queue_mutex;
std::condition_variable queue_changed;
std::uint64_t handed_count = 0;
std::uint64_t written_count = 0;
bool writing_done = false;
bool on_thread = false;
std::thread writer;

void write_buffer(std::size_t b)
{
    write_output_sparse(std::span(buffers[b], handed[b].filled));
    if (handed[b].zeros > 0)
        write_output_zeros(handed[b].zeros);
}

void write_all_handed()
{
    std::unique_lock lock(queue_mutex);
    for (;;) {
        queue_changed.wait(lock, [] { return written_count < handed_count || writing_done; });
        if (written_count == handed_count)
            return;
        const auto b = static_cast<std::size_t>(written_count % kBuffers);
        lock.unlock();
        write_buffer(b);
        lock.lock();
        ++written_count;
        queue_changed.notify_all();
    }
}

}  // namespace

std::span<std::uint8_t> start_writing(bool threaded)
{
    if (threaded) {
        try {
            writer = std::thread(write_all_handed);
            on_thread = true;
        } catch (...) {
            // Without a second thread, each buffer is written as it is handed over.
        }
    }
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
    std::unique_lock lock(queue_mutex);
    ++handed_count;
    queue_changed.notify_all();
    // The next buffer is free once the hand-over it held has been written.
    queue_changed.wait(lock, [] { return handed_count - written_count < kBuffers; });
    return buffers[handed_count % kBuffers];
}

void finish_writing()
{
    if (!on_thread)
        return;
    {
        std::lock_guard lock(queue_mutex);
        writing_done = true;
    }
    queue_changed.notify_all();
    writer.join();
}

}  // namespace kobic
