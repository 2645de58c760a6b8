// Blocks of zeros in a KOBIC stream, taken in bulk.
//
// A disk image can hold millions of blocks of zeros in a row, each the same
// ten bytes (kZeroBlockPackets, codec/stream_format.h). Starting at a packet
// boundary, those ten bytes always expand to 512 zeros, so a row of them can
// be counted instead of expanded.
#pragma once

#include "codec/stream_format.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace kobic {

// True when the ten bytes at p, which must be there to read, are those of a
// block of zeros. For the expander's loops, which test a run of 127 with it.
inline bool at_zero_block(const std::uint8_t* p)
{
    return p[1] == 0 && std::memcmp(p, kZeroBlockPackets.data(), kZeroBlockPacketsLength) == 0;
}

// True when `in` starts with the ten bytes of a block of zeros.
bool starts_with_zero_block(std::span<const std::uint8_t> in);

// How many blocks of zeros `in` starts with, in whole ten-byte groups.
std::size_t count_zero_blocks(std::span<const std::uint8_t> in);

}  // namespace kobic
