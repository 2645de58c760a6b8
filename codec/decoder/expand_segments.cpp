// The stream is expanded a segment at a time, each by one of three loops, chosen
// from what the segment before held. The decision is taken where a loop ends
// anyway, so that it costs nothing per packet; and where the output has room
// for all that a segment can write, no packet checks the output's end. Where it
// has less, the same loops check it after every packet, so that a segment is
// as long whatever the room, and a caller that hands in its output in pieces
// (libkobic's streaming calls) pays no more per segment than one that hands
// in all of it. (What each choice gained is measured in docs/performance.md.)
//
//  * Where packets are long (text, binaries), literals are stored with four
//    16-byte stores before the first branch on their length, which covers most
//    of them without a branch that the data decides, and runs with one.
//  * Where packets are short (3 stream bytes or fewer on average), one 16-byte
//    store for a literal and one 8-byte store for a run, then a branch that is
//    nearly always not taken.
//  * Where, on top of that, nearly every literal is a single byte (a byte
//    between runs: the worst case x y y, tables of small numbers), a literal of
//    one byte takes a branch of its own, which moves on by a constant 2. Where
//    that branch is predicted, the next control byte's address waits for no
//    load: the chain from one control byte to the next, which bounds the other
//    loops there, is broken. Where single bytes and other lengths are mixed at
//    random the branch is mispredicted, hence the condition.
//
// Where the processor runs the 64-byte paths, the loop for single bytes takes
// 16 two-byte packets at a time where they come in rows, which breaks the chain
// from one control byte to the next (codec/decoder/expand_wide.h); where it
// runs AVX2, 8 at a time (codec/decoder/expand_avx2.h).
#include "codec/decoder/expand_segments.h"

#include "codec/decoder/expand_state.h"
#include "codec/decoder/expand_stores.h"
#include "codec/decoder/expand_avx2.h"
#include "codec/decoder/expand_wide.h"
#include "codec/decoder/zero_blocks.h"
#include "codec/stream_format.h"

#include <algorithm>
#include <cstring>

