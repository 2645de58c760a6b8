/*
 * Writes the expanders' output in stream order, though they fill their parts side by side. An
 * expander takes a buffer from first_part, fills it, and passes it on with hand_over, which copies
 * the part's description into that expander's ring and wakes the writer. The writer looks for the
 * ring whose oldest part starts in the piece due next, writes it, and so frees the slot. The rings
 * and their counts are shared under one mutex, while the buffers are filled and written outside
 * it. finish_parts comes last, after the final hand-over.
 */
#include "decoder/write_parts.h"

#include "common/output_file.h"
#include "decoder/decode_workers.h"

#include <pthread.h>

namespace kobic {
namespace {

// Two parts each: one filling, one waiting or being written. Measured
// (docs/performance.md): a third gained too little for its 1.5 MiB.
constexpr std::size_t kPartsEach = 2;
alignas(64) std::uint8_t part_buffers[kMaxExpanders][kPartsEach][kPartSize];

// Expander e's n-th part is parts[e][n % kPartsEach]. (pthreads rather than
// std::thread: the programs need no C++ runtime library.)
pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t part_handed = PTHREAD_COND_INITIALIZER;
pthread_cond_t part_written = PTHREAD_COND_INITIALIZER;
Part parts[kMaxExpanders][kPartsEach];
// Both counts only grow; their difference, 0 to kPartsEach, is how many parts of an expander are
// still unwritten.
std::uint64_t parts_handed[kMaxExpanders];
std::uint64_t parts_written[kMaxExpanders];
std::size_t expanders = 1;
bool on_thread = false;
bool pieces_known = false;
std::uint64_t pieces = 0;
pthread_t writer;

// With filled = 300 and a run of 512 at offset 100, this writes bytes 0 to 99, 512 zeros, then
// bytes 100 to 299. Offsets must not decrease, or the subtraction would wrap.
void write_part(const Part& part, const std::uint8_t* buffer)
{
    std::size_t written = 0;
    for (std::size_t r = 0; r < part.zero_runs; ++r) {
        write_output_sparse(std::span(buffer + written, part.zeros[r].at - written));
        write_output_zeros(part.zeros[r].count);
        written = part.zeros[r].at;
    }
    write_output_sparse(std::span(buffer + written, part.filled - written));
}

// Piece by piece, in stream order; a piece's parts are, in turn, the oldest
// unwritten part of the expander that took it.
extern "C" void* write_all_parts(void*)
{
    pthread_mutex_lock(&mutex);
    for (std::uint64_t k = 0;;) {
        std::size_t e = 0;
        while (e < expanders &&
               !(parts_handed[e] > parts_written[e] && parts[e][parts_written[e] % kPartsEach].piece == k))
            ++e;
        if (e == expanders) {
            if (pieces_known && k == pieces)
                break;
            pthread_cond_wait(&part_handed, &mutex);
            continue;
        }
        const auto slot = static_cast<std::size_t>(parts_written[e] % kPartsEach);
        const Part part = parts[e][slot];
        // The slot can be read unlocked: its expander can't get it back until parts_written goes
        // up.
        pthread_mutex_unlock(&mutex);
        write_part(part, part_buffers[e][slot]);
        pthread_mutex_lock(&mutex);
        ++parts_written[e];
        // Expanders share this condition, so waking just one might wake one whose own ring is
        // still full.
        pthread_cond_broadcast(&part_written);
        // The next part goes on where this one ended.
        k = part.last ? part.last_piece + 1 : part.last_piece;
    }
    pthread_mutex_unlock(&mutex);
    return nullptr;
}

std::uint8_t* next_buffer(std::size_t e)
{
    if (!on_thread)
        return part_buffers[0][0];
    pthread_mutex_lock(&mutex);
    // With 5 handed over and 3 written, both buffers are taken; once the fourth is written, buffer
    // 5 % 2 = 1 is free.
    while (parts_handed[e] - parts_written[e] >= kPartsEach)
        pthread_cond_wait(&part_written, &mutex);
    std::uint8_t* const buffer = part_buffers[e][parts_handed[e] % kPartsEach];
    pthread_mutex_unlock(&mutex);
    return buffer;
}

}  // namespace

bool start_part_writer(std::size_t count)
{
    expanders = count;
    on_thread = pthread_create(&writer, nullptr, write_all_parts, nullptr) == 0;
    return on_thread;
}

PartOutput first_part(std::size_t expander, std::uint64_t piece)
{
    return {expander, Part{piece, piece, 0, false, 0, {}}, next_buffer(expander)};
}

void hand_over(PartOutput& out, bool last)
{
    out.part.last = last;
    if (!on_thread) {
        write_part(out.part, out.buffer);
    } else {
        pthread_mutex_lock(&mutex);
        parts[out.expander][parts_handed[out.expander] % kPartsEach] = out.part;
        ++parts_handed[out.expander];
        pthread_cond_signal(&part_handed);
        pthread_mutex_unlock(&mutex);
    }
    if (!last) {
        // The next part must start in the piece the writer will look for after a part that isn't
        // the last.
        out.part.piece = out.part.last_piece;
        out.part.filled = 0;
        out.part.zero_runs = 0;
        out.buffer = next_buffer(out.expander);
    }
}

void put_zero_run(PartOutput& out, std::uint64_t count)
{
    // A full table sends the part off early, even with room for bytes, and the run then goes at
    // offset 0 of the next part.
    if (out.part.zero_runs == kZeroRunsEach)
        hand_over(out, false);
    out.part.zeros[out.part.zero_runs++] = {out.part.filled, count};
}

void finish_parts(std::uint64_t count)
{
    if (!on_thread)
        return;
    // The writer stops only on reaching piece `count`, so each earlier piece needs its last part
    // handed over, or the join never returns.
    pthread_mutex_lock(&mutex);
    pieces_known = true;
    pieces = count;
    pthread_cond_signal(&part_handed);
    pthread_mutex_unlock(&mutex);
    pthread_join(writer, nullptr);
}

}  // namespace kobic
