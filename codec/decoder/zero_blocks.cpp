/*
 * Counts the zero blocks that lead a span by comparing it with a table of their repeated packets,
 * in wide rows first and then block by block.
 */
#include "codec/decoder/zero_blocks.h"

#include <array>
#include <cstring>

namespace kobic {
namespace {

// 64 blocks' packets in a row: rows of them are compared 640 bytes at a time.
constexpr std::size_t kWideBlocks = 64;

constexpr std::array<std::uint8_t, kZeroBlockPacketsLength * kWideBlocks> zero_block_rows()
{
    std::array<std::uint8_t, kZeroBlockPacketsLength * kWideBlocks> rows{};
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i] = kZeroBlockPackets[i % kZeroBlockPacketsLength];
    return rows;
}

constexpr auto kRows = zero_block_rows();

}  // namespace

bool starts_with_zero_block(std::span<const std::uint8_t> in)
{
    // The length is tested first because at_zero_block reads all ten bytes unchecked.
    return in.size() >= kZeroBlockPacketsLength && at_zero_block(in.data());
}

std::size_t count_zero_blocks(std::span<const std::uint8_t> in)
{
    std::size_t at = 0;
    // `at` never passes in.size(), so the unsigned subtraction cannot wrap.
    while (in.size() - at >= kRows.size() && std::memcmp(in.data() + at, kRows.data(), kRows.size()) == 0)
        at += kRows.size();
    // At most 63 blocks are left to find: 130 blocks take two wide compares, then two steps here.
    // A partial block at the end is not counted.
    while (starts_with_zero_block(in.subspan(at)))
        at += kZeroBlockPacketsLength;
    return at / kZeroBlockPacketsLength;
}

}  // namespace kobic
