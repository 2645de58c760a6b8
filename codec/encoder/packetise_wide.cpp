// Full blocks 64 bytes at a time.
//
// Every byte of a block is one of: the first byte of a packet, which gives a
// control byte and itself; any other byte of a literal, which gives itself; any
// other byte of a run, which gives nothing. A packet's count is the distance
// from its first byte to the next packet's (or to the block's end).
//
// So once the packet starts are known, for each 64 bytes: the positions of the
// starts are compressed into consecutive lanes, the distances between
// neighbours are the counts, and expanding them back to the starts gives every
// byte its control byte. Control bytes and data bytes are interleaved into 128
// slots, and compressing those by a mask of the slots that give something
// writes the packets.
//
// While no packet comes near the 127 limit, the packets are the stretches of
// equal bytes and the literals between them, whose starts follow from the pair
// mask by shifts. The few packets of a block that do come near it (long
// literals and runs) are walked one at a time by the rules, and only their
// starts are changed.
//
// This costs about the same for every block, however few its packets: blocks
// of few stretches, as most of random data, flat images and long lines of text,
// go one packet at a time instead (codec/encoder/packetise_wide_packets.cpp),
// and a block of one stretch straight to its runs.
#include "codec/encoder/packetise_wide.h"

#include "codec/encoder/packetise_wide_packets.h"
#include "codec/encoder/pair_mask.h"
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

// The packets of the stretches this long or longer may meet the 127 limit (a
// literal of 126 before a run gives its 127th byte the run's first), and no
// more than this many of them fit in a block.
constexpr std::size_t kLongPacket = kMaxCount - 1;
constexpr std::size_t kMaxLongPackets = kBlockSize / kLongPacket;

// Up to this many stretches of 2 or more equal bytes, a block is faster
// packetised one packet at a time (codec/encoder/packetise_wide_packets.h)
// than 64 bytes at a time.
constexpr std::size_t kFewStretches = 8;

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

// Sets bit `at` of `starts` and clears the length - 1 bits after it: a packet
// of `length` bytes from byte `at`.
void mark_packet(std::uint64_t* starts, std::size_t at, std::size_t length)
{
    const std::size_t end = at + length;
    for (std::size_t j = at + 1; j < end;) {
        const std::size_t bit = j % 64;
        const std::size_t span = std::min(64 - bit, end - j);
        starts[j / 64] &= ~((~std::uint64_t{0} >> (64 - span)) << bit);
        j += span;
    }
    starts[at / 64] |= std::uint64_t{1} << (at % 64);
}

// Makes `starts`, the packet starts as the stretches give them, the block's
// packet starts under the 127 limit, and marks in `single_runs` the runs of 1
// that follow a run of 127. `longs` are the starts of the packets of the
// stretches that are kLongPacket bytes or longer, in order: the packets are
// walked one at a time by the rules (codec/encoder/packetise.cpp) from the
// first of them, until the walk is back in literal mode at a start of the
// stretches whose packet is short, from where the stretches' packets are the
// block's again up to the next long one. Every start before the walk's byte is
// final, and the bits from it on are still the stretches'.
void cut_long_packets(const PairMask pairs, std::uint64_t* starts, std::uint64_t* single_runs,
                      const std::size_t* longs, std::size_t count)
{
    std::size_t next_long = 0;
    while (next_long < count) {
        std::size_t s = longs[next_long];  // in literal mode: the packets before it are short
        for (;;) {
            const std::size_t pair = next_set(pairs, s, kBlockSize);
            if (pair - s >= kMaxCount || (pair - s == kMaxCount - 1 && pair < kBlockSize)) {
                // A literal of 127, which takes a pair start that falls on its last byte.
                mark_packet(starts, s, kMaxCount);
                s += kMaxCount;
                if (s == kBlockSize)
                    return;
                continue;
            }
            if (pair > s)
                mark_packet(starts, s, pair - s);
            if (pair == kBlockSize)
                return;
            s = pair;
            std::size_t run;
            do {  // after a run of 127 the next byte opens a run, of 1 if it equals neither neighbour
                const std::size_t stretch = next_clear(pairs, s) + 1 - s;
                run = std::min(stretch, kMaxCount);
                mark_packet(starts, s, run);
                single_runs[s / 64] |= std::uint64_t{stretch == 1} << (s % 64);
                s += run;
            } while (run == kMaxCount && s < kBlockSize);
            if (s == kBlockSize)
                return;
            if ((starts[s / 64] >> (s % 64)) & 1) {  // a start of the stretches
                while (next_long < count && longs[next_long] < s)
                    ++next_long;
                if (next_long == count || longs[next_long] != s)
                    break;
            }
        }
    }
}

// The packets of a block that is one stretch of equal bytes: runs of 127 and
// the rest, as for a block of zeros, of the block's byte.
KOBIC_WIDE_TARGET std::size_t put_one_stretch(std::uint8_t value, std::uint8_t* out)
{
    std::uint8_t pattern[16] = {};
    std::copy(kZeroBlockPackets.begin(), kZeroBlockPackets.end(), pattern);
    const __m128i packets = _mm_mask_blend_epi8(0xAAAA, _mm_loadu_si128(reinterpret_cast<const __m128i*>(pattern)),
                                                _mm_set1_epi8(static_cast<char>(value)));
    _mm_mask_storeu_epi8(out, (1u << kZeroBlockPacketsLength) - 1, packets);
    return kZeroBlockPacketsLength;
}

}  // namespace

