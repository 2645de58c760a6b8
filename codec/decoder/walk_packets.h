// Following the packets of a KOBIC stream without expanding them.
#pragma once

#include "codec/decoder/expand_state.h"

#include <cstdint>
#include <span>

namespace kobic {

// Moves `state` past the packets in `in`, as expand would leave it after
// taking all of `in`: a packet that `in` ends inside is recorded, nothing is
// written. Far cheaper than expanding, so that where each piece of a stream
// starts can be known before the piece before it is expanded.
void walk_packets(std::span<const std::uint8_t> in, ExpandState& state);

// The same walk, which also returns how many bytes expanding `in` from
// `state` would write: a literal's bytes that `in` holds, a run's once its
// value byte is there.
std::uint64_t measure_packets(std::span<const std::uint8_t> in, ExpandState& state);

}  // namespace kobic
