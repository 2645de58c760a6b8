#include "codec/decoder/expand.h"

#include "codec/decoder/expand_path.h"
#include "codec/decoder/expand_segments.h"
#include "codec/decoder/expand_stores.h"
#include "codec/decoder/zero_blocks.h"
#include "codec/stream_format.h"
#include "codec/wide_path.h"

#include <algorithm>
#include <cstring>

namespace kobic {

ExpandResult expand(std::span<const std::uint8_t> in, std::span<std::uint8_t> out, ExpandState& state)
{
    return expand_by(in, out, state, ExpandPath::wide);
}

namespace {

// Which loop takes rows of two-byte packets on the path named, on this processor.
TwoByteRows groups_for(ExpandPath path)
{
    if (path == ExpandPath::wide && wide_path_available())
        return TwoByteRows::wide;
    if (path != ExpandPath::plain && avx2_path_available())
        return TwoByteRows::avx2;
    return TwoByteRows::one_by_one;
}

}  // namespace

ExpandResult expand_by(std::span<const std::uint8_t> in, std::span<std::uint8_t> out, ExpandState& state,
                       ExpandPath path)
{
    const std::uint8_t* p = in.data();
    const std::uint8_t* const end = p + in.size();
    std::uint8_t* o = out.data();
    std::uint8_t* const out_end = o + out.size();

    bool zero_block = false;

    // Finish the packet the last call ended inside.
    if (state.run_pending && p < end && out_end - o >= static_cast<std::ptrdiff_t>(kMaxCount)) {
        std::memset(o, *p++, state.run_count);
        o += state.run_count;
        state.run_pending = false;
    }
    if (state.literal_left > 0) {
        const std::size_t n = std::min({std::size_t{state.literal_left}, static_cast<std::size_t>(end - p),
                                        static_cast<std::size_t>(out_end - o)});
        std::memcpy(o, p, n);
        o += n;
        p += n;
        state.literal_left = static_cast<std::uint8_t>(state.literal_left - n);
    }

    // Whole packets. A packet never writes more than 127 bytes, so with 128 free
    // every packet can be stored in whole 16-byte stores, overrunning its end.
    if (between_packets(state)) {
        // Far from the stream's end, by the fast loops; then one packet at a time.
        if (end - p > static_cast<std::ptrdiff_t>(kPacketReach))
            zero_block = expand_far_from_ends(p, end - kPacketReach, o, out_end, in.data(),
                                              groups_for(path));
        while (!zero_block && p < end && out_end - o >= static_cast<std::ptrdiff_t>(kExpandMinOutput)) {
            const std::uint8_t control = *p;
            const std::size_t n = control & kCountMask;
            const std::size_t length = packet_length(control);
            const auto left = static_cast<std::size_t>(end - p);
            if (control & kRunFlag) {
                if (control == (kRunFlag | kMaxCount) && p != in.data() && left >= kZeroBlockPacketsLength &&
                    at_zero_block(p)) {
                    zero_block = true;
                    break;
                }
                if (left < length) {
                    state.run_pending = true;
                    state.run_count = static_cast<std::uint8_t>(n);
                    ++p;
                    break;
                }
                fill16(o, p[1], n);
            } else if (left > kExpandMinOutput) {
                copy16(o, p + 1, n);
            } else {
                // Near the end: only the bytes that are there, which may be fewer.
                const std::size_t present = std::min(length, left) - 1;
                std::memcpy(o, p + 1, present);
                o += present;
                p += 1 + present;
                state.literal_left = static_cast<std::uint8_t>(n - present);
                continue;
            }
            o += n;
            p += length;
        }
    }
    return {static_cast<std::size_t>(p - in.data()), static_cast<std::size_t>(o - out.data()), zero_block};
}

}  // namespace kobic
