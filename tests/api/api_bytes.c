/*
 * Provides the API tests with growable byte buffers, a repeatable random generator, a set of
 * inputs to encode, and helpers that encode or decode a whole buffer and check the results. A
 * buffer owns its memory: whoever receives one from a function here releases it with bytes_free,
 * and the set from api_inputs goes back through api_inputs_free. The random inputs come from fixed
 * seeds, so a failing case can be run again with the same bytes.
 */
#include "api_check.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Asks for at least one byte, because malloc(0) may return NULL and that would look like a
   failure. It ends the process when memory runs out, so callers need not test the result. */
static void *allocated(size_t size)
{
    void *p = malloc(size > 0 ? size : 1);
    if (p == NULL) {
        fprintf(stderr, "out of memory\n");
        exit(1);
    }
    return p;
}

/* The size is already the full one while the contents are uninitialised, so the caller must fill
   the buffer; bytes_new(0) is the start for appending. */
bytes bytes_new(size_t size)
{
    bytes b;
    b.data = allocated(size);
    b.size = size;
    b.capacity = size;
    return b;
}

/* Leaves an empty buffer that can be freed again or appended to. */
void bytes_free(bytes *b)
{
    free(b->data);
    b->data = NULL;
    b->size = 0;
    b->capacity = 0;
}

/* Grows to twice the size needed, so many small appends copy little: single bytes appended to an
   empty buffer give capacity 2, then 6 at the third. The data must not lie inside b, as the old
   memory is freed before it is copied. */
void bytes_append(bytes *b, const void *data, size_t size)
{
    if (b->size + size > b->capacity) {
        const size_t capacity = 2 * (b->size + size);
        uint8_t *grown = allocated(capacity);
        if (b->size > 0)
            memcpy(grown, b->data, b->size);
        free(b->data);
        b->data = grown;
        b->capacity = capacity;
    }
    if (size > 0)
        memcpy(b->data + b->size, data, size);
    b->size += size;
}

void bytes_append_byte(bytes *b, uint8_t value, size_t count)
{
    uint8_t *run = allocated(count);
    memset(run, value, count);
    bytes_append(b, run, count);
    free(run);
}

int bytes_equal(const bytes *a, const void *data, size_t size)
{
    /* memcmp is skipped for size 0, so data may then be NULL. */
    return a->size == size && (size == 0 || memcmp(a->data, data, size) == 0);
}

/* A linear congruential step that wraps modulo 2^64. The shift keeps the top 31 bits, since the
   low bits of such a generator repeat after short periods; results are thus below 2^31. */
uint32_t api_random_next(api_random *r)
{
    r->state = r->state * 6364136223846793005u + 1442695040888963407u;
    return (uint32_t)(r->state >> 33);
}

static bytes random_bytes(size_t size, uint64_t seed)
{
    api_random r;
    bytes b = bytes_new(size);
    size_t i;
    r.state = seed;
    for (i = 0; i < size; ++i)
        b.data[i] = (uint8_t)api_random_next(&r);
    return b;
}

/* Runs of every length up to past 127 between stretches of random bytes, the
 * longest packets' edges; rows of zero blocks, which the decoder counts; the
 * worst pattern, a packet every 1.5 bytes. */
static bytes mixed_bytes(uint64_t seed)
{
    api_random r;
    bytes b = bytes_new(0);
    unsigned k;
    r.state = seed;
    for (k = 0; k < 60; ++k) {
        const uint32_t kind = api_random_next(&r) % 5;
        if (kind == 0) {
            bytes_append_byte(&b, (uint8_t)api_random_next(&r), api_random_next(&r) % 300);
        } else if (kind == 1) {
            bytes noise = random_bytes(api_random_next(&r) % 400, api_random_next(&r));
            bytes_append(&b, noise.data, noise.size);
            bytes_free(&noise);
        } else if (kind == 2) {
            /* Fills with zeros up to a block boundary, so that whole zero blocks can follow. At
               size 700 the remainder is 188, and with a factor of 1 this adds 324 bytes and ends
               at 1024. The remainder is at most 511, so the count never falls below 1. */
            bytes_append_byte(&b, 0, 512 * (1 + api_random_next(&r) % 40) - b.size % 512);
        } else if (kind == 3) {
            unsigned i;
            for (i = api_random_next(&r) % 200; i > 0; --i) {
                const uint8_t xyy[3] = {0x78, 0x79, 0x79};
                bytes_append(&b, xyy, 3);
            }
        } else {
            /* Runs of 127, 128 or 129 bytes: at the longest packet's edge and just past it. */
            bytes_append_byte(&b, 0x41, 127 + api_random_next(&r) % 3);
        }
    }
    return b;
}

