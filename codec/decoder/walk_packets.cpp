#include "codec/decoder/walk_packets.h"

#include "codec/decoder/zero_blocks.h"
#include "codec/simd.h"
#include "codec/stream_format.h"

#include <algorithm>

#if KOBIC_SSE2
#include <emmintrin.h>
#endif

namespace kobic {
namespace {

#if KOBIC_SSE2
// Whether the 16 bytes at p are eight packets of two bytes each: a run (its
// control byte's top bit set), or a literal of one byte, at every even offset.
// Runs of 127 are left to the caller, which skips rows of zero blocks faster
// still.
inline bool two_byte_packets(const std::uint8_t* p)
{
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i longest_runs = _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(kRunFlag | kMaxCount)));
    const __m128i one_byte_literals = _mm_cmpeq_epi8(v, _mm_set1_epi8(1));
    const __m128i two_bytes = _mm_or_si128(_mm_andnot_si128(longest_runs, v), one_byte_literals);
    return (_mm_movemask_epi8(two_bytes) & 0x5555) == 0x5555;
}
#endif

struct NoTally {
    void add(std::size_t) {}
    void add_zero_blocks(std::size_t) {}
    void add_two_byte_packets(const std::uint8_t*) {}
};

struct ByteTally {
    std::uint64_t bytes = 0;
    void add(std::size_t n) { bytes += n; }
    void add_zero_blocks(std::size_t blocks) { bytes += std::uint64_t{blocks} * kBlockSize; }
#if KOBIC_SSE2
    // Eight packets of two bytes: a run gives its count, a literal of one byte
    // its 1, which is its control byte's count too.
    void add_two_byte_packets(const std::uint8_t* p)
    {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i counts = _mm_and_si128(v, _mm_set1_epi16(kCountMask));
        const __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
        bytes += static_cast<std::uint64_t>(_mm_cvtsi128_si32(sums)) +
                 static_cast<std::uint64_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
    }
#else
    void add_two_byte_packets(const std::uint8_t*) {}
#endif
};

// The walk, adding up what it passes in `tally`: nothing for walk_packets,
// whose code is the same as without it, the bytes the packets expand to for
// measure_packets.
template <class Tally>
inline void walk(std::span<const std::uint8_t> in, ExpandState& state, Tally& tally)
{
    const std::uint8_t* p = in.data();
    const std::uint8_t* const end = p + in.size();
    if (state.run_pending && p < end) {
        tally.add(state.run_count);
        ++p;
        state.run_pending = false;
    }
    const auto left = std::min(std::size_t{state.literal_left}, static_cast<std::size_t>(end - p));
    p += left;
    tally.add(left);
    state.literal_left = static_cast<std::uint8_t>(state.literal_left - left);
    if (!between_packets(state))
        return;
    // A run moves on by a constant 2, taken as a branch: where it is
    // predicted, the next control byte's address waits for no load. (Taking a
    // literal of one byte the same way costs text and binaries more than it
    // gains: docs/performance.md.)
    if (end - p > static_cast<std::ptrdiff_t>(kMaxCount + 1)) {
        const std::uint8_t* const stop = end - (kMaxCount + 1);
        while (p < stop) {
            const std::uint8_t control = *p;
            if (__builtin_expect(control & kRunFlag, 1)) {
                // Rows of zero blocks, which disk images hold by the million,
                // are skipped many blocks at a compare.
                if (control == (kRunFlag | kMaxCount) && at_zero_block(p)) {
                    const std::size_t blocks = count_zero_blocks(std::span(p, end));
                    tally.add_zero_blocks(blocks);
                    p += kZeroBlockPacketsLength * blocks;
                } else {
                    tally.add(control & kCountMask);
                    p += packet_length(control);
                }
#if KOBIC_SSE2
                // Where a run starts a stretch of two-byte packets, as in the
                // densest streams, eight of them are taken at a compare.
                while (p < stop && two_byte_packets(p)) {
                    tally.add_two_byte_packets(p);
                    p += 16;
                }
#endif
                continue;
            }
            tally.add(control);
            p += packet_length(control);
        }
    }
    while (p < end) {
        const std::uint8_t control = *p;
        const std::size_t length = packet_length(control);
        const auto remaining = static_cast<std::size_t>(end - p);
        if (length > remaining) {
            if (control & kRunFlag) {
                state.run_pending = true;
                state.run_count = static_cast<std::uint8_t>(control & kCountMask);
            } else {
                tally.add(remaining - 1);
                state.literal_left = static_cast<std::uint8_t>(length - remaining);
            }
            return;
        }
        tally.add(control & kCountMask);
        p += length;
    }
}

}  // namespace

void walk_packets(std::span<const std::uint8_t> in, ExpandState& state)
{
    NoTally none;
    walk(in, state, none);
}

std::uint64_t measure_packets(std::span<const std::uint8_t> in, ExpandState& state)
{
    ByteTally tally;
    walk(in, state, tally);
    return tally.bytes;
}

}  // namespace kobic
