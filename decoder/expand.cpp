#include "decoder/expand.h"

#include "common/simd.h"
#include "common/stream_format.h"
#include "decoder/zero_blocks.h"

#include <algorithm>
#include <cstring>

#if KOBIC_SSE2
#include <emmintrin.h>
#endif

namespace kobic {
namespace {

// The lengths decide how many pieces are stored before the first branch on the
// length: most runs fit in one piece, most literals in four (measured on text,
// binaries and images; the worst case, all packets of 1 or 2, prefers fewer).

// Stores n bytes (at most 127) in 16-byte pieces; up to 15 more bytes are written.
void fill16(std::uint8_t* out, std::uint8_t value, std::size_t n)
{
#if KOBIC_SSE2
    const __m128i v = _mm_set1_epi8(static_cast<char>(value));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), v);
    for (std::size_t k = 16; k < n; k += 16)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), v);
#else
    (void)n;  // one 128-byte store covers every count
    std::memset(out, value, kExpandMinOutput);
#endif
}

// Copies n bytes (at most 127) in 16-byte pieces, at least four; up to 63 more
// bytes are read and written.
void copy16(std::uint8_t* out, const std::uint8_t* in, std::size_t n)
{
#if KOBIC_SSE2
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_loadu_si128(reinterpret_cast<const __m128i*>(in)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 32), _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 32)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 48), _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 48)));
    for (std::size_t k = 64; k < n; k += 16)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + k)));
#else
    (void)n;  // one 128-byte copy covers every count
    std::memcpy(out, in, kExpandMinOutput);
#endif
}

}  // namespace

ExpandResult expand(std::span<const std::uint8_t> in, std::span<std::uint8_t> out, ExpandState& state)
{
    const std::uint8_t* p = in.data();
    const std::uint8_t* const end = p + in.size();
    std::uint8_t* o = out.data();
    std::uint8_t* const out_end = o + out.size();

    bool zero_block = false;

    // Finish the packet the last call ended inside.
    if (state.run_pending && p < end && out_end - o >= static_cast<std::ptrdiff_t>(kMaxCount)) {
        std::memset(o, *p++, state.run_count);
        o += state.run_count;
        state.run_pending = false;
    }
    if (state.literal_left > 0) {
        const std::size_t n = std::min({std::size_t{state.literal_left}, static_cast<std::size_t>(end - p),
                                        static_cast<std::size_t>(out_end - o)});
        std::memcpy(o, p, n);
        o += n;
        p += n;
        state.literal_left = static_cast<std::uint8_t>(state.literal_left - n);
    }

    // Whole packets. A packet never writes more than 127 bytes, so with 128 free
    // every packet can be stored in whole 16-byte pieces, overrunning its end.
    if (!state.run_pending && state.literal_left == 0) {
        while (p < end && out_end - o >= static_cast<std::ptrdiff_t>(kExpandMinOutput)) {
            const std::uint8_t control = *p;
            const std::size_t n = control & kCountMask;
            if (control & kRunFlag) {
                if (control == (kRunFlag | kMaxCount) && p != in.data() &&
                    starts_with_zero_block({p, static_cast<std::size_t>(end - p)})) {
                    zero_block = true;
                    break;
                }
                if (end - p < 2) {
                    state.run_pending = true;
                    state.run_count = static_cast<std::uint8_t>(n);
                    ++p;
                    break;
                }
                fill16(o, p[1], n);
                o += n;
                p += 2;
            } else if (end - p > static_cast<std::ptrdiff_t>(kExpandMinOutput)) {
                copy16(o, p + 1, n);
                o += n;
                p += 1 + n;
            } else {
                const std::size_t present = std::min(n, static_cast<std::size_t>(end - p - 1));
                std::memcpy(o, p + 1, present);
                o += present;
                p += 1 + present;
                state.literal_left = static_cast<std::uint8_t>(n - present);
            }
        }
    }
    return {static_cast<std::size_t>(p - in.data()), static_cast<std::size_t>(o - out.data()), zero_block};
}

}  // namespace kobic
