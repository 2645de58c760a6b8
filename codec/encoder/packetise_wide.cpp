// Full blocks 64 bytes at a time.
//
// While no packet comes near the 127 limit, the packets are the stretches of
// equal bytes and the literals between them, and every byte of a block is one
// of: the first byte of a packet, which gives a control byte and itself; any
// other byte of a literal, which gives itself; any other byte of a run, which
// gives nothing. A packet's count is the distance from its first byte to the
// next packet's (or to the block's end).
//
// So for each 64 bytes: the positions of the packet starts are compressed
// into consecutive lanes, the distances between neighbours are the counts, and
// expanding them back to the starts gives every byte its control byte. Control
// bytes and data bytes are interleaved into 128 slots, and compressing those by
// a mask of the slots that give something writes the packets.
#include "codec/encoder/packetise_wide.h"

#include "codec/simd.h"
#include "codec/stream_format.h"

#include <algorithm>

#if KOBIC_WIDE
#include <immintrin.h>
#endif

namespace kobic {

#if KOBIC_WIDE

namespace {

constexpr std::size_t kWindow = 64;
constexpr std::size_t kWindows = kBlockSize / kWindow;

struct Lanes {
    std::uint8_t iota[64];         // lane i: i
    std::uint8_t next[64];         // lane i: i + 1, the lane after it (64: the first of the second table)
    std::uint8_t interleave[2][64];  // slots 2i and 2i + 1: control and data of byte i, first and second half
};

constexpr Lanes make_lanes()
{
    Lanes t{};
    for (unsigned i = 0; i < 64; ++i) {
        t.iota[i] = static_cast<std::uint8_t>(i);
        t.next[i] = static_cast<std::uint8_t>(i + 1);
    }
    for (unsigned half = 0; half < 2; ++half) {
        for (unsigned i = 0; i < 32; ++i) {
            t.interleave[half][2 * i] = static_cast<std::uint8_t>(32 * half + i);
            t.interleave[half][2 * i + 1] = static_cast<std::uint8_t>(64 + 32 * half + i);
        }
    }
    return t;
}

constexpr Lanes kLanes = make_lanes();

KOBIC_WIDE_TARGET __m512i load(const std::uint8_t* p) { return _mm512_loadu_si512(p); }

// Bit 2i of the result is bit i of `controls`, bit 2i + 1 bit i of `data`.
KOBIC_WIDE_TARGET std::uint64_t slot_mask(std::uint32_t controls, std::uint32_t data)
{
    return _pdep_u64(controls, 0x5555555555555555) | _pdep_u64(data, 0xAAAAAAAAAAAAAAAA);
}

// Keeps the slots of `mask` and writes them at out, nothing past them.
KOBIC_WIDE_TARGET std::uint8_t* put_slots(std::uint8_t* out, __m512i slots, std::uint64_t mask)
{
    const auto count = static_cast<unsigned>(__builtin_popcountll(mask));
    _mm512_mask_storeu_epi8(out, _bzhi_u64(~std::uint64_t{0}, count), _mm512_maskz_compress_epi8(mask, slots));
    return out + count;
}

// The slots of a window's first and second 32 bytes.
KOBIC_WIDE_TARGET std::uint64_t first_slots(std::uint64_t starts, std::uint64_t kept)
{
    return slot_mask(static_cast<std::uint32_t>(starts), static_cast<std::uint32_t>(kept));
}

KOBIC_WIDE_TARGET std::uint64_t second_slots(std::uint64_t starts, std::uint64_t kept)
{
    return slot_mask(static_cast<std::uint32_t>(starts >> 32), static_cast<std::uint32_t>(kept >> 32));
}

// Where the path stops before window `w`: at the last packet start before
// it, whose packet may go on into window w, and whose control byte is the
// slots kept before it in its window.
KOBIC_WIDE_TARGET WideBlock stopped_at(const std::uint64_t* starts, const std::uint64_t* kept,
                                       const std::size_t* window_out, std::size_t w)
{
    if (w == 0)
        return {};
    std::size_t v = w - 1;
    while (starts[v] == 0)
        --v;  // byte 0 starts a packet
    const auto last = static_cast<unsigned>(63 - __builtin_clzll(starts[v]));
    const std::uint64_t first = first_slots(starts[v], kept[v]);
    const std::uint64_t slots = last < 32 ? first : second_slots(starts[v], kept[v]);
    const std::size_t half_out = window_out[v] + (last < 32 ? 0 : static_cast<std::size_t>(__builtin_popcountll(first)));
    return {half_out + static_cast<std::size_t>(__builtin_popcountll(_bzhi_u64(slots, 2 * (last % 32)))),
            kWindow * v + last};
}

}  // namespace

KOBIC_WIDE_TARGET WideBlock packetise_wide_block(const std::uint8_t* block, PairMask pairs, std::uint8_t* out)
{
    // The pair bits, 64 at a compare; the last window's neighbours stop at the
    // block's end.
    for (std::size_t w = 0; w + 1 < kWindows; ++w)
        pairs[w] = _mm512_cmpeq_epi8_mask(load(block + kWindow * w), load(block + kWindow * w + 1));
    const std::size_t last = kWindow * (kWindows - 1);
    pairs[kWindows - 1] = _mm512_cmpeq_epi8_mask(load(block + last), _mm512_maskz_loadu_epi8(~std::uint64_t{0} >> 1, block + last + 1)) &
                          (~std::uint64_t{0} >> 1);

    // Packet starts (bit 512, the block's end, set), run starts and the bytes kept.
    std::uint64_t starts[kWindows + 1], runs[kWindows], kept[kWindows];
    std::uint64_t carry_pair = 0, carry_end = 1;  // byte 0 starts a packet, as if after a stretch
    for (std::size_t w = 0; w < kWindows; ++w) {
        const std::uint64_t continues = (pairs[w] << 1) | carry_pair;  // equals the byte before
        const std::uint64_t ends = ~pairs[w] & continues;              // the last byte of a stretch
        runs[w] = pairs[w] & ~continues;
        starts[w] = runs[w] | (ends << 1) | carry_end;
        kept[w] = ~continues;
        carry_pair = pairs[w] >> 63;
        carry_end = ends >> 63;
    }
    starts[kWindows] = 1;
    // A first test that turns most blocks of random bytes away at once: a
    // packet is too long where two words in a row hold no start, or where
    // there are too few packets to cover the block.
    std::size_t packets = 0;
    bool two_empty = false;
    for (std::size_t w = 0; w < kWindows; ++w) {
        packets += static_cast<std::size_t>(__builtin_popcountll(starts[w]));
        two_empty |= (starts[w] | starts[w + 1]) == 0;
    }
    if (two_empty || packets * kWidePacketLimit < kBlockSize)
        return {};

    // From each window's start, the first packet start past it (capped: the
    // block is turned away when a packet is that long anyway).
    unsigned beyond[kWindows];
    unsigned after = 0;  // from window w + 1's start to its first start; bit 512 for the last
    for (std::size_t w = kWindows; w-- > 0;) {
        beyond[w] = std::min(after + 64, 255u);
        after = starts[w] != 0 ? static_cast<unsigned>(__builtin_ctzll(starts[w])) : beyond[w];
    }

    const __m512i iota = load(kLanes.iota);
    const __m512i next = load(kLanes.next);
    const __m512i too_long = _mm512_set1_epi8(static_cast<char>(kWidePacketLimit));
    const __m512i run_flag = _mm512_set1_epi8(static_cast<char>(kRunFlag));
    std::uint8_t* o = out;
    std::size_t window_out[kWindows];  // where each window's packets begin
    for (std::size_t w = 0; w < kWindows; ++w) {
        window_out[w] = static_cast<std::size_t>(o - out);
        const __m512i past = _mm512_set1_epi8(static_cast<char>(beyond[w]));
        // The starts' positions in order, then the window's next start in every lane after them.
        const __m512i positions = _mm512_mask_compress_epi8(past, starts[w], iota);
        const __m512i counts = _mm512_sub_epi8(_mm512_permutex2var_epi8(positions, next, past), positions);
        const auto here = static_cast<unsigned>(__builtin_popcountll(starts[w]));
        if (_mm512_mask_cmpgt_epu8_mask(_bzhi_u64(~std::uint64_t{0}, here), counts, too_long) != 0)
            return stopped_at(starts, kept, window_out, w);
        __m512i controls = _mm512_maskz_expand_epi8(starts[w], counts);
        controls = _mm512_mask_add_epi8(controls, runs[w], controls, run_flag);
        const __m512i data = load(block + kWindow * w);
        const __m512i first = _mm512_permutex2var_epi8(controls, load(kLanes.interleave[0]), data);
        const __m512i second = _mm512_permutex2var_epi8(controls, load(kLanes.interleave[1]), data);
        o = put_slots(o, first, first_slots(starts[w], kept[w]));
        o = put_slots(o, second, second_slots(starts[w], kept[w]));
    }
    return {static_cast<std::size_t>(o - out), kBlockSize};
}

#else

WideBlock packetise_wide_block(const std::uint8_t*, PairMask, std::uint8_t*) { return {}; }

#endif

}  // namespace kobic
