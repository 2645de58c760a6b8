#include "decoder/walk_packets.h"

#include "common/simd.h"
#include "common/stream_format.h"
#include "decoder/zero_blocks.h"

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

}  // namespace

void walk_packets(std::span<const std::uint8_t> in, ExpandState& state)
{
    const std::uint8_t* p = in.data();
    const std::uint8_t* const end = p + in.size();
    if (state.run_pending && p < end) {
        ++p;
        state.run_pending = false;
    }
    const auto left = std::min(std::size_t{state.literal_left}, static_cast<std::size_t>(end - p));
    p += left;
    state.literal_left = static_cast<std::uint8_t>(state.literal_left - left);
    if (state.run_pending || state.literal_left > 0)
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
                if (control == (kRunFlag | kMaxCount) && at_zero_block(p))
                    p += kZeroBlockPacketsLength * count_zero_blocks(std::span(p, end));
                else
                    p += packet_length(control);
#if KOBIC_SSE2
                // Where a run starts a stretch of two-byte packets, as in the
                // densest streams, eight of them are taken at a compare.
                while (p < stop && two_byte_packets(p))
                    p += 16;
#endif
                continue;
            }
            p += packet_length(control);
        }
    }
    while (p < end) {
        const std::size_t length = packet_length(*p);
        const auto remaining = static_cast<std::size_t>(end - p);
        if (length > remaining) {
            if (*p & kRunFlag) {
                state.run_pending = true;
                state.run_count = static_cast<std::uint8_t>(*p & kCountMask);
            } else {
                state.literal_left = static_cast<std::uint8_t>(length - remaining);
            }
            return;
        }
        p += length;
    }
}

}  // namespace kobic
