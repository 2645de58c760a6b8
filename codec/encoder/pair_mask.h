// The bit mask of equal neighbours in a block of up to 512 bytes, from which
// the packetiser reads its packets.
#pragma once

#include "codec/simd.h"
#include "codec/stream_format.h"

#include <cassert>
#include <cstddef>
#include <cstdint>

#if KOBIC_SSE2
#include <emmintrin.h>
#endif

namespace kobic {

inline constexpr std::size_t kPairMaskWords = kBlockSize / 64;
static_assert(kPairMaskWords * 64 == kBlockSize);

using PairMask = std::uint64_t[kPairMaskWords];

#if KOBIC_SSE2
inline void set_pair_bits(PairMask mask, std::size_t at, std::uint64_t bits)
{
    mask[at / 64] |= bits << (at % 64);
    if (at % 64 != 0 && at / 64 + 1 < kPairMaskWords)
        mask[at / 64 + 1] |= bits >> (64 - at % 64);
}
#endif

// Bit j: block[j] == block[j + 1], for j + 1 < n; every later bit is clear.
// Inlined where the packets are made: a call costs more than its work on text
// and random data (docs/performance.md). Reads nothing outside the block.
[[gnu::always_inline]] inline void find_pairs(const std::uint8_t* block, std::size_t n, PairMask mask)
{
    for (std::size_t w = 0; w < kPairMaskWords; ++w)
        mask[w] = 0;
#if KOBIC_SSE2
    if (n >= 17) {
        const auto pairs_at = [block](std::size_t at) {
            const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + at));
            const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + at + 1));
            return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(here, next))));
        };
        // Each word is put together in a register: or-ing into memory would make
        // every window wait for the store of the one before.
        std::size_t at = 0;
        for (; at + 64 + 1 <= n; at += 64)
            mask[at / 64] = pairs_at(at) | pairs_at(at + 16) << 16 | pairs_at(at + 32) << 32 | pairs_at(at + 48) << 48;
        std::uint64_t last = 0;
        for (; at + 17 <= n; at += 16)
            last |= pairs_at(at) << (at % 64);
        if (at < kBlockSize)
            mask[at / 64] = last;
        // The last pairs, from one more window that ends at the block's end.
        if (at + 1 < n)
            set_pair_bits(mask, n - 17, pairs_at(n - 17));
        return;
    }
#endif
    for (std::size_t j = 0; j + 1 < n; ++j) {
        if (block[j] == block[j + 1])
            mask[j / 64] |= std::uint64_t{1} << (j % 64);
    }
}

// The first set bit at or after `from`, or `none` if there is none.
inline std::size_t next_set(const PairMask mask, std::size_t from, std::size_t none)
{
    std::size_t w = from / 64;
    std::uint64_t bits = mask[w] & (~std::uint64_t{0} << (from % 64));
    while (bits == 0) {
        if (++w == kPairMaskWords)
            return none;
        bits = mask[w];
    }
    return w * 64 + static_cast<std::size_t>(__builtin_ctzll(bits));
}

// The first clear bit at or after `from`; in a pair mask there is always one
// at the block's last byte.
inline std::size_t next_clear(const PairMask mask, std::size_t from)
{
    std::size_t w = from / 64;
    std::uint64_t bits = ~mask[w] & (~std::uint64_t{0} << (from % 64));
    while (bits == 0) {
        assert(w + 1 < kPairMaskWords && "a stretch ends within the block");
        bits = ~mask[++w];
    }
    return w * 64 + static_cast<std::size_t>(__builtin_ctzll(bits));
}

}  // namespace kobic
