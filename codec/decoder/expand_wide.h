// The expander's 64-byte loop, for processors that run the 64-byte paths
// (codec/wide_path.h), taken by the segment driver's loop for single bytes
// (codec/decoder/expand_segments.cpp). (A loop for long packets with 64-byte
// stores ran slower on text and binaries than the one with 16-byte stores.)
#pragma once

#include "codec/decoder/expand_segments.h"

#include <cstddef>
#include <cstdint>

namespace kobic {

// Expands groups of 16 packets of two stream bytes each, runs of 1 to 8 and
// literals of one byte, from p while a whole group lies before `stop` and
// o <= out_stop; stops at the first group that is not one. Writes at most
// kPacketStores bytes past where each group's bytes begin and moves p and o
// past what it expanded.
void expand_two_byte_groups(const std::uint8_t*& p, const std::uint8_t* stop, std::uint8_t*& o,
                            const std::uint8_t* out_stop);

}  // namespace kobic
