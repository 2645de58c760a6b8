/* A state filled with zero bytes, instead of set up by its init call, is a
 * fresh state: it gives the same stream, header first, and the same bytes. */
#include "api_check.h"
#include "api_tests.h"

#include <stdlib.h>
#include <string.h>

/* Zero-filled static states, as a program might keep them. */
static kobic_encoder static_encoder;
static kobic_decoder static_decoder;

static kobic_result encode_from(kobic_encoder *encoder, const bytes *input, bytes *stream)
{
    kobic_in in;
    kobic_out out;
    kobic_result got;
    in.src = input->data;
    in.size = input->size;
    in.pos = 0;
    out.dst = stream->data;
    out.size = stream->capacity;
    out.pos = 0;
    got = kobic_encode_stream(encoder, &in, &out, 1);
    stream->size = out.pos;
    return got;
}

static kobic_result decode_from(kobic_decoder *decoder, const bytes *stream, bytes *result)
{
    kobic_in in;
    kobic_out out;
    kobic_result got;
    in.src = stream->data;
    in.size = stream->size;
    in.pos = 0;
    out.dst = result->data;
    out.size = result->capacity;
    out.pos = 0;
    got = kobic_decode_stream(decoder, &in, &out, 1);
    result->size = out.pos;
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
            CHECK(encode_from(encoder, input, &stream) == KOBIC_OK);
            CHECK(bytes_equal(&stream, expected.data, expected.size));
            CHECK(decode_from(decoder, &expected, &back) == KOBIC_OK);
            CHECK(bytes_equal(&back, input->data, input->size));
            /* Both have ended, as set-up states do. */
            CHECK(encode_from(encoder, input, &stream) == KOBIC_BAD_CALL);
            CHECK(decode_from(decoder, &expected, &back) == KOBIC_BAD_CALL);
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
