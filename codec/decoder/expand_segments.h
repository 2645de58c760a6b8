// The expander's fast loops, for the packets far from the end of the stream.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kobic {

// A packet reads at most this many stream bytes from its control byte on, the
// rest of its last 16-byte load included.
inline constexpr std::size_t kPacketReach = 129;

// Expands whole packets from p while p < stop, where `stop` leaves kPacketReach
// stream bytes to read after it, and stops short when the output has less than
// a few hundred bytes of room. Moves p and o past what it expanded; the caller
// expands what is left one packet at a time. Returns true when it stopped
// before the packets of a block of zeros (codec/decoder/zero_blocks.h) anywhere but
// at `exempt`.
bool expand_far_from_ends(const std::uint8_t*& p, const std::uint8_t* stop, std::uint8_t*& o,
                          const std::uint8_t* out_end, const std::uint8_t* exempt);

}  // namespace kobic
