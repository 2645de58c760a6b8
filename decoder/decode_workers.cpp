#include "decoder/decode_workers.h"

#include "common/cores.h"
#include "common/frame.h"
#include "common/output_file.h"
#include "common/stream_format.h"
#include "decoder/walk_packets.h"
#include "decoder/write_parts.h"
#include "decoder/zero_blocks.h"

#include <cstring>
#include <pthread.h>

namespace kobic {
namespace {

// Pieces of 256 KiB, in slots for those being expanded and three read ahead
// of them. Chosen by measurement (docs/performance.md): pieces of 128 or
// 512 KiB were no faster.
constexpr std::size_t kPieceSize = 256 * 1024;
constexpr std::size_t kPieceSlots = kMaxExpanders + 3;
alignas(64) std::uint8_t piece_buffers[kPieceSlots][kPieceSize];

// Rows of zero blocks at least this long go to an output that keeps holes as a
// count, never stored; shorter ones are not worth a write of their own.
constexpr std::size_t kZeroBlocksAsCount = 64;

// Piece k waits in slot k % kPieceSlots, from its read to the end of its
// expansion. (pthreads rather than std::thread: the programs need no C++
// runtime library.)
pthread_mutex_t piece_mutex = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t slot_freed = PTHREAD_COND_INITIALIZER;
pthread_cond_t piece_read = PTHREAD_COND_INITIALIZER;
std::size_t piece_lengths[kPieceSlots];
bool slot_in_use[kPieceSlots];
std::uint64_t pieces_read = 0;
std::uint64_t pieces_taken = 0;
bool input_ended = false;

// With more than one expander, pieces are walked in order, each by the first
// expander to find it taken and the pieces before it walked, so that the chain
// of walks does not wait for each expander to wake. Each expander hands its
// piece to the walk in a slot of its own, and finds its entry state there.
bool walk_needed = false;
pthread_mutex_t walk_mutex = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t piece_walked = PTHREAD_COND_INITIALIZER;
std::uint64_t pieces_walked = 0;
bool walking = false;
ExpandState walk_state;  // after the last piece walked

struct WalkSlot {
    std::uint64_t piece;
    std::span<const std::uint8_t> input;
    bool waiting;       // to be walked
    ExpandState entry;  // once walked: where its packets stand at its start
};
WalkSlot walk_slots[kMaxExpanders];

// The slot of the piece to walk next, or null when it has not been handed over yet.
WalkSlot* next_to_walk()
{
    for (WalkSlot& slot : walk_slots) {
        if (slot.waiting && slot.piece == pieces_walked)
            return &slot;
    }
    return nullptr;
}

// Returns where the packets stand at the start of piece k, which expander e holds.
ExpandState walk_in_turn(std::size_t e, std::uint64_t k, std::span<const std::uint8_t> input)
{
    WalkSlot& mine = walk_slots[e];
    pthread_mutex_lock(&walk_mutex);
    mine = {k, input, true, ExpandState{}};
    while (pieces_walked <= k) {
        if (walking || pieces_walked != k) {
            pthread_cond_wait(&piece_walked, &walk_mutex);
            continue;
        }
        walking = true;
        for (WalkSlot* slot = &mine; slot != nullptr; slot = next_to_walk()) {
            ExpandState state = walk_state;
            slot->entry = state;
            pthread_mutex_unlock(&walk_mutex);
            walk_packets(slot->input, state);
            pthread_mutex_lock(&walk_mutex);
            walk_state = state;
            slot->waiting = false;
            ++pieces_walked;
            pthread_cond_broadcast(&piece_walked);
        }
        walking = false;
    }
    const ExpandState entry = mine.entry;
    pthread_mutex_unlock(&walk_mutex);
    return entry;
}

void put_zero_blocks(std::size_t blocks, PartOutput& out)
{
    std::uint64_t zeros = std::uint64_t{blocks} * kBlockSize;
    if (blocks >= kZeroBlocksAsCount && output_keeps_holes()) {
        put_zero_run(out, zeros);
        return;
    }
    while (zeros > 0) {
        if (out.part.filled == kPartSize)
            hand_over(out, false);
        const std::size_t room = kPartSize - out.part.filled;
        const std::size_t n = zeros < room ? static_cast<std::size_t>(zeros) : room;
        std::memset(out.buffer + out.part.filled, 0, n);
        out.part.filled += n;
        zeros -= n;
    }
}

// Expands a piece into `out`, from the state its packets stand in at its
// start, and returns the state they stand in at its end.
ExpandState expand_into(PartOutput& out, std::span<const std::uint8_t> input, ExpandState state)
{
    std::size_t at = 0;
    while (at < input.size()) {
        const std::span<const std::uint8_t> in = input.subspan(at);
        if (state.literal_left == 0 && !state.run_pending && starts_with_zero_block(in)) {
            const std::size_t blocks = count_zero_blocks(in);
            at += blocks * kZeroBlockPacketsLength;
            put_zero_blocks(blocks, out);
            continue;
        }
        const ExpandResult r =
            expand(in, std::span(out.buffer + out.part.filled, kPartSize - out.part.filled), state);
        at += r.consumed;
        out.part.filled += r.produced;
        if (at < input.size() && !r.zero_block)  // the part is full
            hand_over(out, false);
    }
    return state;
}

// Expands piece k into parts of its own.
ExpandState expand_piece(std::size_t e, std::uint64_t k, std::span<const std::uint8_t> input, ExpandState state)
{
    PartOutput out = first_part(e, k);
    state = expand_into(out, input, state);
    hand_over(out, true);
    return state;
}

extern "C" void* read_pieces(void*)
{
    for (std::uint64_t k = 0;; ++k) {
        const auto slot = static_cast<std::size_t>(k % kPieceSlots);
        pthread_mutex_lock(&piece_mutex);
        while (slot_in_use[slot])
            pthread_cond_wait(&slot_freed, &piece_mutex);
        pthread_mutex_unlock(&piece_mutex);
        const std::size_t got = read_input(std::span(piece_buffers[slot], kPieceSize));
        pthread_mutex_lock(&piece_mutex);
        if (got == 0) {
            input_ended = true;
            pthread_cond_broadcast(&piece_read);
        } else {
            piece_lengths[slot] = got;
            slot_in_use[slot] = true;
            ++pieces_read;
            pthread_cond_signal(&piece_read);
        }
        pthread_mutex_unlock(&piece_mutex);
        if (got == 0)
            return nullptr;
    }
}

// Expands pieces as they are read, and returns the state the last one ended
// in (the stream's, with one expander). A lone expander goes on filling its
// part with the next piece when that piece has been read already: its part
// goes out full, not once a piece, while the input keeps up.
ExpandState expand_pieces(std::size_t e)
{
    ExpandState state;
    PartOutput out{};
    bool part_open = false;
    pthread_mutex_lock(&piece_mutex);
    for (;;) {
        while (pieces_taken == pieces_read && !input_ended) {
            if (part_open) {
                pthread_mutex_unlock(&piece_mutex);
                hand_over(out, true);
                part_open = false;
                pthread_mutex_lock(&piece_mutex);
                continue;
            }
            pthread_cond_wait(&piece_read, &piece_mutex);
        }
        if (pieces_taken == pieces_read)
            break;
        const std::uint64_t k = pieces_taken++;
        const std::size_t slot = static_cast<std::size_t>(k % kPieceSlots);
        const std::span<const std::uint8_t> input(piece_buffers[slot], piece_lengths[slot]);
        pthread_mutex_unlock(&piece_mutex);
        if (walk_needed) {
            state = expand_piece(e, k, input, walk_in_turn(e, k, input));
        } else {
            if (!part_open)
                out = first_part(e, k);
            part_open = true;
            out.part.last_piece = k;
            state = expand_into(out, input, state);
        }
        pthread_mutex_lock(&piece_mutex);
        slot_in_use[slot] = false;
        pthread_cond_signal(&slot_freed);
    }
    pthread_mutex_unlock(&piece_mutex);
    if (part_open)
        hand_over(out, true);
    return state;
}

extern "C" void* run_expander(void* e)
{
    expand_pieces(reinterpret_cast<std::size_t>(e));
    return nullptr;
}

}  // namespace

std::size_t expander_count()
{
    // The reader and the writer take a core each.
    const std::size_t cores = usable_cores();
    if (cores < 4)
        return 1;
    return cores - 2 < kMaxExpanders ? cores - 2 : kMaxExpanders;
}

bool decode_on_threads() { return usable_cores() > 1; }

ExpandState decode_pieces(std::size_t count, bool threaded)
{
    count = count < 1 ? 1 : count < kMaxExpanders ? count : kMaxExpanders;
    pthread_t reader;
    if (!threaded || pthread_create(&reader, nullptr, read_pieces, nullptr) != 0) {
        ExpandState state;
        for (std::uint64_t k = 0;; ++k) {
            const std::size_t got = read_input(std::span(piece_buffers[0], kPieceSize));
            if (got == 0)
                return state;
            state = expand_piece(0, k, std::span(piece_buffers[0], got), state);
        }
    }
    // Threads that cannot be started leave their work to the others: without
    // a writer, one expander (this thread) writes each part itself.
    const std::size_t wanted = start_part_writer(count) ? count : 1;
    walk_needed = wanted > 1;
    pthread_t expanders[kMaxExpanders];
    std::size_t started = 1;
    while (started < wanted &&
           pthread_create(&expanders[started], nullptr, run_expander, reinterpret_cast<void*>(started)) == 0)
        ++started;
    const ExpandState state = expand_pieces(0);
    for (std::size_t e = 1; e < started; ++e)
        pthread_join(expanders[e], nullptr);
    pthread_join(reader, nullptr);
    finish_parts(pieces_read);
    return walk_needed ? walk_state : state;
}

}  // namespace kobic
