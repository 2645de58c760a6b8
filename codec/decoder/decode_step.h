// The decoder's driver, one step at a time: a row of blocks of zeros taken in
// bulk where one begins at a packet boundary, the packets expanded elsewhere.
// unkobic's expanders and the library's streaming decoder both go through it.
#pragma once

#include "codec/decoder/expand_state.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace kobic {

struct DecodeStep {
    std::size_t consumed = 0;      // stream bytes taken from `in`
    std::size_t produced = 0;      // bytes written to `out`
    std::size_t row_to_count = 0;  // blocks of zeros left to the caller as a count
    bool out_short = false;        // `out` has too little room for the next packets
};

// Decodes from the start of `in` into `out` and moves `state` on. Where the
// packets stand at a row of blocks of zeros, the step writes as many whole
// blocks of it as `out` has room for; or, when the row holds `count_from`
// blocks or more (0: never), takes nothing and says how many blocks the row
// holds, for a caller that keeps zeros as a count (a hole) rather than bytes.
// Elsewhere, and before a row when not one block of it fits, it expands
// packets up to the next row or until `out` is nearly full; with less than
// kExpandMinOutput bytes of room there it takes nothing and says so.
DecodeStep decode_step(std::span<const std::uint8_t> in, std::span<std::uint8_t> out, ExpandState& state,
                       std::size_t count_from);

}  // namespace kobic
