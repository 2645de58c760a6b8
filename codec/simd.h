// Which vector paths the codec is built with.
//
// KOBIC_SSE2 is 1 on x86 with SSE2 (every x86-64), 0 elsewhere and in a build
// with KOBIC_PLAIN defined, which keeps the plain paths on x86-64 too, so that
// they run in the ordinary test suite and under the sanitizers.
#pragma once

#if defined(__SSE2__) && !defined(KOBIC_PLAIN)
#define KOBIC_SSE2 1
#else
#define KOBIC_SSE2 0
#endif
