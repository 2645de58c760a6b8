// The packets of a block follow from two rules, which this code applies a
// stretch at a time rather than byte by byte:
//
//  * In literal mode, the pending literal takes every byte up to the first byte
//    that equals its successor (a "pair start"), and is cut at 127 bytes. The cut
//    is made as soon as the 127th byte is taken, so a pair start that falls on
//    the 127th byte goes into the literal and its pair is broken.
//  * In run mode, a run takes the stretch of bytes equal to its first byte, up to
//    127. A run cut at 127 leaves the encoder in run mode, so the next byte opens
//    a run even if it equals neither neighbour (a run of 1); any shorter run ends
//    at a change of byte and returns to literal mode.
//
// Both questions are answered from one bit mask per block, bit j set when byte j
// equals byte j + 1: the next pair start is the next set bit, and a stretch of
// equal bytes is a row of set bits. tests/reference_packetiser.cpp keeps the
// byte-by-byte state machine that these rules restate; the two are compared on
// generated blocks.
#include "codec/encoder/packetise.h"

#include "codec/encoder/packetise_dense.h"
#include "codec/encoder/packetise_path.h"
#include "codec/encoder/packetise_wide.h"
#include "codec/encoder/pair_mask.h"
#include "codec/simd.h"
#include "codec/wide_path.h"

#include <cassert>
#include <cstring>

#if KOBIC_SSE2
#include <emmintrin.h>
#endif

namespace kobic {
namespace {

constexpr std::size_t kMaskWords = kPairMaskWords;

// Below this many packets in a block, the general path is faster than the dense
// one, whose cost is the same for every full block: where the two cost the
// same was measured block by block (docs/performance.md); the worst case has
// 341 packets.
constexpr std::size_t kDenseMinPackets = 96;

// How far ahead packetise_blocks asks for its input and output, and the line
// it asks for at a time.
constexpr std::size_t kPrefetchAhead = 4096;
constexpr std::size_t kCacheLine = 64;

void copy16(std::uint8_t* to, const std::uint8_t* from)
{
#if KOBIC_SSE2
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_loadu_si128(reinterpret_cast<const __m128i*>(from)));
#else
    std::memcpy(to, from, 16);
#endif
}

// Appends a literal packet of block[from, from + count), copied with 16-byte
// stores. A short literal may overrun the packet by up to 15 bytes (the
// output's slack) when the block has the bytes to read; nothing is read past it.
std::uint8_t* put_literal(std::uint8_t* out, const std::uint8_t* block, std::size_t from, std::size_t count,
                          std::size_t n)
{
    *out++ = static_cast<std::uint8_t>(count);
    const std::uint8_t* src = block + from;
    if (count >= 16) {
        for (std::size_t k = 0; k + 16 < count; k += 16)
            copy16(out + k, src + k);
        copy16(out + count - 16, src + count - 16);  // the last store, flush with the end
    } else if (from + 16 <= n) {
        copy16(out, src);
    } else {
        std::memcpy(out, src, count);
    }
    return out + count;
}

// Whether every aligned 16 bytes of a full block hold the first byte of a
// stretch or the byte after its last, which start packets: a cheap first test
// for a block that the dense path encodes faster, checked here where the masks
// are at hand, 128 bits at a time. It turns away most blocks of text at once (a
// test on 32 bytes, the dense path's own condition, lets more of them through
// to be counted and turned away there, which is slower on text), and keeps most
// blocks of binaries that have enough packets. (A packet start after a stretch
// that ends on a word's last byte is missed, which only costs speed.)
bool dense_candidate([[maybe_unused]] const PairMask starts, [[maybe_unused]] const PairMask ends)
{
#if KOBIC_SSE2
    // Half the block, then the other half: most blocks fail in the first.
    for (std::size_t half = 0; half < kMaskWords; half += kMaskWords / 2) {
        __m128i empty = _mm_setzero_si128();
        for (std::size_t w = half; w < half + kMaskWords / 2; w += 2) {
            const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(starts + w));
            const __m128i e = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ends + w));
            const __m128i packet_starts = _mm_or_si128(s, _mm_slli_epi64(e, 1));
            empty = _mm_or_si128(empty, _mm_cmpeq_epi16(packet_starts, _mm_setzero_si128()));
        }
        if (_mm_movemask_epi8(empty) != 0)
            return false;
    }
    return true;
#else
    return false;  // there is no dense path
#endif
}

// The general case, from byte s, in literal mode, to the block's end.
std::uint8_t* packetise_from(const std::uint8_t* b, std::size_t n, const PairMask pairs, std::size_t s,
                             std::uint8_t* o)
{
    bool run_mode = false;
    while (s < n) {
        if (!run_mode) {
            const std::size_t pair = next_set(pairs, s, n);
            while (pair - s >= kMaxCount) {
                o = put_literal(o, b, s, kMaxCount, n);
                s += kMaxCount;
            }
            if (pair < n && pair - s == kMaxCount - 1) {
                // The pair start is the literal's 127th byte: it stays in the literal.
                o = put_literal(o, b, s, kMaxCount, n);
                s += kMaxCount;
                continue;
            }
            if (pair > s) {
                o = put_literal(o, b, s, pair - s, n);
                s = pair;
            }
            if (s == n)
                break;
        }
        const std::size_t stretch = next_clear(pairs, s) + 1 - s;
        const std::size_t run = stretch < kMaxCount ? stretch : kMaxCount;
        o[0] = static_cast<std::uint8_t>(kRunFlag | run);
        o[1] = b[s];
        o += 2;
        s += run;
        run_mode = run == kMaxCount;
    }
    return o;
}

}  // namespace

