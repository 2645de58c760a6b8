// Rows of two-byte packets, 16 at a time.
//
// A run of 1 to 8 and a literal of one byte are both a count (the control
// byte's low bits) and a value byte. The bytes that 16 of them expand to are
// found without following them one by one: each count n gives a byte of n low
// bits set, and extracting the bits of 01 01 ... 01 under those bytes lines up,
// for each packet, a one then n - 1 zeros, a bit per output byte: its set bits
// mark where each packet's bytes begin. Output byte j then takes the value of
// packet (set bits at or below j) - 1, counted a byte of the mask at a time
// with a byte-wise population count, and gathered by a byte permute.
#include "codec/decoder/expand_wide.h"

#include "codec/simd.h"
#include "codec/stream_format.h"

#if KOBIC_WIDE
#include <immintrin.h>
#endif

namespace kobic {

#if KOBIC_WIDE

namespace {

struct Lanes {
    std::uint8_t evens_then_odds[64];  // lanes 0-15: bytes 0, 2, ... 30; lanes 16-31: bytes 1, 3, ... 31
    std::uint8_t mask_byte[64];        // lane j: byte j / 8 of a 64-bit mask
    std::uint8_t bits_to[64];          // lane j: the bits of a byte up to bit j % 8
    std::uint8_t ones_below[16];       // entry n < 9: a byte of n low bits set
};

constexpr Lanes make_lanes()
{
    Lanes t{};
    for (unsigned i = 0; i < 16; ++i) {
        t.evens_then_odds[i] = static_cast<std::uint8_t>(2 * i);
        t.evens_then_odds[16 + i] = static_cast<std::uint8_t>(2 * i + 1);
        t.evens_then_odds[32 + i] = t.evens_then_odds[48 + i] = 0;
        t.ones_below[i] = static_cast<std::uint8_t>(i < 8 ? (1u << i) - 1 : 0xFF);
    }
    for (unsigned j = 0; j < 64; ++j) {
        t.mask_byte[j] = static_cast<std::uint8_t>(j / 8);
        t.bits_to[j] = static_cast<std::uint8_t>((2u << (j % 8)) - 1);
    }
    return t;
}

constexpr Lanes kLanes = make_lanes();

// The intrinsics' masked forms, whose other lanes are zeros rather than
// undefined, which GCC 12 warns of where it inlines them.
KOBIC_WIDE_TARGET __m512i permute(__m512i lanes, __m512i bytes) { return _mm512_maskz_permutexvar_epi8(~0ull, lanes, bytes); }
KOBIC_WIDE_TARGET __m512i popcount_bytes(__m512i bytes) { return _mm512_maskz_popcnt_epi8(~0ull, bytes); }

// The bytes of the packets whose first output bytes are the set bits of
// `starts` (bit 0 set), packet k's value in lane first + k of `values`: 64
// bytes stored at o, of which the packets' are the first.
KOBIC_WIDE_TARGET void put_packets(std::uint8_t* o, std::uint64_t starts, __m512i values, unsigned first)
{
    const __m512i lane_byte = _mm512_loadu_si512(kLanes.mask_byte);
    // Set bits in the bytes below each byte of the mask, and in that byte up to each lane.
    const std::uint64_t byte_counts =
        static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_maskz_popcnt_epi8(0xFFFF, _mm_cvtsi64_si128(static_cast<long long>(starts)))));
    const std::uint64_t below = (byte_counts * 0x0101010101010101) << 8;
    const __m512i within = popcount_bytes(_mm512_and_si512(
        permute(lane_byte, _mm512_set1_epi64(static_cast<long long>(starts))), _mm512_loadu_si512(kLanes.bits_to)));
    const __m512i before = permute(lane_byte, _mm512_set1_epi64(static_cast<long long>(below)));
    const __m512i packet = _mm512_add_epi8(_mm512_add_epi8(within, before), _mm512_set1_epi8(static_cast<char>(first - 1)));
    _mm512_storeu_si512(o, permute(packet, values));
}

}  // namespace

KOBIC_WIDE_TARGET void expand_two_byte_groups(const std::uint8_t*& stream, const std::uint8_t* stop,
                                              std::uint8_t*& output, const std::uint8_t* out_stop)
{
    const std::uint8_t* p = stream;
    std::uint8_t* o = output;
    const __m512i split = _mm512_loadu_si512(kLanes.evens_then_odds);
    const __m128i ones_below = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kLanes.ones_below));
    while (stop - p >= 32 && o <= out_stop) {
        const __m512i v = _mm512_maskz_loadu_epi8(0xFFFFFFFF, p);
        // Every even byte a control byte 01, or 81 to 88.
        const std::uint64_t short_runs =
            _mm512_cmple_epu8_mask(_mm512_sub_epi8(v, _mm512_set1_epi8(static_cast<char>(kRunFlag | 1))), _mm512_set1_epi8(7));
        const std::uint64_t single_bytes = _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(1));
        if (((short_runs | single_bytes) & 0x55555555) != 0x55555555)
            break;
        const __m512i values = permute(split, v);  // the controls in lanes 0-15, the values in 16-31
        const __m128i counts =
            _mm_shuffle_epi8(ones_below, _mm_and_si128(_mm512_maskz_extracti32x4_epi32(0xF, values, 0), _mm_set1_epi8(0x0F)));
        const auto low = static_cast<std::uint64_t>(_mm_cvtsi128_si64(counts));
        const auto high = static_cast<std::uint64_t>(_mm_extract_epi64(counts, 1));
        const std::uint64_t starts_low = _pext_u64(0x0101010101010101, low);
        const std::uint64_t starts_high = _pext_u64(0x0101010101010101, high);
        const auto bytes_low = static_cast<unsigned>(__builtin_popcountll(low));
        const auto bytes_high = static_cast<unsigned>(__builtin_popcountll(high));
        if (bytes_low + bytes_high <= 64) {
            // At least 8 bytes each, so the shift is less than 64.
            put_packets(o, starts_low | starts_high << bytes_low, values, 16);
        } else {
            put_packets(o, starts_low, values, 16);
            put_packets(o + bytes_low, starts_high, values, 24);
        }
        o += bytes_low + bytes_high;
        p += 32;
    }
    stream = p;
    output = o;
}

#else

void expand_two_byte_groups(const std::uint8_t*&, const std::uint8_t*, std::uint8_t*&, const std::uint8_t*) {}

#endif

}  // namespace kobic
