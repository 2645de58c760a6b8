// The expander's 64-byte loop, for processors that run the 64-byte paths
// (codec/wide_path.h), taken by the segment driver's loop for single bytes
// (codec/decoder/expand_segments.cpp). (A loop for long packets with 64-byte
// stores ran slower on text and binaries than the one with 16-byte stores.)
#pragma once

#include "codec/decoder/expand_segments.h"

#include <cstddef>
#include <cstdint>

namespace kobic {

// Expands groups of 8 packets of two stream bytes each, runs of 1 to 8 and
// literals of one byte, up to 4 groups at a time, from p while a whole group
// lies before `stop` and the output has room for 320 bytes of stores past o
// (o at least 192 bytes before out_stop, which leaves kPacketStores); stops at
// the first group that is not one. Writes at most 320 bytes past where each
// 4 groups' bytes begin, and moves p and o past what it expanded.
void expand_two_byte_groups(const std::uint8_t*& p, const std::uint8_t* stop, std::uint8_t*& o,
                            const std::uint8_t* out_stop);

}  // namespace kobic
