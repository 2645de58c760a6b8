// Dense blocks, 16 bytes at a time.
//
// While no packet comes near the 127 limit, every byte of a block is one of:
//  * the first byte of a packet (a run's first byte, or a literal's first byte,
//    which follows the end of a stretch or opens the block): it gives a control
//    byte and itself (a run's value byte);
//  * any other byte of a literal: it gives itself;
//  * any other byte of a run: it gives nothing.
// And the count in a control byte is the distance to the next packet's first
// byte (or to the block's end), since a literal always ends where a run starts.
//
// So the packets are built 16 input bytes at a time, from bit masks of packet
// starts and run starts: the control byte each byte would have if it started a
// packet (the distance to the next start, from a table for the starts within 8
// bytes and from the next start bit beyond them), interleaved with the data
// bytes into 32 slots, of which byte shuffles taken from a table keep those that
// give something, 4 input bytes (8 slots) per table entry.
#include "codec/encoder/packetise_dense.h"

#include "codec/simd.h"
#include "codec/stream_format.h"

#include <cassert>
#include <cstring>

#if KOBIC_SSE2
#include <tmmintrin.h>
#endif

namespace kobic {

#if KOBIC_SSE2

// The code below is compiled for SSSE3 and POPCNT whatever the build's target,
// and only called on a processor that has both.
#define KOBIC_DENSE_TARGET __attribute__((target("ssse3,popcnt")))

namespace {

constexpr std::size_t kWindow = 16;
constexpr std::size_t kWindows = kBlockSize / kWindow;

// A group of 4 input bytes is 8 slots, control byte and data byte in turn:
// c0 d0 c1 d1 c2 d2 c3 d3. Its index has bit i set when byte i starts a packet
// (c_i is kept) and bit 4 + i set when byte i is kept (d_i), so the number of
// slots kept is the number of bits set. For each index, the lanes to keep, in
// order, for a group in lanes 0-7 (low) or 8-15 (high) of a register.
struct GroupShuffles {
    std::uint8_t low[256][8];
    std::uint8_t high[256][8];
};

constexpr GroupShuffles make_group_shuffles()
{
    GroupShuffles t{};
    for (unsigned index = 0; index < 256; ++index) {
        unsigned kept = 0;
        for (unsigned i = 0; i < 4; ++i) {
            if ((index >> i) & 1)
                t.low[index][kept++] = static_cast<std::uint8_t>(2 * i);
            if ((index >> (4 + i)) & 1)
                t.low[index][kept++] = static_cast<std::uint8_t>(2 * i + 1);
        }
        for (unsigned k = 0; k < 8; ++k) {
            if (k >= kept)
                t.low[index][k] = 0;  // written past the group's bytes, then overwritten
            t.high[index][k] = static_cast<std::uint8_t>(t.low[index][k] + 8);
        }
    }
    return t;
}

constexpr GroupShuffles kGroupShuffles = make_group_shuffles();

// For each byte of start bits, lane i: the distance from bit i to the next set
// bit above it in the byte, 0xFF if there is none.
struct StartDistances {
    std::uint8_t next[256][8];
};

constexpr StartDistances make_start_distances()
{
    StartDistances t{};
    for (unsigned bits = 0; bits < 256; ++bits) {
        for (unsigned i = 0; i < 8; ++i) {
            unsigned j = i + 1;
            while (j < 8 && !((bits >> j) & 1))
                ++j;
            t.next[bits][i] = static_cast<std::uint8_t>(j < 8 ? j - i : 0xFF);
        }
    }
    return t;
}

constexpr StartDistances kStartDistances = make_start_distances();

// For each byte of run-start bits, lane i: the run flag where bit i is set.
struct RunFlags {
    std::uint8_t flag[256][8];
};

constexpr RunFlags make_run_flags()
{
    RunFlags t{};
    for (unsigned bits = 0; bits < 256; ++bits) {
        for (unsigned i = 0; i < 8; ++i)
            t.flag[bits][i] = ((bits >> i) & 1) ? kRunFlag : std::uint8_t{0};
    }
    return t;
}

constexpr RunFlags kRunFlags = make_run_flags();

// The masks of one block, a bit per byte, and as bytes: byte k holds bits 8k to
// 8k + 7.
struct PacketMasks {
    std::uint64_t starts[kPairMaskWords + 1];  // the first byte of a packet; bit 512, the block's end, is set
    std::uint64_t runs[kPairMaskWords];        // the first byte of a run
    std::uint64_t kept[kPairMaskWords];        // every byte but the second and later of a run
};

const std::uint8_t* bytes_of(const std::uint64_t* mask) { return reinterpret_cast<const std::uint8_t*>(mask); }

// The number of packets in a block, or 0 if some aligned 32 bytes of it hold no
// packet start: only then can a packet be longer than 63 bytes.
KOBIC_DENSE_TARGET std::size_t count_packets(const std::uint64_t* pairs)
{
    std::size_t packets = 0;
    bool every_half_starts = true;
    std::uint64_t carry_pair = 0, carry_end = 1;  // byte 0 starts a packet, as if after a stretch
    for (std::size_t w = 0; w < kPairMaskWords; ++w) {
        const std::uint64_t continues = (pairs[w] << 1) | carry_pair;  // equals the byte before
        const std::uint64_t ends = ~pairs[w] & continues;              // the last byte of a stretch
        const std::uint64_t starts = (pairs[w] & ~continues) | (ends << 1) | carry_end;
        carry_pair = pairs[w] >> 63;
        carry_end = ends >> 63;
        packets += static_cast<std::size_t>(__builtin_popcountll(starts));
        every_half_starts &= static_cast<std::uint32_t>(starts) != 0 && (starts >> 32) != 0;
    }
    return every_half_starts ? packets : 0;
}

KOBIC_DENSE_TARGET void find_packets(const std::uint64_t* pairs, PacketMasks& masks)
{
    std::uint64_t carry_pair = 0, carry_end = 1;
    for (std::size_t w = 0; w < kPairMaskWords; ++w) {
        const std::uint64_t continues = (pairs[w] << 1) | carry_pair;
        const std::uint64_t ends = ~pairs[w] & continues;
        const std::uint64_t run_starts = pairs[w] & ~continues;
        masks.starts[w] = run_starts | (ends << 1) | carry_end;
        masks.runs[w] = run_starts;
        masks.kept[w] = ~continues;
        carry_pair = pairs[w] >> 63;
        carry_end = ends >> 63;
    }
    masks.starts[kPairMaskWords] = 1;
}

// 8 bytes of a table into the low or high half of a register.
KOBIC_DENSE_TARGET __m128i load_halves(const std::uint8_t* low, const std::uint8_t* high)
{
    const __m128i l = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(low));
    return _mm_castps_si128(_mm_loadh_pi(_mm_castsi128_ps(l), reinterpret_cast<const __m64*>(high)));
}

// The distance from bit 8k + 8 to the next start bit at or after it: at most 63,
// since every aligned 32 bits hold one, and bit 512 is set.
KOBIC_DENSE_TARGET unsigned distance_past_byte(const std::uint8_t* start_bytes, std::size_t k)
{
    std::uint64_t bits;
    std::memcpy(&bits, start_bytes + k + 1, sizeof bits);
    assert(bits != 0 && "every aligned 32 bits hold a start");
    return static_cast<unsigned>(__builtin_ctzll(bits));
}

// The control bytes of the packets that would start at bytes 16w to 16w + 15.
KOBIC_DENSE_TARGET __m128i window_controls(const PacketMasks& masks, std::size_t w)
{
    const std::uint8_t* start_bytes = bytes_of(masks.starts);
    const std::uint8_t* run_bytes = bytes_of(masks.runs);
    const std::size_t k = 2 * w;
    // Within each 8 bytes from the table; past them, from the next start bit.
    const __m128i inside = load_halves(kStartDistances.next[start_bytes[k]], kStartDistances.next[start_bytes[k + 1]]);
    const unsigned past = distance_past_byte(start_bytes, k) | distance_past_byte(start_bytes, k + 1) << 8;
    const __m128i beyond =
        _mm_add_epi8(_mm_shuffle_epi8(_mm_cvtsi32_si128(static_cast<int>(past)),
                                      _mm_set_epi8(1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0)),
                     _mm_set_epi8(1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 3, 4, 5, 6, 7, 8));
    const __m128i counts = _mm_min_epu8(inside, beyond);
    return _mm_or_si128(counts, load_halves(kRunFlags.flag[run_bytes[k]], kRunFlags.flag[run_bytes[k + 1]]));
}

// The shuffle index of every group of 4 bytes: start bits low, kept bits high.
KOBIC_DENSE_TARGET void find_group_indexes(const PacketMasks& masks, std::uint8_t* groups)
{
    constexpr std::uint64_t low_nibbles = 0x0F0F0F0F0F0F0F0F;
    for (std::size_t w = 0; w < kPairMaskWords; ++w) {
        // Byte m of `even` is group 2m of the word, byte m of `odd` group 2m + 1.
        const std::uint64_t even = (masks.starts[w] & low_nibbles) | ((masks.kept[w] & low_nibbles) << 4);
        const std::uint64_t odd = ((masks.starts[w] >> 4) & low_nibbles) | (masks.kept[w] & ~low_nibbles);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(groups + 16 * w),
                         _mm_unpacklo_epi8(_mm_set_epi64x(0, static_cast<long long>(even)),
                                           _mm_set_epi64x(0, static_cast<long long>(odd))));
    }
}

