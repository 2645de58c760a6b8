// What the expander, the walk and their callers share about where a stream's
// packets stand.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kobic {

// Where expansion stopped inside a packet, between two calls.
struct ExpandState {
    std::uint8_t literal_left = 0;  // bytes of a literal still to come
    bool run_pending = false;       // a run's control byte was taken, its value byte not yet
    std::uint8_t run_count = 0;
};

// True when the state stands between two packets.
inline bool between_packets(const ExpandState& state) { return state.literal_left == 0 && !state.run_pending; }

struct ExpandResult {
    std::size_t consumed;  // stream bytes taken from `in`
    std::size_t produced;  // bytes written to `out`
    bool zero_block;       // stopped where the packets of a block of zeros begin
};

// The output must have room for at least this much for expand to make
// progress: a packet writes at most 127 bytes, and with 128 free it can be
// stored in whole 16-byte stores that overrun its end.
inline constexpr std::size_t kExpandMinOutput = 128;

}  // namespace kobic
