/* kobic.h: the KOBIC stream codec, as the library libkobic gives it.
 *
 * A KOBIC stream is an 8-byte header followed by packets of a byte-oriented
 * run-length code. These calls write exactly the stream that the program kobic
 * writes for the same bytes, and give back exactly the bytes that the program
 * unkobic writes for the same stream. They allocate nothing, do no I/O, keep no
 * state of their own and may be called from any number of threads at once, each
 * with its own encoder or decoder state. kobic(3) tells them with examples.
 *
 * C99 and C++ alike. Link with -lkobic (pkg-config --libs kobic).
 */
#ifndef KOBIC_H
#define KOBIC_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The release of this header, which kobic_version() gives as
 * "MAJOR.MINOR.PATCH" and kobic_version_number() as the number
 * MAJOR * 10000 + MINOR * 100 + PATCH, for the library a program runs with:
 * a program built with this header may check that it is at least
 * KOBIC_VERSION_NUMBER. */
#define KOBIC_VERSION_MAJOR 0
#define KOBIC_VERSION_MINOR 2
#define KOBIC_VERSION_PATCH 0
#define KOBIC_VERSION_NUMBER (KOBIC_VERSION_MAJOR * 10000 + KOBIC_VERSION_MINOR * 100 + KOBIC_VERSION_PATCH)

const char *kobic_version(void);
unsigned kobic_version_number(void);

typedef enum kobic_result {
    KOBIC_OK = 0,       /* done: see each call */
    KOBIC_OUTPUT_FULL,  /* the output is full and more is to come */
    KOBIC_NOT_KOBIC,    /* fewer than 5 bytes, or the 5 magic bytes differ (bit 7 aside) */
    KOBIC_CUT,          /* the stream ends inside a packet; the bytes present were given */
    KOBIC_BAD_CALL      /* a null pointer with a nonzero size, a position past its size, a state
                           used after it ended, or a call without `last` after one with it */
} kobic_result;

/* A short English phrase for a result, such as "the stream ends inside a
 * packet"; for a value outside the enumeration, "unknown result". */
const char *kobic_result_text(kobic_result result);

/* One call for a whole buffer.
 *
 * A null pointer is allowed where its size is 0, and for the pointers through
 * which a result is stored (written, decoded_size, version), which are then
 * not stored. No call writes to dst past capacity. */

/* The largest stream that `size` input bytes can give, header included
 * (8 + size + ceil(size / 3) at most, less for most sizes: each 512-byte block
 * is bounded on its own). 0 when that number does not fit in a size_t: no
 * buffer could hold such a stream, and no real bound is 0. */
size_t kobic_encode_bound(size_t size);

/* Encodes `size` bytes at `src` into dst: the header, then the packets of each
 * 512-byte block of the input, counted from its first byte. KOBIC_OK with
 * *written the stream's length, or KOBIC_OUTPUT_FULL when capacity is too small
 * (kobic_encode_bound(size) always suffices), with dst holding the first
 * *written bytes of the stream, as many as fit. */
kobic_result kobic_encode(void *dst, size_t capacity, const void *src, size_t size, size_t *written);

/* Decodes the stream of `size` bytes at `src` into dst. KOBIC_OK with *written
 * the decoded size: room for exactly that much is enough. KOBIC_OUTPUT_FULL when
 * capacity is less, dst holding the first *written (= capacity) bytes.
 * KOBIC_CUT when the stream ends inside a packet: dst holds every byte that the
 * stream does hold, *written of them. KOBIC_NOT_KOBIC when it does not start
 * with the magic, and nothing is written. A stream of 5 to 7 bytes is a header
 * cut short, which decodes to nothing. */
kobic_result kobic_decode(void *dst, size_t capacity, const void *src, size_t size, size_t *written);

/* The number of bytes kobic_decode would give for the stream, found by
 * following its packets without expanding them, so that a caller can allocate
 * once. KOBIC_OK, KOBIC_CUT (with *decoded_size the bytes a cut stream holds,
 * as kobic_decode gives them) or KOBIC_NOT_KOBIC. */
kobic_result kobic_decoded_size(const void *src, size_t size, uint64_t *decoded_size);

/* The format version that the stream's header names, as the decoder reads it:
 * the three version characters, with bit 7 cleared, read as C's "%lf" scan
 * reads them in the "C" locale, whatever the caller's locale (0 when they do
 * not begin with a number; "0.1" for the streams kobic writes). src needs only
 * the header's 8 bytes, or as many as the stream has. KOBIC_OK or
 * KOBIC_NOT_KOBIC. */
kobic_result kobic_stream_version(const void *src, size_t size, double *version);

/* Streaming, for data of any size in fixed memory.
 *
 * Each call takes input from in->src + in->pos up to in->size and writes output
 * at out->dst + out->pos up to out->size, advancing both positions; it takes as
 * much input and gives as much output as it can. It returns:
 *   KOBIC_OK           all of `in` is taken and there is nothing more to give
 *                      for now; with `last` set, the stream is complete and
 *                      all of it has been given, and the state has ended;
 *   KOBIC_OUTPUT_FULL  `out` is full and more is to come: call again with room
 *                      (and, once `last` has been passed, with `last` again and
 *                      the rest of the input);
 *   an error           the state has ended.
 * `last` nonzero says that `in` holds the rest of the input. However the input
 * and the output are split, down to one byte at a time, the bytes given are
 * those of the one-shot calls. An ended state answers KOBIC_BAD_CALL until it
 * is set up again. A call without `last` after one with it is KOBIC_BAD_CALL.
 * Pieces of any size work; with input and output buffers of 64 KiB or more,
 * the calls go at the speed of the programs' own codec. */

typedef struct kobic_in {
    const void *src;
    size_t size;
    size_t pos;
} kobic_in;

typedef struct kobic_out {
    void *dst;
    size_t size;
    size_t pos;
} kobic_out;

/* Caller-allocated states, of the same size on every machine (1408 bytes for
 * an encoder, 192 for a decoder); their words are the library's, to be
 * touched only through these calls. A state may be copied (memcpy, or
 * assignment), and the copy goes on from where the original was. A state
 * filled with zero bytes (memset, or a static one) is a fresh state, the same
 * as the init call makes. */
typedef struct kobic_encoder {
    uint64_t words[176];
} kobic_encoder;

typedef struct kobic_decoder {
    uint64_t words[24];
} kobic_decoder;

void kobic_encoder_init(kobic_encoder *encoder);
void kobic_decoder_init(kobic_decoder *decoder);

/* Gives the header on the first call, even for an empty input, then each
 * 512-byte block's packets once the block is complete (the last, shorter one
 * once `last` is set). Up to 511 input bytes wait in the state for the rest of
 * their block. */
kobic_result kobic_encode_stream(kobic_encoder *encoder, kobic_in *in, kobic_out *out, int last);

/* Waits for the header's 8 bytes unless `last` says that the stream is
 * shorter; answers KOBIC_NOT_KOBIC as soon as a byte of the magic differs.
 * Carries a packet cut across calls. With `last`, KOBIC_CUT when the stream
 * ends inside a packet, once the bytes it holds have been given. */
kobic_result kobic_decode_stream(kobic_decoder *decoder, kobic_in *in, kobic_out *out, int last);

#ifdef __cplusplus
}
#endif

#endif /* KOBIC_H */