// Keeps the slots of two groups, held in lanes 0-7 and 8-15 of `slots`, and
// writes them at `out`, 8 bytes a group (the bytes past the kept ones are
// overwritten by the next group's). Returns the end of the kept bytes.
KOBIC_DENSE_TARGET std::uint8_t* put_groups(std::uint8_t* out, __m128i slots, unsigned first, unsigned second)
{
    const __m128i kept = _mm_shuffle_epi8(slots, load_halves(kGroupShuffles.low[first], kGroupShuffles.high[second]));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), kept);
    out += __builtin_popcount(first);
    _mm_storeh_pi(reinterpret_cast<__m64*>(out), _mm_castsi128_ps(kept));
    return out + __builtin_popcount(second);
}

bool processor_runs_dense_path()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("ssse3") && __builtin_cpu_supports("popcnt");
}

}  // namespace

const bool dense_path_runs_here = processor_runs_dense_path();

KOBIC_DENSE_TARGET std::size_t packetise_dense_block(const std::uint8_t* block, const std::uint64_t* pairs,
                                                     std::size_t min_packets, std::uint8_t* out)
{
    const std::size_t packets = count_packets(pairs);
    if (packets == 0 || packets < min_packets)
        return 0;
    PacketMasks masks;
    find_packets(pairs, masks);
    std::uint8_t groups[kBlockSize / 4];
    find_group_indexes(masks, groups);
    std::uint8_t* o = out;
    for (std::size_t w = 0; w < kWindows; ++w) {
        const __m128i data = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + w * kWindow));
        const __m128i controls = window_controls(masks, w);
        const std::uint8_t* g = groups + 4 * w;
        o = put_groups(o, _mm_unpacklo_epi8(controls, data), g[0], g[1]);
        o = put_groups(o, _mm_unpackhi_epi8(controls, data), g[2], g[3]);
    }
    return static_cast<std::size_t>(o - out);
}

#else

const bool dense_path_runs_here = false;

std::size_t packetise_dense_block(const std::uint8_t*, const std::uint64_t*, std::size_t, std::uint8_t*) { return 0; }

#endif

}  // namespace kobic
