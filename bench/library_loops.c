/* libkobic's calls in the loops that the Python benchmark (python_bench.py)
 * times beside the module, loaded with ctypes. Each function times itself with
 * the monotonic clock and returns seconds, so that the call from Python adds
 * nothing to what is measured; each returns a negative time after a failure.
 *
 * The one-shot loops do what the module's calls do: allocate the output (for
 * decoding, after kobic_decoded_size), encode or decode, and leave the free
 * outside the time, as Python frees a result after its call returns. The
 * streaming loops take `piece` bytes at a time and give the output into a
 * buffer of their own, reused, as a program writing to a file does; the
 * decoding one copies each piece of the stream into an input buffer first, as
 * a read() would (KobicFile gets the stream through its file object's read(),
 * a copy too), while the encoding one takes the caller's bytes as they lie,
 * as KobicFile.write does. */
#define _POSIX_C_SOURCE 199309L /* clock_gettime, in strict C99 */
#include <kobic.h>

#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

double kobic_loop_encode(const void *src, size_t size);
double kobic_loop_decode(const void *src, size_t size);
double kobic_loop_encode_stream(const void *src, size_t size, size_t piece);
double kobic_loop_decode_stream(const void *src, size_t size, size_t piece);

static double now(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

static volatile unsigned char sink;

double kobic_loop_encode(const void *src, size_t size)
{
    const double start = now();
    const size_t bound = kobic_encode_bound(size);
    unsigned char *out = malloc(bound);
    size_t written = 0;
    double elapsed;
    if (out == NULL || kobic_encode(out, bound, src, size, &written) != KOBIC_OK) {
        free(out);
        return -1;
    }
    elapsed = now() - start;
    sink = out[written - 1];
    free(out);
    return elapsed;
}

double kobic_loop_decode(const void *src, size_t size)
{
    const double start = now();
    uint64_t decoded = 0;
    unsigned char *out;
    size_t written = 0;
    double elapsed;
    if (kobic_decoded_size(src, size, &decoded) != KOBIC_OK || (out = malloc((size_t)decoded + 1)) == NULL)
        return -1;
    if (kobic_decode(out, (size_t)decoded, src, size, &written) != KOBIC_OK) {
        free(out);
        return -1;
    }
    elapsed = now() - start;
    sink = written > 0 ? out[written - 1] : 0;
    free(out);
    return elapsed;
}

double kobic_loop_encode_stream(const void *src, size_t size, size_t piece)
{
    kobic_encoder encoder;
    const size_t room = kobic_encode_bound(piece + 511);
    unsigned char *out = malloc(room);
    double start, elapsed;
    size_t at = 0;
    kobic_result result = KOBIC_OK;
    if (out == NULL)
        return -1;
    start = now();
    kobic_encoder_init(&encoder);
    do {
        const size_t n = size - at < piece ? size - at : piece;
        kobic_in in = {(const unsigned char *)src + at, n, 0};
        kobic_out o = {out, room, 0};
        at += n;
        result = kobic_encode_stream(&encoder, &in, &o, at == size);
        sink = o.pos > 0 ? out[o.pos - 1] : 0;
    } while (result == KOBIC_OK && at < size);
    elapsed = now() - start;
    free(out);
    return result == KOBIC_OK ? elapsed : -1;
}

double kobic_loop_decode_stream(const void *src, size_t size, size_t piece)
{
    kobic_decoder decoder;
    unsigned char *out = malloc(piece), *input = malloc(piece);
    double start, elapsed;
    size_t at = 0;
    kobic_result result = KOBIC_OK;
    if (out == NULL || input == NULL) {
        free(out);
        free(input);
        return -1;
    }
    start = now();
    kobic_decoder_init(&decoder);
    for (;;) {
        const size_t n = size - at < piece ? size - at : piece;
        kobic_in in = {input, n, 0};
        memcpy(input, (const unsigned char *)src + at, n);
        at += n;
        do {
            kobic_out o = {out, piece, 0};
            result = kobic_decode_stream(&decoder, &in, &o, at == size);
            sink = o.pos > 0 ? out[o.pos - 1] : 0;
        } while (result == KOBIC_OUTPUT_FULL);
        if (result != KOBIC_OK || at == size)
            break;
    }
    elapsed = now() - start;
    free(out);
    free(input);
    return result == KOBIC_OK ? elapsed : -1;
}