KOBIC_WIDE_TARGET std::size_t packetise_wide_block(const std::uint8_t* block, std::uint8_t* out, WideWay way)
{
    PairMask pairs;
    // The pair bits, 64 at a compare; the last window's neighbours stop at the
    // block's end.
    for (std::size_t w = 0; w + 1 < kWindows; ++w)
        pairs[w] = _mm512_cmpeq_epi8_mask(load(block + kWindow * w), load(block + kWindow * w + 1));
    const std::size_t last = kWindow * (kWindows - 1);
    pairs[kWindows - 1] = _mm512_cmpeq_epi8_mask(load(block + last), _mm512_maskz_loadu_epi8(~std::uint64_t{0} >> 1, block + last + 1)) &
                          (~std::uint64_t{0} >> 1);
    // A block of one stretch, as in holes and flat images. (Tested on the bytes:
    // and-ing the pair masks together made the compiler wait for their stores.)
    if (way == WideWay::chosen) {
        const __m512i first_byte = _mm512_set1_epi8(static_cast<char>(block[0]));
        __m512i differ = _mm512_setzero_si512();
        for (std::size_t w = 0; w < kWindows; ++w)
            differ = _mm512_or_si512(differ, _mm512_xor_si512(load(block + kWindow * w), first_byte));
        if (_mm512_test_epi8_mask(differ, differ) == 0)
            return put_one_stretch(block[0], out);
    }

    // Packet starts as the stretches give them (bit 512, the block's end, set),
    // and the bytes equal to the one before.
    std::uint64_t starts[kWindows + 1], continues[kWindows], run_starts[kWindows], run_ends[kWindows];
    std::uint64_t carry_pair = 0, carry_end = 1;  // byte 0 starts a packet, as if after a stretch
    std::size_t stretches = 0;
    for (std::size_t w = 0; w < kWindows; ++w) {
        continues[w] = (pairs[w] << 1) | carry_pair;
        run_starts[w] = pairs[w] & ~continues[w];
        run_ends[w] = ~pairs[w] & continues[w];
        starts[w] = run_starts[w] | (run_ends[w] << 1) | carry_end;
        carry_pair = pairs[w] >> 63;
        carry_end = run_ends[w] >> 63;
        stretches += static_cast<std::size_t>(__builtin_popcountll(run_starts[w]));
    }
    starts[kWindows] = 1;
    if (way == WideWay::packets || (way == WideWay::chosen && stretches <= kFewStretches))
        return packetise_wide_packets(block, run_starts, run_ends, out);

    // The long packets: a start followed by kLongPacket - 1 or more clear bits.
    std::size_t longs[kMaxLongPackets + 1];
    std::size_t count = 0;
    std::size_t clear = 0, latest = 0;  // clear bits since the latest start
    for (std::size_t w = 0; w <= kWindows; ++w) {
        const std::uint64_t bits = starts[w];
        const auto high = static_cast<std::size_t>(__builtin_clzll(bits | 1));
        const bool any = bits != 0;
        longs[count] = latest;
        count += static_cast<std::size_t>(any && clear + _tzcnt_u64(bits) >= kLongPacket - 1);
        clear = any ? high : clear + 64;
        latest = any ? kWindow * w + 63 - high : latest;
    }
    std::uint64_t single_runs[kWindows] = {};
    if (count != 0)
        cut_long_packets(pairs, starts, single_runs, longs, count);

    // From each window's start, the first packet start past it.
    unsigned beyond[kWindows];
    unsigned after = 0;  // from window w + 1's start to its first start; bit 512 for the last
    for (std::size_t w = kWindows; w-- > 0;) {
        beyond[w] = after + 64;
        after = starts[w] != 0 ? static_cast<unsigned>(__builtin_ctzll(starts[w])) : beyond[w];
    }

    const __m512i iota = load(kLanes.iota);
    const __m512i next = load(kLanes.next);
    const __m512i run_flag = _mm512_set1_epi8(static_cast<char>(kRunFlag));
    std::uint8_t* o = out;
    for (std::size_t w = 0; w < kWindows; ++w) {
        const __m512i past = _mm512_set1_epi8(static_cast<char>(beyond[w]));
        // The starts' positions in order, then the window's next start in every lane after them.
        const __m512i positions = _mm512_mask_compress_epi8(past, starts[w], iota);
        const __m512i counts = _mm512_sub_epi8(_mm512_permutex2var_epi8(positions, next, past), positions);
        __m512i controls = _mm512_maskz_expand_epi8(starts[w], counts);
        // A packet is a run where its first byte equals the next, or where it is a run of 1.
        controls = _mm512_mask_add_epi8(controls, (starts[w] & pairs[w]) | single_runs[w], controls, run_flag);
        const std::uint64_t kept = ~continues[w] | starts[w];  // a run's first byte, every literal byte
        const __m512i data = load(block + kWindow * w);
        const __m512i first = _mm512_permutex2var_epi8(controls, load(kLanes.interleave[0]), data);
        const __m512i second = _mm512_permutex2var_epi8(controls, load(kLanes.interleave[1]), data);
        o = put_slots(o, first, slot_mask(static_cast<std::uint32_t>(starts[w]), static_cast<std::uint32_t>(kept)));
        o = put_slots(o, second, slot_mask(static_cast<std::uint32_t>(starts[w] >> 32), static_cast<std::uint32_t>(kept >> 32)));
    }
    return static_cast<std::size_t>(o - out);
}

#else

std::size_t packetise_wide_block(const std::uint8_t*, std::uint8_t*, WideWay) { return 0; }

#endif

}  // namespace kobic