namespace kobic {
namespace {

// Stream bytes per segment, at most. Each call starts with a shorter one, in
// the loop for long packets, and so does every change of loop, so that a
// caller that hands in its stream in pieces soon has the loop that fits: on
// the worst case, whole segments in the loops for long and short packets cost
// a streaming decode of 64 KiB pieces a third of its speed.
constexpr std::size_t kSegment = 4096;
constexpr std::size_t kFirstSegment = 256;

// Every packet of a segment but the last lies within the segment, and writes at
// most 63.5 bytes per stream byte (a run of 127 in 2 bytes); the last writes at
// most 128 bytes from where it starts, its last store included. So a segment of a
// stream bytes writes less than this, and with that much room the loops need
// not look at the output's end.
constexpr std::size_t output_room(std::size_t a) { return 64 * (a + 1) + kPacketStores; }

enum class Loop { long_packets, short_packets, single_literals };

Loop next_loop(Loop loop, std::size_t stream_bytes, const SegmentCounts& held)
{
    std::size_t packets = held.runs + held.single_literals + held.other_literals;
    bool single_literals = held.single_literals * 8 >= (held.single_literals + held.other_literals) * 7;
    if (loop == Loop::single_literals) {
        // Counted there: only the other literals, off the loop's hot path. The
        // rest of the segment is packets of 2 bytes, runs and single bytes, of
        // which some half are single bytes, as runs and literals take turns.
        const std::size_t two_byte_packets = (stream_bytes - held.other_literal_bytes) / 2;
        packets = two_byte_packets + held.other_literals;
        single_literals = held.other_literals * 16 <= two_byte_packets;
    }
    if (stream_bytes > 3 * packets)
        return Loop::long_packets;
    return single_literals ? Loop::single_literals : Loop::short_packets;
}

// Blocks of zeros (codec/decoder/zero_blocks.h) are looked for by the loop for long
// packets at every run of 127, and at the start of every segment: in the loops
// for short packets a test per run costs too much on the worst case. So that a
// segment that starts inside a row of them ends where the next one begins, the
// start is checked for the last packets of one.
std::size_t to_next_zero_block(const std::uint8_t* p)
{
    for (std::size_t k = 2; k < kZeroBlockPacketsLength; k += 2) {
        if (std::memcmp(p, kZeroBlockPackets.data() + kZeroBlockPacketsLength - k, k) == 0 && at_zero_block(p + k))
            return k;
    }
    return kSegment;
}

// Whether a loop goes on to the next packet: while the segment lasts, and with
// kCheckRoom while the output has room for one more (o <= out_stop).
template <bool kCheckRoom>
inline bool goes_on(const std::uint8_t* p, const std::uint8_t* stop, const std::uint8_t* o,
                    const std::uint8_t* out_stop)
{
    return p < stop && (!kCheckRoom || o <= out_stop);
}

// The loops work on copies of the pointers, which the compiler cannot take the
// stores to change, and hand them back at the end.
template <bool kCheckRoom>
SegmentCounts expand_long_packets(const std::uint8_t*& stream, const std::uint8_t* stop, std::uint8_t*& output,
                                  const std::uint8_t* out_stop, const std::uint8_t* exempt)
{
    const std::uint8_t* p = stream;
    std::uint8_t* o = output;
    SegmentCounts held;
    while (goes_on<kCheckRoom>(p, stop, o, out_stop)) {
        const std::uint8_t control = *p;
        const std::size_t n = control & kCountMask;
        if (control & kRunFlag) {
            if (control == (kRunFlag | kMaxCount) && p != exempt && at_zero_block(p)) {
                held.zero_block = true;
                break;
            }
            fill16(o, p[1], n);
            p += 2;
            ++held.runs;
        } else {
            copy16(o, p + 1, n);
            p += 1 + n;
            ++held.other_literals;
        }
        o += n;
    }
    stream = p;
    output = o;
    return held;
}

template <bool kCheckRoom>
SegmentCounts expand_short_packets(const std::uint8_t*& stream, const std::uint8_t* stop, std::uint8_t*& output,
                                   const std::uint8_t* out_stop)
{
    const std::uint8_t* p = stream;
    std::uint8_t* o = output;
    SegmentCounts held;
    while (goes_on<kCheckRoom>(p, stop, o, out_stop)) {
        const std::uint8_t control = *p;
        const std::size_t n = control & kCountMask;
        if (control & kRunFlag) {
            fill8_first(o, p[1], n);
            p += 2;
            ++held.runs;
        } else {
            copy16_one_first(o, p + 1, n);
            p += 1 + n;
            held.single_literals += n == 1;
            held.other_literals += n != 1;
        }
        o += n;
    }
    stream = p;
    output = o;
    return held;
}

// Rows of two-byte packets are taken as `rows` says, and after a row that
// ends, the next 8 packets one at a time before the next try, so that where
// the rows are rare their test costs little.
template <bool kCheckRoom>
SegmentCounts expand_single_literals(const std::uint8_t*& stream, const std::uint8_t* stop, std::uint8_t*& output,
                                     const std::uint8_t* out_stop, TwoByteRows rows)
{
    const std::uint8_t* p = stream;
    std::uint8_t* o = output;
    SegmentCounts held;
    std::size_t until_try = 0;
    while (goes_on<kCheckRoom>(p, stop, o, out_stop)) {
        if (rows != TwoByteRows::one_by_one && until_try-- == 0) {
            if (rows == TwoByteRows::wide)
                expand_two_byte_groups(p, stop, o, out_stop);
            else
                expand_two_byte_groups_avx2(p, stop, o, out_stop);
            until_try = 8;
            if (!goes_on<true>(p, stop, o, out_stop))
                break;
        }
        const std::uint8_t control = *p;
        const std::size_t n = control & kCountMask;
        if (control & kRunFlag) {
            fill8_first(o, p[1], n);
            p += 2;
            o += n;
        } else if (control == 1) {
            *o++ = p[1];
            p += 2;
        } else {
            copy16_one_first(o, p + 1, n);
            p += 1 + n;
            o += n;
            ++held.other_literals;
            held.other_literal_bytes += 1 + n;
        }
    }
    stream = p;
    output = o;
    return held;
}

template <bool kCheckRoom>
SegmentCounts expand_segment(Loop loop, const std::uint8_t*& p, const std::uint8_t* stop, std::uint8_t*& o,
                             const std::uint8_t* out_stop, const std::uint8_t* exempt, TwoByteRows rows)
{
    switch (loop) {
    case Loop::long_packets:
        return expand_long_packets<kCheckRoom>(p, stop, o, out_stop, exempt);
    case Loop::short_packets:
        return expand_short_packets<kCheckRoom>(p, stop, o, out_stop);
    case Loop::single_literals:
        return expand_single_literals<kCheckRoom>(p, stop, o, out_stop, rows);
    }
    return {};
}

}  // namespace

bool expand_far_from_ends(const std::uint8_t*& p, const std::uint8_t* stop, std::uint8_t*& o,
                          const std::uint8_t* out_end, const std::uint8_t* exempt, TwoByteRows rows)
{
    Loop loop = Loop::long_packets;
    std::size_t longest = kFirstSegment;
    while (p < stop) {
        const std::size_t room = static_cast<std::size_t>(out_end - o);
        if (room < kPacketStores)
            break;
        if (p != exempt && at_zero_block(p))
            return true;
        const std::size_t length = std::min({longest, static_cast<std::size_t>(stop - p), to_next_zero_block(p)});
        const std::uint8_t* const segment = p;
        const std::uint8_t* const out_stop = out_end - kPacketStores;
        const SegmentCounts held = room >= output_room(length)
                                       ? expand_segment<false>(loop, p, segment + length, o, out_stop, exempt, rows)
                                       : expand_segment<true>(loop, p, segment + length, o, out_stop, exempt, rows);
        if (held.zero_block)
            return true;
        const Loop next = next_loop(loop, static_cast<std::size_t>(p - segment), held);
        longest = next == loop ? kSegment : kFirstSegment;
        loop = next;
    }
    return false;
}

}  // namespace kobic
