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
// as packetising tens of KiB, so reads are large; a worker's input buffer and
// a packet slot take about 1.2 MiB.
constexpr std::size_t kChunkSize = 512 * 1024;
constexpr std::size_t kPacketCapacity = packed_capacity(kChunkSize);

alignas(64) std::uint8_t input_buffers[kMaxWorkers][kChunkSize];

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

// Chunks are written in order, each by the worker that finds it packetised
// and its turn come: the one that packetised it, or the one writing the chunk
// before, which goes on to every later chunk waiting. Chunk k's packets wait
// in slot k % packet_slots. With several workers there is one slot more than
// workers, so that a worker reads and packetises its next chunk while its last
// waits to be written, and waits only for its next chunk's slot: waking a
// worker took up to 0.4 ms here, twice a write, and a worker held until its
// own chunk was written left the writes waiting for it.
constexpr std::size_t kPacketSlots = kMaxWorkers + 1;
alignas(64) std::uint8_t packet_buffers[kPacketSlots][kPacketCapacity];
std::size_t packet_slots = 1;
pthread_mutex_t write_mutex = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t slot_written = PTHREAD_COND_INITIALIZER;
std::uint64_t next_to_write = 0;
bool writing = false;
std::size_t waiting_length[kPacketSlots];
bool waiting[kPacketSlots];

std::size_t packetise_chunk(std::size_t w, std::uint8_t* out, InputChunk chunk)
{
    if (chunk.hole_blocks == 0)
        return packetise_blocks(std::span(input_buffers[w], chunk.data), out);
    for (std::uint64_t k = 0; k < chunk.hole_blocks; ++k)
        std::memcpy(out + k * zero_block_length, zero_block_packets, zero_block_length);
    return static_cast<std::size_t>(chunk.hole_blocks) * zero_block_length;
}

// Packetises chunk `index` (read into worker w's buffer) into its slot, once
// the chunk before it there has been written, and writes it and the chunks
// waiting after it if its turn has come; returns without waiting otherwise.
void packetise_and_write(std::size_t w, std::uint64_t index, InputChunk chunk)
{
    const auto slot = static_cast<std::size_t>(index % packet_slots);
    pthread_mutex_lock(&write_mutex);
    while (index >= next_to_write + packet_slots)
        pthread_cond_wait(&slot_written, &write_mutex);
    pthread_mutex_unlock(&write_mutex);
    const std::size_t length = packetise_chunk(w, packet_buffers[slot], chunk);
    pthread_mutex_lock(&write_mutex);
    waiting_length[slot] = length;
    waiting[slot] = true;
    if (!writing && next_to_write == index) {
        writing = true;
        for (std::size_t s = slot; waiting[s]; s = static_cast<std::size_t>(next_to_write % packet_slots)) {
            pthread_mutex_unlock(&write_mutex);
            write_output(std::span(packet_buffers[s], waiting_length[s]));
            pthread_mutex_lock(&write_mutex);
            waiting[s] = false;
            ++next_to_write;
            pthread_cond_broadcast(&slot_written);
        }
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
        packetise_and_write(w, index, chunk);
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
    // One worker writes each chunk as it is packetised, from one slot.
    packet_slots = workers > 1 ? workers + 1 : 1;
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
