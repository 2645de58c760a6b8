// Expanding packets back into the bytes they describe.
#pragma once

#include "codec/decoder/expand_state.h"

#include <cstdint>
#include <span>

namespace kobic {

// Expands the packets in `in` into `out`, first finishing any packet an earlier
// call left open, and records in `state` a packet that `in` ends inside. Stops
// when `in` is used up or `out` has less than kExpandMinOutput bytes left.
// How the stream is cut into calls does not change the bytes produced; at the
// end of the stream, a run whose value byte never came writes nothing and a
// literal cut short has written the bytes that were there.
//
// It may also stop before the ten bytes of a block of zeros
// (codec/decoder/zero_blocks.h) that begin at a packet boundary after the start of
// `in`, and then says so, so that the caller can take a row of them in bulk:
// it does where the packets before are long, and where they are short only
// at the start of a stretch of 4 KiB of them (codec/decoder/expand_segments.cpp),
// so that the densest streams pay no test per packet. Other blocks of zeros,
// and those at the start of `in`, are expanded like any other packets.
ExpandResult expand(std::span<const std::uint8_t> in, std::span<std::uint8_t> out, ExpandState& state);

}  // namespace kobic
