/* The streaming calls, with input and output in pieces of 1, 2, 511, 512, 513
 * and 4096 bytes and of random sizes, give the bytes of the one-shot calls. */
#include "api_check.h"
#include "api_tests.h"

#include <stdio.h>
#include <string.h>

/* A piece size of 0 stands for random sizes from 1 to 5000; 683 is the room
 * for a block's largest packets. */
static const size_t piece_sizes[] = {1, 2, 511, 512, 513, 683, 4096, 0};
#define PIECE_SIZES (sizeof piece_sizes / sizeof piece_sizes[0])

static size_t next_piece(size_t size, api_random *r)
{
    return size != 0 ? size : 1 + api_random_next(r) % 5000;
}

/* Runs `src` through the encoder or the decoder in pieces, each output piece
 * taken out before the next call; returns the result of the last call. */
static kobic_result run_in_pieces(int encoding, const bytes *src, size_t in_piece, size_t out_piece, bytes *result)
{
    kobic_encoder encoder;
    kobic_decoder decoder;
    api_random r;
    uint8_t buffer[5000 + 64];
    size_t at = 0;
    unsigned stalls = 0;
    int last = 0;
    r.state = in_piece * 31 + out_piece;
    kobic_encoder_init(&encoder);
    kobic_decoder_init(&decoder);
    for (;;) {
        const size_t take = next_piece(in_piece, &r);
        const size_t room = next_piece(out_piece, &r);
        kobic_in in;
        kobic_out out;
        kobic_result got;
        last = last || src->size - at <= take;
        in.src = src->data + at;
        in.size = last ? src->size - at : take;
        in.pos = 0;
        out.dst = buffer;
        out.size = room;
        out.pos = 0;
        memset(buffer + room, 0xA5, 64);
        got = encoding ? kobic_encode_stream(&encoder, &in, &out, last) : kobic_decode_stream(&decoder, &in, &out, last);
        CHECK(in.pos <= in.size && out.pos <= out.size);
        {
            /* Nothing is written past the room. */
            size_t k;
            for (k = 0; k < 64; ++k)
                CHECK(buffer[room + k] == 0xA5);
        }
        bytes_append(result, buffer, out.pos);
        at += in.pos;
        stalls = in.pos == 0 && out.pos == 0 ? stalls + 1 : 0;
        CHECK(stalls <= 2); /* a call that takes and gives nothing, again and again */
        if (stalls > 2)
            return got;
        if (got == KOBIC_OUTPUT_FULL) {
            CHECK(out.pos == out.size);
            continue;
        }
        if (got != KOBIC_OK || last) {
            CHECK(got != KOBIC_OK || in.pos == in.size);
            return got;
        }
        CHECK(in.pos == in.size);
    }
}

void test_streaming_splits(void)
{
    api_input inputs[16];
    const size_t count = api_inputs(inputs, 16);
    size_t i, a, b;
    for (i = 0; i < count; ++i) {
        const bytes *input = &inputs[i].data;
        bytes stream = encoded(input);
        for (a = 0; a < PIECE_SIZES; ++a) {
            for (b = 0; b < PIECE_SIZES; ++b) {
                static char name[200];
                bytes got = bytes_new(0);
                snprintf(name, sizeof name, "%s, in pieces of %lu, out in pieces of %lu (0: random)", inputs[i].name,
                         (unsigned long)piece_sizes[a], (unsigned long)piece_sizes[b]);
                api_case = name;
                CHECK(run_in_pieces(1, input, piece_sizes[a], piece_sizes[b], &got) == KOBIC_OK);
                CHECK(bytes_equal(&got, stream.data, stream.size));
                bytes_free(&got);
                got = bytes_new(0);
                CHECK(run_in_pieces(0, &stream, piece_sizes[a], piece_sizes[b], &got) == KOBIC_OK);
                CHECK(bytes_equal(&got, input->data, input->size));
                bytes_free(&got);
            }
        }
        bytes_free(&stream);
    }
    api_inputs_free(inputs, count);
}

kobic_result api_decode_in_pieces(const bytes *stream, size_t in_piece, size_t out_piece, bytes *result)
{
    return run_in_pieces(0, stream, in_piece, out_piece, result);
}
