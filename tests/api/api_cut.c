/* Cut streams and streams that are not KOBIC streams, one-shot and streaming:
 * a stream cut inside a packet gives the bytes it holds and KOBIC_CUT, one cut
 * between packets is complete; a wrong magic is refused, when streaming as
 * soon as its first wrong byte comes. */
#include "api_check.h"
#include "api_tests.h"

#include <stdio.h>
#include <string.h>

/* Whether a stream cut after `length` bytes ends inside a packet, and how many
 * bytes it decodes to, followed plainly from packet to packet. */
static int cut_inside_packet(const bytes *stream, size_t length, size_t *decoded_size)
{
    size_t p = 8;
    *decoded_size = 0;
    while (p < length) {
        const uint8_t control = stream->data[p];
        const size_t n = control & 0x7F;
        const size_t packet = control & 0x80 ? 2 : 1 + n;
        if (p + packet > length) {
            if (!(control & 0x80))
                *decoded_size += length - p - 1;
            return 1;
        }
        *decoded_size += n;
        p += packet;
    }
    return 0;
}

static void check_cut(const bytes *stream, const bytes *decoded_whole, size_t length)
{
    static const size_t pieces[][2] = {{1, 1}, {1, 4096}, {513, 7}, {0, 0}};
    bytes cut;
    bytes out = bytes_new(decoded_whole->size + 1);
    size_t expected_size = 0, written = 0, k;
    uint64_t size = 0;
    const int inside = length >= 8 && cut_inside_packet(stream, length, &expected_size);
    const kobic_result expected = length < 5 ? KOBIC_NOT_KOBIC : inside ? KOBIC_CUT : KOBIC_OK;
    cut.data = stream->data;
    cut.size = length;
    CHECK(kobic_decode(out.data, out.size, cut.data, cut.size, &written) == expected);
    CHECK(written == expected_size && memcmp(out.data, decoded_whole->data, written) == 0);
    CHECK(kobic_decoded_size(cut.data, cut.size, &size) == expected && size == expected_size);
    for (k = 0; k < sizeof pieces / sizeof pieces[0]; ++k) {
        bytes got;
        /* Small pieces for short streams only (every cut takes them all), random ones for all. */
        if (pieces[k][0] != 0 && (length > 2000 || expected_size > 20000))
            continue;
        got = bytes_new(0);
        CHECK(api_decode_in_pieces(&cut, pieces[k][0], pieces[k][1], &got) == expected);
        CHECK(bytes_equal(&got, decoded_whole->data, expected_size));
        bytes_free(&got);
    }
    bytes_free(&out);
}

static void cut_streams(void)
{
    api_input inputs[16];
    const size_t count = api_inputs(inputs, 16);
    size_t i, length;
    for (i = 0; i < count; ++i) {
        bytes stream = encoded(&inputs[i].data);
        static char name[160];
        /* Every cut in the first 700 bytes and the last 300, every 97th between. */
        for (length = 0; length <= stream.size; ++length) {
            if (length > 700 && length + 300 < stream.size && length % 97 != 0)
                continue;
            snprintf(name, sizeof name, "%s, cut to %lu bytes", inputs[i].name, (unsigned long)length);
            api_case = name;
            check_cut(&stream, &inputs[i].data, length);
        }
        bytes_free(&stream);
    }
    api_inputs_free(inputs, count);
}

/* Packets that no encoder writes, cut: a literal's control byte alone, a run's
 * control byte alone, a literal of 127 cut short. */
static void cut_packets(void)
{
    static const uint8_t packets[] = {0x00, 0x80, 0x41, 0x7F, 0x01, 0x02, 0x03, 0x80, 0xFF};
    bytes stream = bytes_new(0);
    bytes whole = bytes_new(0);
    const uint8_t head[8] = {'K', 'O', 'B', 'I', 'C', '0', '.', '1'};
    size_t length;
    bytes_append(&stream, head, sizeof head);
    bytes_append(&stream, packets, sizeof packets);
    bytes_append(&whole, packets + 4, 5);
    for (length = 0; length <= stream.size; ++length) {
        static char name[80];
        snprintf(name, sizeof name, "unusual packets, cut to %lu bytes", (unsigned long)length);
        api_case = name;
        check_cut(&stream, &whole, length);
    }
    bytes_free(&stream);
    bytes_free(&whole);
}

/* Each magic byte wrong in turn: refused one-shot, and streaming on the call
 * that brings the wrong byte, with nothing written. Bit 7 alone is no wrong. */
static void wrong_magic(void)
{
    const uint8_t good[10] = {0xCB, 0xCF, 0xC2, 0xC9, 0xC3, 0xB0, 0xAE, 0xB1, 0x01, 0x41};
    size_t wrong;
    for (wrong = 0; wrong < 5; ++wrong) {
        unsigned variant;
        for (variant = 0; variant < 3; ++variant) {
            uint8_t stream[10];
            uint8_t out[4] = {0, 0, 0, 0};
            size_t written = 9, at;
            kobic_decoder decoder;
            static char name[80];
            memcpy(stream, good, sizeof stream);
            /* Lower case, another letter, or the letter with bit 7 flipped (which is fine). */
            stream[wrong] = (uint8_t)(variant == 0 ? stream[wrong] | 0x20 : variant == 1 ? 'X' : stream[wrong] ^ 0x80);
            snprintf(name, sizeof name, "magic byte %lu, variant %u", (unsigned long)wrong, variant);
            api_case = name;
            CHECK(kobic_decode(out, sizeof out, stream, sizeof stream, &written) ==
                  (variant == 2 ? KOBIC_OK : KOBIC_NOT_KOBIC));
            CHECK(written == (variant == 2 ? 1u : 0u));
            CHECK(kobic_stream_version(stream, sizeof stream, NULL) == (variant == 2 ? KOBIC_OK : KOBIC_NOT_KOBIC));
            if (variant == 2)
                continue;
            kobic_decoder_init(&decoder);
            for (at = 0; at < sizeof stream; ++at) {
                kobic_in in;
                kobic_out o;
                kobic_result got;
                in.src = stream + at;
                in.size = 1;
                in.pos = 0;
                o.dst = out;
                o.size = sizeof out;
                o.pos = 0;
                got = kobic_decode_stream(&decoder, &in, &o, 0);
                CHECK(o.pos == 0);
                if (at < wrong) {
                    CHECK(got == KOBIC_OK);
                } else {
                    CHECK(got == (at == wrong ? KOBIC_NOT_KOBIC : KOBIC_BAD_CALL));
                }
            }
        }
    }
}

void test_cut_and_not_kobic(void)
{
    cut_streams();
    cut_packets();
    wrong_magic();
}
