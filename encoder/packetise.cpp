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
// tests/reference_packetiser.cpp keeps the byte-by-byte state machine that these
// rules restate; the two are compared on generated blocks.
#include "encoder/packetise.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kobic {
namespace {

// Index of the first j >= from with block[j] == block[j + 1], or n if none.
std::size_t find_pair_start(const std::uint8_t* block, std::size_t from, std::size_t n)
{
    std::size_t j = from;
#if defined(__SSE2__)
    while (j + 17 <= n) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + j));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + j + 1));
        const unsigned equal = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(here, next)));
        if (equal != 0)
            return j + static_cast<std::size_t>(__builtin_ctz(equal));
        j += 16;
    }
#endif
    for (; j + 1 < n; ++j) {
        if (block[j] == block[j + 1])
            return j;
    }
    return n;
}

// Length of the stretch of bytes equal to block[from], at most `limit` (>= 1).
std::size_t stretch_length(const std::uint8_t* block, std::size_t from, std::size_t limit)
{
    const std::uint8_t value = block[from];
    std::size_t k = 1;
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi8(static_cast<char>(value));
    while (k + 16 <= limit) {
        const __m128i got = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + from + k));
        const unsigned differ =
            ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(got, wanted))) & 0xFFFFu;
        if (differ != 0)
            return k + static_cast<std::size_t>(__builtin_ctz(differ));
        k += 16;
    }
#endif
    while (k < limit && block[from + k] == value)
        ++k;
    return k;
}

std::uint8_t* put_literal(std::uint8_t* out, const std::uint8_t* bytes, std::size_t count)
{
    *out++ = static_cast<std::uint8_t>(count);
    std::memcpy(out, bytes, count);
    return out + count;
}

}  // namespace

std::size_t packetise_block(std::span<const std::uint8_t> block, std::uint8_t* out)
{
    const std::uint8_t* b = block.data();
    const std::size_t n = block.size();
    std::uint8_t* o = out;
    std::size_t s = 0;  // first byte of the pending packet
    bool run_mode = false;

    while (s < n) {
        if (!run_mode) {
            const std::size_t pair = find_pair_start(b, s, n);
            while (pair - s >= kMaxCount) {
                o = put_literal(o, b + s, kMaxCount);
                s += kMaxCount;
            }
            if (pair < n && pair - s == kMaxCount - 1) {
                // The pair start is the literal's 127th byte: it stays in the literal.
                o = put_literal(o, b + s, kMaxCount);
                s += kMaxCount;
                continue;
            }
            if (pair > s) {
                o = put_literal(o, b + s, pair - s);
                s = pair;
            }
            if (s == n)
                break;
        }
        const std::size_t limit = n - s < kMaxCount ? n - s : kMaxCount;
        const std::size_t run = stretch_length(b, s, limit);
        *o++ = static_cast<std::uint8_t>(kRunFlag | run);
        *o++ = b[s];
        s += run;
        run_mode = run == kMaxCount;
    }
    return static_cast<std::size_t>(o - out);
}

std::size_t packetise_blocks(std::span<const std::uint8_t> input, std::uint8_t* out)
{
    std::size_t written = 0;
    while (!input.empty()) {
        const std::size_t n = input.size() < kBlockSize ? input.size() : kBlockSize;
        written += packetise_block(input.first(n), out + written);
        input = input.subspan(n);
    }
    return written;
}

}  // namespace kobic
