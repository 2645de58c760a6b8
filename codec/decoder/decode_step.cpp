/*
 * Tries the bulk path for zeros first and falls back to expand for everything else.
 */
#include "codec/decoder/decode_step.h"

#include "codec/decoder/expand.h"
#include "codec/decoder/zero_blocks.h"
#include "codec/stream_format.h"

#include <cstring>

namespace kobic {

DecodeStep decode_step(std::span<const std::uint8_t> in, std::span<std::uint8_t> out, ExpandState& state,
                       std::size_t count_from)
{
    // Inside an open literal, the same bytes would be data, not packets.
    if (between_packets(state) && starts_with_zero_block(in)) {
        const std::size_t blocks = count_zero_blocks(in);
        if (count_from != 0 && blocks >= count_from)
            return {.row_to_count = blocks};
        const std::size_t fit = out.size() / kBlockSize;
        const std::size_t taken = blocks < fit ? blocks : fit;
        // With no room for a whole block, fall through: expand does not stop at a zero block at
        // the start of `in`, so progress continues.
        if (taken > 0) {
            std::memset(out.data(), 0, taken * kBlockSize);
            return {.consumed = taken * kZeroBlockPacketsLength, .produced = taken * kBlockSize};
        }
    }
    if (out.size() < kExpandMinOutput)
        return {.out_short = true};
    const ExpandResult r = expand(in, out, state);
    return {.consumed = r.consumed, .produced = r.produced};
}

}  // namespace kobic
