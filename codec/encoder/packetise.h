// Packetising: turning input bytes into KOBIC packets, one 512-byte block at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace kobic {

// Packets are copied with wide stores that may overrun their end: the output holds
// this many bytes more than the packets need. What lies there afterwards is junk.
inline constexpr std::size_t kPacketiseSlack = 48;

// Packetises one block of 1 to 512 bytes on its own, writing its packets to
// `out`, which holds at least max_packed_size(block.size()) + kPacketiseSlack
// bytes. Returns the number of packet bytes written. An empty block gives none.
// Reads nothing outside `block`.
std::size_t packetise_block(std::span<const std::uint8_t> block, std::uint8_t* out);

// Packetises `input` as consecutive blocks of 512 bytes (the last one shorter),
// each on its own. `out` holds at least packed_capacity(input.size()) bytes.
std::size_t packetise_blocks(std::span<const std::uint8_t> input, std::uint8_t* out);

// Room for the packets of n input bytes, slack included.
constexpr std::size_t packed_capacity(std::size_t n);

}  // namespace kobic

#include "codec/stream_format.h"

constexpr std::size_t kobic::packed_capacity(std::size_t n)
{
    return n / kBlockSize * kMaxPackedBlock + max_packed_size(n % kBlockSize) + kPacketiseSlack;
}
