// Blocks of zeros in a KOBIC stream, taken in bulk.
//
// The encoder gives every 512-byte block of zeros the same ten bytes,
// FF 00 FF 00 FF 00 FF 00 84 00, and a disk image can hold millions of them in
// a row. Starting at a packet boundary, those ten bytes always expand to 512
// zeros, so a row of them can be counted instead of expanded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace kobic {

inline constexpr std::size_t kZeroBlockPacketsLength = 10;

// True when `in` starts with the ten bytes of a block of zeros.
bool starts_with_zero_block(std::span<const std::uint8_t> in);

// How many blocks of zeros `in` starts with, in whole ten-byte groups.
std::size_t count_zero_blocks(std::span<const std::uint8_t> in);

}  // namespace kobic
