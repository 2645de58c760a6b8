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
    std::uint8_t evens_then_odds[64];  // lanes 0-31: bytes 0, 2, ... 62; lanes 32-63: bytes 1, 3, ... 63
    std::uint8_t mask_byte[64];        // lane j: byte j / 8 of a 64-bit mask
    std::uint8_t bits_to[64];          // lane j: the bits of a byte up to bit j % 8
    std::uint8_t ones_below[16];       // entry n < 9: a byte of n low bits set
};

constexpr Lanes make_lanes()
{
    Lanes t{};
    for (unsigned i = 0; i < 32; ++i) {
        t.evens_then_odds[i] = static_cast<std::uint8_t>(2 * i);
        t.evens_then_odds[32 + i] = static_cast<std::uint8_t>(2 * i + 1);
    }
    for (unsigned i = 0; i < 16; ++i) {
        t.ones_below[i] = static_cast<std::uint8_t>(i < 8 ? (1u << i) - 1 : 0xFF);
    }
    for (unsigned j = 0; j < 64; ++j) {
        t.mask_byte[j] = static_cast<std::uint8_t>(j / 8);
        t.bits_to[j] = static_cast<std::uint8_t>((2u << (j % 8)) - 1);
    }
    return t;
}

constexpr Lanes kLanes = make_lanes();

// 32 packets of 8 bytes, and the rest of the last 64-byte store.
constexpr std::size_t kGroupsStores = 32 * 8 + 64;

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
    const __m256i ones_below =
        _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(kLanes.ones_below)));
    // 64 stream bytes at a time: up to 4 groups of 8 packets, each giving 8 to
    // 64 bytes, as many of them to a 64-byte store as fit.
    while (stop - p >= 16 && out_stop - o >= static_cast<std::ptrdiff_t>(kGroupsStores - kPacketStores)) {
        const __m512i v = _mm512_loadu_si512(p);  // stop leaves kPacketReach bytes to read
        // Every even byte a control byte 01, or 81 to 88: as many groups of 8 as lead.
        const std::uint64_t short_runs =
            _mm512_cmple_epu8_mask(_mm512_sub_epi8(v, _mm512_set1_epi8(static_cast<char>(kRunFlag | 1))), _mm512_set1_epi8(7));
        const std::uint64_t single_bytes = _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(1));
        const std::uint64_t others = ~(short_runs | single_bytes) & 0x5555555555555555;
        const std::size_t leading = others == 0 ? 4 : static_cast<std::size_t>(__builtin_ctzll(others)) / 16;
        const std::size_t room = static_cast<std::size_t>(stop - p) / 16;
        const std::size_t groups = leading < room ? leading : room;
        if (groups == 0)
            break;
        const __m512i values = permute(split, v);  // the controls in lanes 0-31, the values in 32-63
        alignas(32) std::uint64_t units[4];
        _mm256_store_si256(reinterpret_cast<__m256i*>(units),
                           _mm256_shuffle_epi8(ones_below, _mm256_and_si256(_mm512_maskz_extracti64x4_epi64(0xF, values, 0),
                                                                            _mm256_set1_epi8(0x0F))));
        std::uint64_t starts = 0;
        unsigned bytes = 0, first = 0;
        for (std::size_t g = 0; g < groups; ++g) {
            const std::uint64_t group_starts = _pext_u64(0x0101010101010101, units[g]);
            const auto group_bytes = static_cast<unsigned>(__builtin_popcountll(units[g]));
            if (bytes + group_bytes > 64) {
                put_packets(o, starts, values, 32 + first);
                o += bytes;
                starts = 0;
                bytes = 0;
                first = static_cast<unsigned>(8 * g);
            }
            // At least 8 bytes a group, so the shift is less than 64.
            starts |= group_starts << bytes;
            bytes += group_bytes;
        }
        put_packets(o, starts, values, 32 + first);
        o += bytes;
        p += 16 * groups;
    }
    stream = p;
    output = o;
}

#else

void expand_two_byte_groups(const std::uint8_t*&, const std::uint8_t*, std::uint8_t*&, const std::uint8_t*) {}

#endif

}  // namespace kobic
