// Blocks of zeros in a KOBIC stream, taken in bulk.
//
// The encoder gives every 512-byte block of zeros the same ten bytes,
// FF 00 FF 00 FF 00 FF 00 84 00, and a disk image can hold millions of them in
// a row. Starting at a packet boundary, those ten bytes always expand to 512
// zeros, so a row of them can be counted instead of expanded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace kobic {

inline constexpr std::size_t kZeroBlockPacketsLength = 10;

// Four runs of 127 and a run of 4: 4 x 127 + 4 = 512.
inline constexpr std::uint8_t kZeroBlockPackets[kZeroBlockPacketsLength] = {0xFF, 0, 0xFF, 0, 0xFF,
                                                                            0,    0xFF, 0, 0x84, 0};

// True when the ten bytes at p, which must be there to read, are those of a
// block of zeros. For the expander's loops, which test a run of 127 with it.
inline bool at_zero_block(const std::uint8_t* p)
{
    return p[1] == 0 && std::memcmp(p, kZeroBlockPackets, kZeroBlockPacketsLength) == 0;
}

// True when `in` starts with the ten bytes of a block of zeros.
bool starts_with_zero_block(std::span<const std::uint8_t> in);

// How many blocks of zeros `in` starts with, in whole ten-byte groups.
std::size_t count_zero_blocks(std::span<const std::uint8_t> in);

}  // namespace kobic
