// Layout and constants of the KOBIC stream, shared by the encoder and the decoder.
//
// A stream is an 8-byte header ("KOBIC" then the version text "0.1", every byte
// stored with bit 7 set) followed by packets. A packet is a control byte and its
// data: 0x80 + n is a run of n copies of the one value byte that follows, n alone
// is a literal of the n bytes that follow (n = 0 to 127 in both kinds).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace kobic {

inline constexpr std::size_t kHeaderLength = 8;
inline constexpr char kMagic[] = "KOBIC";
inline constexpr std::size_t kMagicLength = 5;
inline constexpr char kVersionText[] = "0.1";
inline constexpr std::size_t kVersionTextLength = 3;
inline constexpr double kVersion = 0.1;

// Set in every header byte on writing, cleared on reading.
inline constexpr std::uint8_t kHeaderBit = 0x80;

inline constexpr std::uint8_t kRunFlag = 0x80;
inline constexpr std::uint8_t kCountMask = 0x7F;
inline constexpr std::size_t kMaxCount = 127;

// The encoder packetises its input in blocks at offsets 512 x j, each on its own.
inline constexpr std::size_t kBlockSize = 512;

// Largest encoding of n input bytes: the pattern x y y costs 4 bytes for 3.
constexpr std::size_t max_packed_size(std::size_t n) { return n + (n + 2) / 3; }
inline constexpr std::size_t kMaxPackedBlock = max_packed_size(kBlockSize);  // 683

// The stream bytes a packet takes, its control byte included.
constexpr std::size_t packet_length(std::uint8_t control)
{
    return (control & kRunFlag) != 0 ? 2 : 1 + std::size_t{control};
}

// A block of 512 zeros gives the same packets wherever it lies: runs of 127
// and the rest, FF 00 FF 00 FF 00 FF 00 84 00. The encoder writes them for the
// blocks in a hole of its input without reading them; the decoder takes rows
// of them as a count of zeros.
inline constexpr std::size_t kZeroBlockPacketsLength = 2 * ((kBlockSize + kMaxCount - 1) / kMaxCount);

constexpr std::array<std::uint8_t, kZeroBlockPacketsLength> zero_block_packets()
{
    std::array<std::uint8_t, kZeroBlockPacketsLength> packets{};
    std::size_t left = kBlockSize;
    for (std::size_t i = 0; left > 0; i += 2) {
        const std::size_t n = left < kMaxCount ? left : kMaxCount;
        packets[i] = static_cast<std::uint8_t>(kRunFlag | n);
        left -= n;
    }
    return packets;
}
inline constexpr auto kZeroBlockPackets = zero_block_packets();

// The header as the encoder writes it: CB CF C2 C9 C3 B0 AE B1.
constexpr std::array<std::uint8_t, kHeaderLength> encoded_header()
{
    std::array<std::uint8_t, kHeaderLength> header{};
    for (std::size_t i = 0; i < kMagicLength; ++i)
        header[i] = static_cast<std::uint8_t>(kMagic[i]) | kHeaderBit;
    for (std::size_t i = 0; i < kVersionTextLength; ++i)
        header[kMagicLength + i] = static_cast<std::uint8_t>(kVersionText[i]) | kHeaderBit;
    return header;
}

}  // namespace kobic
