/* Exactly the room a result needs is enough, and one byte less gives
 * KOBIC_OUTPUT_FULL with the bytes that fit; nothing is ever written past the
 * room, which guard bytes after it show. Encoding into the bound too. */
#include "api_check.h"
#include "api_tests.h"

#include <string.h>

#define GUARD 64
#define GUARD_BYTE 0xA5

static int guard_intact(const uint8_t *after)
{
    size_t i;
    for (i = 0; i < GUARD; ++i) {
        if (after[i] != GUARD_BYTE)
            return 0;
    }
    return 1;
}

/* Calls kobic_encode or kobic_decode with `room` bytes of room in a buffer of
 * room + GUARD, and checks the result and the bytes against `whole`. */
static void check_room(int encoding, const bytes *src, const bytes *whole, size_t room)
{
    bytes out = bytes_new(room + GUARD);
    size_t written = 0;
    kobic_result got;
    memset(out.data, GUARD_BYTE, out.size);
    got = encoding ? kobic_encode(out.data, room, src->data, src->size, &written)
                   : kobic_decode(out.data, room, src->data, src->size, &written);
    CHECK(got == (room >= whole->size ? KOBIC_OK : KOBIC_OUTPUT_FULL));
    CHECK(written == (room < whole->size ? room : whole->size));
    CHECK(written == 0 || memcmp(out.data, whole->data, written) == 0);
    CHECK(guard_intact(out.data + room));
    bytes_free(&out);
}

void test_exact_room(void)
{
    api_input inputs[16];
    const size_t count = api_inputs(inputs, 16);
    size_t i;
    for (i = 0; i < count; ++i) {
        const bytes *input = &inputs[i].data;
        bytes stream;
        size_t short_by;
        api_case = inputs[i].name;
        stream = encoded(input);
        CHECK(stream.size <= kobic_encode_bound(input->size));
        check_room(1, input, &stream, kobic_encode_bound(input->size));
        for (short_by = 0; short_by <= 2 && short_by <= stream.size; ++short_by) {
            check_room(1, input, &stream, stream.size - short_by);
            check_room(0, &stream, input, input->size >= short_by ? input->size - short_by : 0);
        }
        /* A little room, then none. */
        check_room(1, input, &stream, stream.size / 2);
        check_room(0, &stream, input, input->size / 2);
        check_room(1, input, &stream, 0);
        check_room(0, &stream, input, 0);
        bytes_free(&stream);
    }
    api_inputs_free(inputs, count);
}
