// Expanding packets back into the bytes they describe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace kobic {

// Where expansion stopped inside a packet, between two calls.
struct ExpandState {
    std::uint8_t literal_left = 0;  // bytes of a literal still to come
    bool run_pending = false;       // a run's control byte was taken, its value byte not yet
    std::uint8_t run_count = 0;
};

struct ExpandResult {
    std::size_t consumed;  // stream bytes taken from `in`
    std::size_t produced;  // bytes written to `out`
    bool zero_block;       // stopped where the packets of a block of zeros begin
};

// `out` must have room for at least this much for expand to make progress.
inline constexpr std::size_t kExpandMinOutput = 128;

// Expands the packets in `in` into `out`, first finishing any packet an earlier
// call left open, and records in `state` a packet that `in` ends inside. Stops
// when `in` is used up or `out` has less than kExpandMinOutput bytes left.
// At the ten bytes of a block of zeros (decoder/zero_blocks.h) that begin at a
// packet boundary after the start of `in`, expand stops before them and says so,
// so that the caller can take a row of them in bulk; at the start of `in` they
// are expanded like any other packets.
// How the stream is cut into calls does not change the bytes produced; at the
// end of the stream, a run whose value byte never came writes nothing and a
// literal cut short has written the bytes that were there.
ExpandResult expand(std::span<const std::uint8_t> in, std::span<std::uint8_t> out, ExpandState& state);

}  // namespace kobic
