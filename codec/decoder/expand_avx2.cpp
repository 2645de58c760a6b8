// Rows of two-byte packets, 8 at a time, as codec/decoder/expand_wide.cpp takes
// them 16 at a time: the counts give, by a bit extract, a mask of where each
// packet's bytes begin, and output byte j takes the value of packet (set bits
// at or below j) - 1. Without a byte permute across 64 lanes or a byte-wise
// population count, each 32 output bytes take the mask's bytes by a shuffle
// within 16-byte lanes, and count their bits from a table of nibbles.
#include "codec/decoder/expand_avx2.h"

#include "codec/simd.h"
#include "codec/stream_format.h"

#if KOBIC_WIDE
#include <immintrin.h>
#endif

namespace kobic {

#if KOBIC_WIDE

namespace {

struct Lanes {
    std::uint8_t evens_then_odds[16];  // bytes 0, 2, ... 14, then 1, 3, ... 15
    std::uint8_t ones_below[16];       // entry n < 9: a byte of n low bits set
    std::uint8_t nibble_bits[16];      // the bits set in each nibble
    std::uint8_t mask_byte[2][32];     // lane j of the first or second 32 bytes: byte j / 8 of the mask
    std::uint8_t bits_to[32];          // lane j: the bits of a byte up to bit j % 8
};

constexpr Lanes make_lanes()
{
    Lanes t{};
    for (unsigned i = 0; i < 8; ++i) {
        t.evens_then_odds[i] = static_cast<std::uint8_t>(2 * i);
        t.evens_then_odds[8 + i] = static_cast<std::uint8_t>(2 * i + 1);
    }
    for (unsigned i = 0; i < 16; ++i) {
        t.ones_below[i] = static_cast<std::uint8_t>(i < 8 ? (1u << i) - 1 : 0xFF);
        t.nibble_bits[i] = static_cast<std::uint8_t>(__builtin_popcount(i));
    }
    for (unsigned j = 0; j < 32; ++j) {
        t.mask_byte[0][j] = static_cast<std::uint8_t>(j / 8);
        t.mask_byte[1][j] = static_cast<std::uint8_t>(4 + j / 8);
        t.bits_to[j] = static_cast<std::uint8_t>((2u << (j % 8)) - 1);
    }
    return t;
}

constexpr Lanes kLanes = make_lanes();

KOBIC_AVX2_TARGET __m256i load32(const std::uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }

// The bits set in each byte, from a table of nibbles.
KOBIC_AVX2_TARGET __m256i popcount_bytes(__m256i bytes)
{
    const __m256i table = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(kLanes.nibble_bits)));
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    const __m256i low = _mm256_shuffle_epi8(table, _mm256_and_si256(bytes, nibble));
    const __m256i high = _mm256_shuffle_epi8(table, _mm256_and_si256(_mm256_srli_epi16(bytes, 4), nibble));
    return _mm256_add_epi8(low, high);
}

// The bits set in each byte of a word, a byte each.
std::uint64_t byte_popcounts(std::uint64_t x)
{
    x -= (x >> 1) & 0x5555555555555555;
    x = (x & 0x3333333333333333) + ((x >> 2) & 0x3333333333333333);
    return (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0F;
}

}  // namespace

KOBIC_AVX2_TARGET void expand_two_byte_groups_avx2(const std::uint8_t*& stream, const std::uint8_t* stop,
                                                   std::uint8_t*& output, const std::uint8_t* out_stop)
{
    const std::uint8_t* p = stream;
    std::uint8_t* o = output;
    const __m128i split = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kLanes.evens_then_odds));
    const __m128i ones_below = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kLanes.ones_below));
    const __m256i bits_to = load32(kLanes.bits_to);
    const __m256i lane_byte[2] = {load32(kLanes.mask_byte[0]), load32(kLanes.mask_byte[1])};
    while (stop - p >= 16 && o <= out_stop) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        // Every even byte a control byte 01, or 81 to 88.
        const __m128i run_count = _mm_sub_epi8(v, _mm_set1_epi8(static_cast<char>(kRunFlag | 1)));
        const __m128i short_runs = _mm_cmpeq_epi8(_mm_min_epu8(run_count, _mm_set1_epi8(7)), run_count);
        const __m128i single_bytes = _mm_cmpeq_epi8(v, _mm_set1_epi8(1));
        if ((_mm_movemask_epi8(_mm_or_si128(short_runs, single_bytes)) & 0x5555) != 0x5555)
            break;
        const __m128i halves = _mm_shuffle_epi8(v, split);  // the controls, then the values
        const __m128i counts = _mm_shuffle_epi8(ones_below, _mm_and_si128(halves, _mm_set1_epi8(0x0F)));
        const auto units = static_cast<std::uint64_t>(_mm_cvtsi128_si64(counts));
        const std::uint64_t starts = _pext_u64(0x0101010101010101, units);
        const auto bytes = static_cast<unsigned>(__builtin_popcountll(units));
        const std::uint64_t below = (byte_popcounts(starts) * 0x0101010101010101) << 8;
        const __m256i starts_v = _mm256_set1_epi64x(static_cast<long long>(starts));
        const __m256i below_v = _mm256_set1_epi64x(static_cast<long long>(below));
        const __m256i values = _mm256_broadcastsi128_si256(_mm_unpackhi_epi64(halves, halves));
        for (std::size_t half = 0; half < 2; ++half) {
            const __m256i within =
                popcount_bytes(_mm256_and_si256(_mm256_shuffle_epi8(starts_v, lane_byte[half]), bits_to));
            const __m256i packet = _mm256_add_epi8(_mm256_add_epi8(within, _mm256_shuffle_epi8(below_v, lane_byte[half])),
                                                   _mm256_set1_epi8(-1));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(o + 32 * half), _mm256_shuffle_epi8(values, packet));
        }
        o += bytes;
        p += 16;
    }
    stream = p;
    output = o;
}

#else

void expand_two_byte_groups_avx2(const std::uint8_t*&, const std::uint8_t*, std::uint8_t*&, const std::uint8_t*) {}

#endif

}  // namespace kobic
