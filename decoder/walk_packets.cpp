#include "decoder/walk_packets.h"

#include "common/stream_format.h"
#include "decoder/zero_blocks.h"

#include <algorithm>

namespace kobic {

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
    // literal of one byte the same way made text and binaries 30 % slower.)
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
                    p += 2;
                continue;
            }
            p += 1 + control;
        }
    }
    while (p < end) {
        const std::uint8_t control = *p;
        const std::size_t n = control & kCountMask;
        const auto after = static_cast<std::size_t>(end - p - 1);
        if (control & kRunFlag) {
            if (after == 0) {
                state.run_pending = true;
                state.run_count = static_cast<std::uint8_t>(n);
                return;
            }
            p += 2;
        } else {
            if (n > after) {
                state.literal_left = static_cast<std::uint8_t>(n - after);
                return;
            }
            p += 1 + n;
        }
    }
}

}  // namespace kobic
