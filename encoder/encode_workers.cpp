#include "encoder/encode_workers.h"

#include "common/cores.h"
#include "common/output_file.h"
#include "common/stream_format.h"
#include "encoder/packetise.h"

#include <cstring>
#include <pthread.h>

namespace kobic {
namespace {

// Chosen by measurement (docs/performance.md): a system call costs about as much
// as packetising tens of KiB, so reads are large; a worker's two buffers take
// about 1.2 MiB.
constexpr std::size_t kChunkSize = 512 * 1024;
constexpr std::size_t kPacketCapacity = packed_capacity(kChunkSize);

alignas(64) std::uint8_t input_buffers[kMaxWorkers][kChunkSize];
alignas(64) std::uint8_t packet_buffers[kMaxWorkers][kPacketCapacity];

// The packets of a block of zeros (ten bytes), which every block in a hole gets,
// and how many hole blocks one chunk's packet buffer takes.
std::uint8_t zero_block_packets[32];
std::size_t zero_block_length = 0;
std::uint64_t max_hole_blocks = 1;

// Reading is one worker at a time, in input order; each chunk gets the next
// number, and chunks are written in that order.
// (pthreads rather than std::thread: the programs need no C++ runtime library.)
pthread_mutex_t read_mutex = PTHREAD_MUTEX_INITIALIZER;
bool input_done = false;
std::uint64_t chunks_read = 1;  // chunk 0 is read before the workers start

// Chunks are written in order, each by the worker whose turn it is. With more
// than two workers, that worker goes on to write every later chunk that is
// packetised and waiting, so the chain of writes does not wait for each
// sleeping worker to wake (waking a thread took up to 0.4 ms here, twice a
// write). Each worker holds at most one chunk, so chunk k waits in slot
// k % kMaxWorkers.
pthread_mutex_t write_mutex = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t chunk_written = PTHREAD_COND_INITIALIZER;
std::uint64_t next_to_write = 0;
bool writing = false;
std::span<const std::uint8_t> waiting_packets[kMaxWorkers];
bool waiting[kMaxWorkers];
bool several_workers = false;
bool write_for_others = false;

std::size_t packetise_chunk(std::size_t w, InputChunk chunk)
{
    std::uint8_t* const out = packet_buffers[w];
    if (chunk.hole_blocks == 0)
        return packetise_blocks(std::span(input_buffers[w], chunk.data), out);
    for (std::uint64_t k = 0; k < chunk.hole_blocks; ++k)
        std::memcpy(out + k * zero_block_length, zero_block_packets, zero_block_length);
    return static_cast<std::size_t>(chunk.hole_blocks) * zero_block_length;
}

// Returns once chunk `index` has been written, by this worker or another.
void write_in_turn(std::uint64_t index, std::span<const std::uint8_t> packets)
{
    if (!several_workers) {
        write_output(packets);
        return;
    }
    pthread_mutex_lock(&write_mutex);
    waiting_packets[index % kMaxWorkers] = packets;
    waiting[index % kMaxWorkers] = true;
    while (next_to_write <= index) {
        if (writing || next_to_write != index) {
            pthread_cond_wait(&chunk_written, &write_mutex);
            continue;
        }
        writing = true;
        do {
            const std::size_t slot = next_to_write % kMaxWorkers;
            pthread_mutex_unlock(&write_mutex);
            write_output(waiting_packets[slot]);
            pthread_mutex_lock(&write_mutex);
            waiting[slot] = false;
            ++next_to_write;
            pthread_cond_broadcast(&chunk_written);
        } while (write_for_others && waiting[next_to_write % kMaxWorkers]);
        writing = false;
    }
    pthread_mutex_unlock(&write_mutex);
}

bool is_end(InputChunk chunk) { return chunk.hole_blocks == 0 && chunk.data == 0; }

// Takes the next chunk into worker w's buffer; false once the input has ended.
bool next_chunk(std::size_t w, InputChunk& chunk, std::uint64_t& index)
{
    pthread_mutex_lock(&read_mutex);
    const bool got = !input_done;
    if (got) {
        chunk = read_chunk(input_buffers[w], max_hole_blocks);
        index = chunks_read++;
        input_done = is_end(chunk);
    }
    pthread_mutex_unlock(&read_mutex);
    return got && !is_end(chunk);
}

void work(std::size_t w, InputChunk chunk, std::uint64_t index)
{
    if (w != 0 && !next_chunk(w, chunk, index))
        return;
    do {
        write_in_turn(index, std::span(packet_buffers[w], packetise_chunk(w, chunk)));
    } while (next_chunk(w, chunk, index));
}

extern "C" void* run_worker(void* w)
{
    work(reinterpret_cast<std::size_t>(w), InputChunk{}, 0);
    return nullptr;
}

}  // namespace

std::size_t worker_count()
{
    const std::size_t cores = usable_cores();
    return cores < kMaxWorkers ? cores : kMaxWorkers;
}

InputChunk read_first_chunk()
{
    static const std::uint8_t zeros[kBlockSize] = {};
    zero_block_length = packetise_block(zeros, zero_block_packets);
    max_hole_blocks = (kPacketCapacity - kPacketiseSlack) / zero_block_length;
    return read_chunk(input_buffers[0], max_hole_blocks);
}

void encode_chunks(std::size_t workers, InputChunk first)
{
    input_done = is_end(first);
    if (input_done)
        return;
    several_workers = workers > 1;
    // With two workers, the one writing for the other would leave no one
    // packetising; with more, the others go on while it writes (measured
    // up to 11 % faster with four, docs/performance.md).
    write_for_others = workers > 2;
    pthread_t threads[kMaxWorkers - 1];
    std::size_t started = 0;
    // A worker that cannot be started leaves its share to the others.
    while (started + 1 < workers &&
           pthread_create(&threads[started], nullptr, run_worker, reinterpret_cast<void*>(started + 1)) == 0)
        ++started;
    work(0, first, 0);
    for (std::size_t t = 0; t < started; ++t)
        pthread_join(threads[t], nullptr);
}

}  // namespace kobic
