/* What the C tests of the library share: a check that reports and counts a
 * failure, with the case at hand named; growable byte buffers; the inputs the
 * tests encode; and the splitting of a buffer into pieces. */
#ifndef KOBIC_API_CHECK_H
#define KOBIC_API_CHECK_H

#include <kobic.h>

#include <stddef.h>
#include <stdint.h>

/* The case being run, named in every failure message. */
extern const char *api_case;
extern unsigned api_failures;

void api_check(int ok, const char *what, const char *file, int line);
#define CHECK(condition) api_check((condition) != 0, #condition, __FILE__, __LINE__)

typedef struct bytes {
    uint8_t *data;
    size_t size;
    size_t capacity;
} bytes;

bytes bytes_new(size_t size);
void bytes_free(bytes *b);
void bytes_append(bytes *b, const void *data, size_t size);
void bytes_append_byte(bytes *b, uint8_t value, size_t count);
int bytes_equal(const bytes *a, const void *data, size_t size);

/* A deterministic generator, for random bytes and piece sizes. */
typedef struct api_random {
    uint64_t state;
} api_random;
uint32_t api_random_next(api_random *r);

/* The inputs every test runs, each with a name. */
typedef struct api_input {
    const char *name;
    bytes data;
} api_input;
size_t api_inputs(api_input *inputs, size_t room);
void api_inputs_free(api_input *inputs, size_t count);

/* The stream and the bytes the one-shot calls give, checked to be OK. */
bytes encoded(const bytes *input);
bytes decoded(const bytes *stream);

/* Runs a stream through the streaming decoder in pieces of the sizes given
 * (0: random sizes), each output piece taken out before the next call; returns
 * the last call's result (api_streaming.c). */
kobic_result api_decode_in_pieces(const bytes *stream, size_t in_piece, size_t out_piece, bytes *result);

#endif
