// Which vector paths the codec is built with.
//
// KOBIC_SSE2 is 1 on x86 with SSE2 (every x86-64), 0 elsewhere and in a build
// with KOBIC_PLAIN defined, which keeps the plain paths on x86-64 too, so that
// they run in the ordinary test suite and under the sanitizers.
//
// KOBIC_WIDE is 1 where the 64-byte paths (AVX-512 with byte compress and
// expand, BMI2) and the 32-byte ones (AVX2, BMI2) are built in: on x86-64
// with SSE2 paths. They are compiled for
// those features whatever the build's target and only taken on a processor
// that has them, as the program starts finds out.
#pragma once

#if defined(__SSE2__) && !defined(KOBIC_PLAIN)
#define KOBIC_SSE2 1
#else
#define KOBIC_SSE2 0
#endif

#if KOBIC_SSE2 && defined(__x86_64__)
#define KOBIC_WIDE 1
// The features the 64-byte paths are compiled for, as a function attribute.
#define KOBIC_WIDE_TARGET \
    __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi,avx512vbmi2,avx512bitalg,bmi,bmi2,popcnt")))
// And the 32-byte paths', AVX2 with BMI2, built where the 64-byte ones are.
#define KOBIC_AVX2_TARGET __attribute__((target("avx2,bmi,bmi2,popcnt")))
#else
#define KOBIC_WIDE 0
#endif
