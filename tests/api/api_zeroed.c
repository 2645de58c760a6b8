/* A state filled with zero bytes, instead of set up by its init call, is a
 * fresh state: it gives the same stream, header first, and the same bytes. */
#include "api_check.h"
#include "api_tests.h"

#include <stdlib.h>
#include <string.h>

/* Zero-filled static states, as a program might keep them. */
static kobic_encoder static_encoder;
static kobic_decoder static_decoder;

/* One streaming call, the last, over all of `src`: by `encoder` if it is given,
 * else by `decoder`. */
static kobic_result stream_whole(kobic_encoder *encoder, kobic_decoder *decoder, const bytes *src, bytes *dst)
{
    kobic_in in;
    kobic_out out;
    kobic_result got;
    in.src = src->data;
    in.size = src->size;
    in.pos = 0;
    out.dst = dst->data;
    out.size = dst->capacity;
    out.pos = 0;
    got = encoder != NULL ? kobic_encode_stream(encoder, &in, &out, 1) : kobic_decode_stream(decoder, &in, &out, 1);
    dst->size = out.pos;
    return got;
}

void test_zeroed_states(void)
{
    api_input inputs[16];
    const size_t count = api_inputs(inputs, 16);
    size_t i;
    for (i = 0; i < count; ++i) {
        const bytes *input = &inputs[i].data;
        bytes expected = encoded(input);
        int from_static;
        api_case = inputs[i].name;
        for (from_static = 0; from_static <= 1; ++from_static) {
            kobic_encoder *encoder = from_static ? &static_encoder : malloc(sizeof(kobic_encoder));
            kobic_decoder *decoder = from_static ? &static_decoder : malloc(sizeof(kobic_decoder));
            bytes stream = bytes_new(kobic_encode_bound(input->size));
            bytes back = bytes_new(input->size + 1);
            CHECK(encoder != NULL && decoder != NULL);
            if (encoder == NULL || decoder == NULL)
                return;
            memset(encoder, 0, sizeof *encoder);
            memset(decoder, 0, sizeof *decoder);
            CHECK(stream_whole(encoder, NULL, input, &stream) == KOBIC_OK);
            CHECK(bytes_equal(&stream, expected.data, expected.size));
            CHECK(stream_whole(NULL, decoder, &expected, &back) == KOBIC_OK);
            CHECK(bytes_equal(&back, input->data, input->size));
            /* Both have ended, as set-up states do. */
            CHECK(stream_whole(encoder, NULL, input, &stream) == KOBIC_BAD_CALL);
            CHECK(stream_whole(NULL, decoder, &expected, &back) == KOBIC_BAD_CALL);
            bytes_free(&stream);
            bytes_free(&back);
            if (!from_static) {
                free(encoder);
                free(decoder);
            }
        }
        bytes_free(&expected);
    }
    api_inputs_free(inputs, count);
}