/* Blocks that end in a literal of one byte and a run: where the packetiser's
 * wide stores reach furthest past a block's packets. */
static bytes literal_and_run_at_block_ends(void)
{
    bytes b = random_bytes(40 * 512, 9);
    size_t block;
    for (block = 0; block < 40; ++block) {
        /* Grows with the block, from 2 in the first to 41 in the last. */
        const size_t run = 2 + block % 40;
        size_t i;
        for (i = 0; i < 512; ++i) {
            /* Flipping the lowest bit makes a byte differ from the one before it. Going upwards,
               each comparison sees the byte already changed, so no runs are left inside the block
               before the chosen one is written. */
            if (i > 0 && b.data[block * 512 + i] == b.data[block * 512 + i - 1])
                b.data[block * 512 + i] ^= 0x01;
        }
        /* In block 0 the run fills offsets 510 and 511 and the 0x11 goes to 509; in block 39 the
           run starts at 471 and the 0x11 is at 470. As 0x11 differs from 0x99, the run has exactly
           the chosen length. */
        memset(b.data + block * 512 + 512 - run, 0x99, run);
        b.data[block * 512 + 512 - run - 1] = 0x11;
    }
    return b;
}

/* Fills ten entries and returns that count. With room for fewer it returns 0 and builds nothing,
   so there is nothing to free. */
size_t api_inputs(api_input *inputs, size_t room)
{
    size_t n = 0;
    const uint8_t one = 0x41;
    if (room < 10)
        return 0;
    inputs[n].name = "empty";
    inputs[n++].data = bytes_new(0);
    inputs[n].name = "one byte";
    inputs[n].data = bytes_new(0);
    bytes_append(&inputs[n++].data, &one, 1);
    inputs[n].name = "random bytes, 5000";
    inputs[n++].data = random_bytes(5000, 1);
    inputs[n].name = "a block of zeros and one byte";
    inputs[n].data = bytes_new(0);
    bytes_append_byte(&inputs[n].data, 0, 512);
    bytes_append(&inputs[n++].data, &one, 1);
    inputs[n].name = "zeros, 200 blocks";
    inputs[n].data = bytes_new(0);
    bytes_append_byte(&inputs[n++].data, 0, 512 * 200);
    inputs[n].name = "one run, 70000";
    inputs[n].data = bytes_new(0);
    bytes_append_byte(&inputs[n++].data, 0x55, 70000);
    inputs[n].name = "mixed";
    inputs[n++].data = mixed_bytes(2);
    inputs[n].name = "mixed, again";
    inputs[n++].data = mixed_bytes(3);
    inputs[n].name = "the worst pattern, 9000";
    inputs[n].data = bytes_new(0);
    /* 9000 is a multiple of 3, so the loop stops at exactly that size after 3000 patterns. */
    while (inputs[n].data.size < 9000) {
        const uint8_t xyy[3] = {0x78, 0x79, 0x79};
        bytes_append(&inputs[n].data, xyy, 3);
    }
    ++n;
    inputs[n].name = "blocks ending in a literal and a run";
    inputs[n++].data = literal_and_run_at_block_ends();
    return n;
}

void api_inputs_free(api_input *inputs, size_t count)
{
    size_t i;
    for (i = 0; i < count; ++i)
        bytes_free(&inputs[i].data);
}

/* Encodes into a buffer of the library's bound and then lowers size to what was written; capacity
   stays at the bound. */
bytes encoded(const bytes *input)
{
    const size_t bound = kobic_encode_bound(input->size);
    bytes stream = bytes_new(bound);
    size_t written = 0;
    CHECK(kobic_encode(stream.data, bound, input->data, input->size, &written) == KOBIC_OK);
    CHECK(written <= bound);
    stream.size = written;
    return stream;
}

/* Allocates exactly what kobic_decoded_size reports and then checks that decoding wrote that many
   bytes, so the two calls are tested against each other. */
bytes decoded(const bytes *stream)
{
    uint64_t size = 0;
    bytes out;
    size_t written = 0;
    CHECK(kobic_decoded_size(stream->data, stream->size, &size) == KOBIC_OK);
    out = bytes_new((size_t)size);
    CHECK(kobic_decode(out.data, out.size, stream->data, stream->size, &written) == KOBIC_OK);
    CHECK(written == out.size);
    return out;
}
