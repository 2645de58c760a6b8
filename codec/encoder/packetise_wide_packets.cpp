// Blocks of few stretches one packet at a time: a literal is copied with two
// masked 64-byte stores, a run is two bytes.
#include "codec/encoder/packetise_wide_packets.h"

#include "codec/encoder/pair_mask.h"
#include "codec/simd.h"
#include "codec/stream_format.h"

#if KOBIC_WIDE
#include <immintrin.h>
#endif

namespace kobic {

#if KOBIC_WIDE

namespace {

// A literal's two masked copies, of 64 bytes each.
constexpr std::size_t kWindow = 64;

// Appends a literal packet of the `count` bytes (1 to 127) at `from`, with
// masked loads and stores that touch nothing past them.
KOBIC_WIDE_TARGET std::uint8_t* put_literal(std::uint8_t* out, const std::uint8_t* from, std::size_t count)
{
    out[0] = static_cast<std::uint8_t>(count);
    const std::uint64_t first = _bzhi_u64(~std::uint64_t{0}, static_cast<unsigned>(count));
    const std::uint64_t second = _bzhi_u64(~std::uint64_t{0}, static_cast<unsigned>(count > kWindow ? count - kWindow : 0));
    _mm512_mask_storeu_epi8(out + 1, first, _mm512_maskz_loadu_epi8(first, from));
    _mm512_mask_storeu_epi8(out + 1 + kWindow, second, _mm512_maskz_loadu_epi8(second, from + kWindow));
    return out + 1 + count;
}

std::uint8_t* put_run(std::uint8_t* out, std::uint8_t value, std::size_t count)
{
    out[0] = static_cast<std::uint8_t>(kRunFlag | count);
    out[1] = value;
    return out + 2;
}

// The set bits of a block's mask in order, one at a time.
struct BitCursor {
    const std::uint64_t* words;
    std::size_t word = 0;
    std::uint64_t bits = words[0];

    // The next set bit, or the block's end when there is none.
    std::size_t next()
    {
        while (bits == 0) {
            if (++word == kPairMaskWords)
                return kBlockSize;
            bits = words[word];
        }
        const std::size_t at = 64 * word + static_cast<std::size_t>(__builtin_ctzll(bits));
        bits &= bits - 1;
        return at;
    }
};

}  // namespace

// The rules are those of codec/encoder/packetise.cpp, taken a stretch at a time.
KOBIC_WIDE_TARGET std::size_t packetise_wide_packets(const std::uint8_t* block, const std::uint64_t* run_starts,
                                                     const std::uint64_t* run_ends, std::uint8_t* out)
{
    BitCursor firsts{run_starts}, lasts{run_ends};
    std::uint8_t* o = out;
    std::size_t s = 0;          // the first byte of the pending literal
    bool run_mode = false;      // after a run of 127 that ended its stretch
    for (;;) {
        std::size_t first = firsts.next();
        if (run_mode && s < first)  // the byte after the run opens a run, of 1
            o = put_run(o, block[s++], 1);
        run_mode = false;
        for (; first - s >= kMaxCount; s += kMaxCount)
            o = put_literal(o, block + s, kMaxCount);
        if (first == kBlockSize) {
            if (s < first)
                o = put_literal(o, block + s, first - s);
            return static_cast<std::size_t>(o - out);
        }
        const std::size_t last = lasts.next();
        if (first - s == kMaxCount - 1) {
            // The stretch's first byte is the literal's 127th: it goes into the
            // literal, and a last byte left alone opens the next literal.
            o = put_literal(o, block + s, kMaxCount);
            s = ++first;
            if (first == last)
                continue;
        } else if (first > s) {
            o = put_literal(o, block + s, first - s);
        }
        std::size_t left = last + 1 - first;
        for (; left >= kMaxCount; left -= kMaxCount)
            o = put_run(o, block[first], kMaxCount);
        if (left != 0)
            o = put_run(o, block[first], left);
        run_mode = left == 0;
        s = last + 1;
    }
}

#else

std::size_t packetise_wide_packets(const std::uint8_t*, const std::uint64_t*, const std::uint64_t*, std::uint8_t*)
{
    return 0;
}

#endif

}  // namespace kobic
