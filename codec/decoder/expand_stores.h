// Packets stored 16 bytes at a time, into output that has room past their end.
#pragma once

#include "codec/decoder/expand_state.h"
#include "codec/simd.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#if KOBIC_SSE2
#include <emmintrin.h>
#endif

namespace kobic {

// Stores n bytes (at most 127) in 16-byte stores; up to 15 more bytes are written.
inline void fill16(std::uint8_t* out, std::uint8_t value, std::size_t n)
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

// Stores n bytes (at most 127): up to 8 in one 8-byte store from a multiply,
// cheaper than a vector where most runs are that short, more as fill16 does;
// up to 15 more bytes are written.
inline void fill8_first(std::uint8_t* out, std::uint8_t value, std::size_t n)
{
    const std::uint64_t eight = value * std::uint64_t{0x0101010101010101};
    std::memcpy(out, &eight, sizeof eight);
    if (n > 8)
        fill16(out, value, n);
}

// Copies n bytes (at most 127) in 16-byte stores, at least four; up to 63 more
// bytes are read and written.
inline void copy16(std::uint8_t* out, const std::uint8_t* in, std::size_t n)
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

// Copies n bytes (at most 127) in 16-byte stores, one before the first branch
// on the length; up to 15 more bytes are read and written.
inline void copy16_one_first(std::uint8_t* out, const std::uint8_t* in, std::size_t n)
{
#if KOBIC_SSE2
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_loadu_si128(reinterpret_cast<const __m128i*>(in)));
    for (std::size_t k = 16; k < n; k += 16)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + k)));
#else
    (void)n;
    std::memcpy(out, in, kExpandMinOutput);
#endif
}

}  // namespace kobic