std::size_t packetise_block_by(std::span<const std::uint8_t> block, std::uint8_t* out, BlockPath path)
{
    const std::uint8_t* b = block.data();
    const std::size_t n = block.size();
    // The 64-byte path, where it runs, takes every full block.
    if (n == kBlockSize && path != BlockPath::general && path != BlockPath::dense && wide_path_available()) {
        const WideWay way = path == BlockPath::wide_windows   ? WideWay::windows
                            : path == BlockPath::wide_packets ? WideWay::packets
                                                              : WideWay::chosen;
        return packetise_wide_block(b, out, way);
    }
    PairMask pairs;
    find_pairs(b, n, pairs);

    // While no packet reaches the 127 limit, the packets are exactly the stretches
    // of equal bytes and the literals between them. A stretch begins where a row of
    // pair bits begins and ends on the first clear bit after it, so both can be
    // read off two masks one set bit at a time, with no byte-by-byte scan and no
    // chain of dependent searches between packets.
    PairMask starts, ends;
    std::uint64_t carry = 0;
    for (std::size_t w = 0; w < kMaskWords; ++w) {
        const std::uint64_t previous = (pairs[w] << 1) | carry;  // bit j: pair bit j - 1
        carry = pairs[w] >> 63;
        starts[w] = pairs[w] & ~previous;
        ends[w] = ~pairs[w] & previous;
    }
    if (n == kBlockSize &&
        (path == BlockPath::dense || (path == BlockPath::chosen && dense_candidate(starts, ends))) &&
        dense_path_available()) {
        const std::size_t written = packetise_dense_block(b, pairs, path == BlockPath::dense ? 0 : kDenseMinPackets, out);
        if (written != 0)
            return written;
    }

    std::uint8_t* o = out;
    std::size_t s = 0;  // first byte of the pending literal
    std::size_t start_word = 0, end_word = 0;
    std::uint64_t start_bits = starts[0];
    std::uint64_t end_bits = ends[0];
    for (;;) {
        while (start_bits == 0) {
            if (++start_word == kMaskWords) {
                // No stretch left: the rest is literal, cut every 127 bytes.
                for (; n - s > kMaxCount; s += kMaxCount)
                    o = put_literal(o, b, s, kMaxCount, n);
                if (s < n)
                    o = put_literal(o, b, s, n - s, n);
                return static_cast<std::size_t>(o - out);
            }
            start_bits = starts[start_word];
        }
        // Every stretch ends within the block: the bit after its last pair is clear.
        while (end_bits == 0) {
            assert(end_word + 1 < kMaskWords && "a stretch ends within the block");
            end_bits = ends[++end_word];
        }
        assert(start_bits != 0 && end_bits != 0);
        const std::size_t first = start_word * 64 + static_cast<std::size_t>(__builtin_ctzll(start_bits));
        const std::size_t last = end_word * 64 + static_cast<std::size_t>(__builtin_ctzll(end_bits));
        start_bits &= start_bits - 1;
        end_bits &= end_bits - 1;
        if (first - s >= kMaxCount - 1 || last - first + 1 >= kMaxCount)
            break;  // a packet at the limit: the general case takes over from s
        // The literal before the stretch, if any, then the run. Most literals are
        // short: two 16-byte stores are copied whatever their length, and an empty
        // literal is written too and then overwritten, so that the common packets
        // take no branch that the data decides (one store and a branch on longer
        // literals is slower on text: docs/performance.md).
        const std::size_t literal = first - s;
        if (s + 32 <= n) {
            o[0] = static_cast<std::uint8_t>(literal);
            copy16(o + 1, b + s);
            copy16(o + 17, b + s + 16);
            if (literal > 32) {  // the rest, the last store flush with the literal's end
                for (std::size_t k = 32; k + 16 < literal; k += 16)
                    copy16(o + 1 + k, b + s + k);
                copy16(o + 1 + literal - 16, b + s + literal - 16);
            }
            o += literal + static_cast<std::size_t>(literal != 0);
        } else if (literal > 0) {
            o = put_literal(o, b, s, literal, n);
        }
        o[0] = static_cast<std::uint8_t>(kRunFlag | (last - first + 1));
        o[1] = b[first];
        o += 2;
        s = last + 1;
    }
    return static_cast<std::size_t>(packetise_from(b, n, pairs, s, o) - out);
}

std::size_t packetise_block(std::span<const std::uint8_t> block, std::uint8_t* out)
{
    return packetise_block_by(block, out, BlockPath::chosen);
}

bool dense_path_takes(std::span<const std::uint8_t> block)
{
    if (block.size() != kBlockSize || !dense_path_available())
        return false;
    PairMask pairs;
    find_pairs(block.data(), block.size(), pairs);
    std::uint8_t scratch[kMaxPackedBlock + kPacketiseSlack];
    return packetise_dense_block(block.data(), pairs, 0, scratch) != 0;
}

std::size_t packetise_blocks(std::span<const std::uint8_t> input, std::uint8_t* out)
{
    // From memory the blocks' work and the misses of their input and output do
    // not overlap on their own: each block asks for the lines of the input and
    // of the output kPrefetchAhead bytes on, while there are that many more.
    std::size_t written = 0;
    while (!input.empty()) {
        const std::size_t n = input.size() < kBlockSize ? input.size() : kBlockSize;
        if (input.size() >= kPrefetchAhead + kBlockSize) {
            for (std::size_t k = 0; k < kBlockSize; k += kCacheLine) {
                __builtin_prefetch(input.data() + kPrefetchAhead + k);
                __builtin_prefetch(out + written + kPrefetchAhead + k, 1);
            }
        }
        written += packetise_block(input.first(n), out + written);
        input = input.subspan(n);
    }
    return written;
}

}  // namespace kobic
