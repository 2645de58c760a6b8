/* Every result code, from every call that can give it: a table of calls. */
#include "api_check.h"
#include "api_tests.h"

#include <stdint.h>
#include <string.h>

/* Runs tables of calls against the result and count each must give, then the rules that a table of
   single calls can't show. One-shot rows are called twice, with and without a place for the count.
   Streaming rows run a state through three calls: the one under test, a second that shows whether
   the state has ended, and a third after it is set up anew. Encoder and decoder share the
   streaming code through a void pointer and a flag, which must agree. Output goes to one shared
   buffer whose contents are not compared here, only results and counts. */
static const uint8_t stream_ab[] = {0xCB, 0xCF, 0xC2, 0xC9, 0xC3, 0xB0, 0xAE, 0xB1, 0x82, 0x41, 0x01, 0x42};
/* Decodes to 42; the run's control byte 85 then lacks the byte to repeat, so the stream is cut
   with one byte written. */
static const uint8_t cut_run[] = {0xCB, 0xCF, 0xC2, 0xC9, 0xC3, 0xB0, 0xAE, 0xB1, 0x01, 0x42, 0x85};
/* The literal announces four bytes and holds two, which are still given out. */
static const uint8_t cut_literal[] = {0xCB, 0xCF, 0xC2, 0xC9, 0xC3, 0xB0, 0xAE, 0xB1, 0x04, 0x61, 0x62};
/* Wrong from its first byte, so the streaming table can pass that byte alone and expect a refusal. */
static const uint8_t lower_case[] = {'k', 'o', 'b', 'i', 'c', '0', '.', '1', 0x01, 0x42};
/* A right beginning, one byte short of the magic: not refused while more may come, refused once
   the input ends. */
static const uint8_t four_bytes[] = {'K', 'O', 'B', 'I'};
/* Encodes to stream_ab: 8 header bytes, 82 41 for the two equal bytes and 01 42 for the last, 12
   in all. */
static const uint8_t input_ab[] = {0x41, 0x41, 0x42};

static uint8_t room64[64];
/* A double, not the constant 0.1, which C may hold with more precision (x87). */
static const double format_version = 0.1;

enum call { ENCODE, DECODE, DECODED_SIZE, STREAM_VERSION };

/* Some rows fix which result wins when two could apply. The cut literal with room for one byte is
   KOBIC_OUTPUT_FULL, not KOBIC_CUT. A null pointer is a bad call only with a size other than 0;
   with a size of 0 it is an empty buffer, so encoding nothing into no room is KOBIC_OUTPUT_FULL,
   as the header alone needs 8 bytes. */
static const struct {
    const char *why;
    enum call call;
    /* Not used by the rows for decoded size and stream version. */
    const void *dst;
    size_t capacity;
    const void *src;
    size_t size;
    kobic_result result;
    size_t written; /* or the decoded size */
} one_shot[] = {
    {"encode", ENCODE, room64, sizeof room64, input_ab, sizeof input_ab, KOBIC_OK, 12},
    {"encode, no room", ENCODE, room64, 0, input_ab, sizeof input_ab, KOBIC_OUTPUT_FULL, 0},
    {"encode, room for the header", ENCODE, room64, 8, input_ab, sizeof input_ab, KOBIC_OUTPUT_FULL, 8},
    {"encode, null input with a size", ENCODE, room64, sizeof room64, NULL, 1, KOBIC_BAD_CALL, 0},
    {"encode, null output with a size", ENCODE, NULL, 1, input_ab, sizeof input_ab, KOBIC_BAD_CALL, 0},
    {"encode, null input without a size", ENCODE, room64, sizeof room64, NULL, 0, KOBIC_OK, 8},
    {"encode, null output without a size", ENCODE, NULL, 0, NULL, 0, KOBIC_OUTPUT_FULL, 0},
    {"decode", DECODE, room64, sizeof room64, stream_ab, sizeof stream_ab, KOBIC_OK, 3},
    {"decode, one byte short", DECODE, room64, 2, stream_ab, sizeof stream_ab, KOBIC_OUTPUT_FULL, 2},
    {"decode, cut after a run's control byte", DECODE, room64, sizeof room64, cut_run, sizeof cut_run, KOBIC_CUT, 1},
    {"decode, cut inside a literal", DECODE, room64, sizeof room64, cut_literal, sizeof cut_literal, KOBIC_CUT, 2},
    {"decode, cut and no room for it", DECODE, room64, 1, cut_literal, sizeof cut_literal, KOBIC_OUTPUT_FULL, 1},
    {"decode, lower-case magic", DECODE, room64, sizeof room64, lower_case, sizeof lower_case, KOBIC_NOT_KOBIC, 0},
    {"decode, four bytes", DECODE, room64, sizeof room64, four_bytes, sizeof four_bytes, KOBIC_NOT_KOBIC, 0},
    {"decode, nothing", DECODE, room64, sizeof room64, NULL, 0, KOBIC_NOT_KOBIC, 0},
    {"decode, null input with a size", DECODE, room64, sizeof room64, NULL, 3, KOBIC_BAD_CALL, 0},
    {"decode, null output with a size", DECODE, NULL, 3, stream_ab, sizeof stream_ab, KOBIC_BAD_CALL, 0},
    {"decoded size", DECODED_SIZE, NULL, 0, stream_ab, sizeof stream_ab, KOBIC_OK, 3},
    {"decoded size, cut run", DECODED_SIZE, NULL, 0, cut_run, sizeof cut_run, KOBIC_CUT, 1},
    {"decoded size, cut literal", DECODED_SIZE, NULL, 0, cut_literal, sizeof cut_literal, KOBIC_CUT, 2},
    {"decoded size, lower-case magic", DECODED_SIZE, NULL, 0, lower_case, sizeof lower_case, KOBIC_NOT_KOBIC, 0},
    {"decoded size, null input with a size", DECODED_SIZE, NULL, 0, NULL, 9, KOBIC_BAD_CALL, 0},
    {"stream version", STREAM_VERSION, NULL, 0, stream_ab, sizeof stream_ab, KOBIC_OK, 0},
    {"stream version, four bytes", STREAM_VERSION, NULL, 0, four_bytes, sizeof four_bytes, KOBIC_NOT_KOBIC, 0},
    {"stream version, null input with a size", STREAM_VERSION, NULL, 0, NULL, 8, KOBIC_BAD_CALL, 0},
};

static void one_shot_calls(void)
{
    size_t i;
    for (i = 0; i < sizeof one_shot / sizeof one_shot[0]; ++i) {
        /* No row expects 99, so a call that fails without setting its count to the expected value
           is noticed. The same goes for the version of -1 below. */
        size_t written = 99;
        uint64_t size = 99;
        double version = -1;
        kobic_result got = KOBIC_OK;
        api_case = one_shot[i].why;
        switch (one_shot[i].call) {
        case ENCODE:
            /* The table holds dst as a pointer to const, which the cast takes off again; writing
               is allowed because room64 itself is not const. */
            got = kobic_encode((void *)(uintptr_t)one_shot[i].dst, one_shot[i].capacity, one_shot[i].src,
                               one_shot[i].size, &written);
            CHECK(written == one_shot[i].written);
            /* The count is optional: without it the result must be the same. */
            CHECK(kobic_encode((void *)(uintptr_t)one_shot[i].dst, one_shot[i].capacity, one_shot[i].src,
                               one_shot[i].size, NULL) == got);
            break;
        case DECODE:
            got = kobic_decode((void *)(uintptr_t)one_shot[i].dst, one_shot[i].capacity, one_shot[i].src,
                               one_shot[i].size, &written);
            CHECK(written == one_shot[i].written);
            CHECK(kobic_decode((void *)(uintptr_t)one_shot[i].dst, one_shot[i].capacity, one_shot[i].src,
                               one_shot[i].size, NULL) == got);
            break;
        case DECODED_SIZE:
            got = kobic_decoded_size(one_shot[i].src, one_shot[i].size, &size);
            /* The size is given for a cut stream too, counting the bytes it holds: 1 for cut_run. */
            CHECK(size == one_shot[i].written);
            CHECK(kobic_decoded_size(one_shot[i].src, one_shot[i].size, NULL) == got);
            break;
        case STREAM_VERSION:
            got = kobic_stream_version(one_shot[i].src, one_shot[i].size, &version);
            /* A refused stream must set the version to 0, not leave the -1. */
            CHECK(version == (got == KOBIC_OK ? format_version : 0.0));
            CHECK(kobic_stream_version(one_shot[i].src, one_shot[i].size, NULL) == got);
            break;
        }
        CHECK(got == one_shot[i].result);
    }
}

/* The streaming calls' results, and the rule that an ended state answers
 * KOBIC_BAD_CALL until it is set up again. */
typedef kobic_result (*stream_call)(void *state, kobic_in *in, kobic_out *out, int last);

/* Calling kobic_encode_stream through a stream_call pointer directly would be undefined, as its
   first parameter has another type; this wrapper and the next convert the state instead. */
static kobic_result encode_call(void *state, kobic_in *in, kobic_out *out, int last)
{
    return kobic_encode_stream(state, in, out, last);
}

static kobic_result decode_call(void *state, kobic_in *in, kobic_out *out, int last)
{
    return kobic_decode_stream(state, in, out, last);
}

/* The compiler can't check the state's type behind void *, so `encoding` must be the flag the
   state was chosen by. */
static void set_up(int encoding, void *state)
{
    if (encoding)
        kobic_encoder_init(state);
    else
        kobic_decoder_init(state);
}

/* A state ends with KOBIC_OK on the last input and with KOBIC_NOT_KOBIC, KOBIC_CUT or
   KOBIC_BAD_CALL. It goes on after KOBIC_OK without `last`, and after KOBIC_OUTPUT_FULL even with
   it, since output is still owed. */
static const struct {
    const char *why;
    int encoding;
    const void *src;
    size_t size;
    /* With 9 bytes the encoder's header fits and its 4 bytes of packets do not. The decoder's
       header alone needs no room, so 0 is enough there. */
    size_t room;
    int last;
    kobic_result result;
    int ended; /* the next call is KOBIC_BAD_CALL */
} streaming[] = {
    {"encoder: input, not the last", 1, input_ab, sizeof input_ab, 64, 0, KOBIC_OK, 0},
    {"encoder: the last input", 1, input_ab, sizeof input_ab, 64, 1, KOBIC_OK, 1},
    {"encoder: no room for the header", 1, input_ab, sizeof input_ab, 0, 0, KOBIC_OUTPUT_FULL, 0},
    {"encoder: no room for the packets", 1, input_ab, sizeof input_ab, 9, 1, KOBIC_OUTPUT_FULL, 0},
    {"encoder: null input with a size", 1, NULL, 5, 64, 0, KOBIC_BAD_CALL, 1},
    {"decoder: packets, not the last", 0, stream_ab, sizeof stream_ab, 64, 0, KOBIC_OK, 0},
    {"decoder: the whole stream", 0, stream_ab, sizeof stream_ab, 64, 1, KOBIC_OK, 1},
    {"decoder: the header alone, not the last", 0, stream_ab, 8, 0, 0, KOBIC_OK, 0},
    {"decoder: four bytes, not the last", 0, four_bytes, sizeof four_bytes, 64, 0, KOBIC_OK, 0},
    {"decoder: four bytes, the last", 0, four_bytes, sizeof four_bytes, 64, 1, KOBIC_NOT_KOBIC, 1},
    {"decoder: a wrong first byte, not the last", 0, lower_case, 1, 64, 0, KOBIC_NOT_KOBIC, 1},
    {"decoder: a cut stream", 0, cut_literal, sizeof cut_literal, 64, 1, KOBIC_CUT, 1},
    {"decoder: a cut stream, not the last", 0, cut_literal, sizeof cut_literal, 64, 0, KOBIC_OK, 0},
    {"decoder: one byte short", 0, stream_ab, sizeof stream_ab, 2, 1, KOBIC_OUTPUT_FULL, 0},
    {"decoder: null input with a size", 0, NULL, 5, 64, 1, KOBIC_BAD_CALL, 1},
};

static void streaming_calls(void)
{
    size_t i;
    for (i = 0; i < sizeof streaming / sizeof streaming[0]; ++i) {
        kobic_encoder encoder;
        kobic_decoder decoder;
        /* Only the state chosen here is set up; the other stays uninitialised and must not be
           touched. */
        void *state = streaming[i].encoding ? (void *)&encoder : (void *)&decoder;
        stream_call call = streaming[i].encoding ? encode_call : decode_call;
        kobic_in in;
        kobic_out o;
        kobic_result got;
        api_case = streaming[i].why;
        set_up(streaming[i].encoding, state);
        in.src = streaming[i].src;
        in.size = streaming[i].size;
        in.pos = 0;
        o.dst = room64;
        o.size = streaming[i].room;
        o.pos = 0;
        got = call(state, &in, &o, streaming[i].last);
        CHECK(got == streaming[i].result);
        /* Called again with nothing more: an ended state refuses it. */
        in.src = NULL;
        /* A null input with size and position 0 is a valid empty one, so a KOBIC_BAD_CALL can only
           come from the state. */
        in.size = in.pos = 0;
        /* The position is kept and only the size grows, so a state stopped for lack of room can go
           on behind what it has written. */
        o.size = sizeof room64;
        got = call(state, &in, &o, 1);
        /* For a state that has not ended only KOBIC_BAD_CALL is ruled out, because the right
           result differs by row: after four bytes of magic it is KOBIC_NOT_KOBIC, after a cut
           literal KOBIC_CUT. */
        CHECK(streaming[i].ended ? got == KOBIC_BAD_CALL : got != KOBIC_BAD_CALL);
        /* Set up again, the state works. */
        set_up(streaming[i].encoding, state);
        in.src = NULL;
        in.size = in.pos = 0;
        o.pos = 0;
        got = call(state, &in, &o, 1);
        /* An empty input encodes to a bare header, while an empty stream has no magic. */
        CHECK(got == (streaming[i].encoding ? KOBIC_OK : KOBIC_NOT_KOBIC));
    }
}

/* Misuse that ends a state: null structures, a position past the end, a call
 * without `last` after one with it; and a null state. */
static void misuse(void)
{
    int encoding;
    for (encoding = 0; encoding <= 1; ++encoding) {
        unsigned k;
        /* Each kind of misuse gets a fresh state, since the one before has ended. */
        for (k = 0; k < 5; ++k) {
            kobic_encoder encoder;
            kobic_decoder decoder;
            void *state = encoding ? (void *)&encoder : (void *)&decoder;
            stream_call call = encoding ? encode_call : decode_call;
            kobic_in in;
            kobic_out o;
            in.src = stream_ab;
            in.size = sizeof stream_ab;
            in.pos = 0;
            o.dst = room64;
            /* Too small for both directions, which the last case needs: the encoder's header takes
               8 bytes and stream_ab decodes to 3. */
            o.size = 2;
            o.pos = 0;
            set_up(encoding, state);
            api_case = encoding ? "encoder misuse" : "decoder misuse";
            if (k == 0) {
                CHECK(call(state, NULL, &o, 0) == KOBIC_BAD_CALL);
            } else if (k == 1) {
                CHECK(call(state, &in, NULL, 0) == KOBIC_BAD_CALL);
            } else if (k == 2) {
                in.pos = in.size + 1;
                CHECK(call(state, &in, &o, 0) == KOBIC_BAD_CALL);
                /* Put right again, as is the null output below, so that the closing call is
                   refused for the state's sake and not for the same mistake. */
                in.pos = 0;
            } else if (k == 3) {
                o.dst = NULL;
                CHECK(call(state, &in, &o, 0) == KOBIC_BAD_CALL);
                o.dst = room64;
            } else {
                CHECK(call(state, &in, &o, 1) == KOBIC_OUTPUT_FULL);
                /* Gives the room back, so that the missing `last` is the one thing wrong with the
                   next call. */
                o.pos = 0;
                CHECK(call(state, &in, &o, 0) == KOBIC_BAD_CALL);
            }
            o.pos = 0;
            o.size = sizeof room64;
            /* A call that is sound in itself must still be refused, and must write nothing. */
            CHECK(call(state, &in, &o, 1) == KOBIC_BAD_CALL);
            CHECK(o.pos == 0);
        }
    }
    api_case = "null states";
    {
        /* Both are valid and empty, which leaves the null state as the only reason to refuse. */
        kobic_in in = {NULL, 0, 0};
        kobic_out o = {NULL, 0, 0};
        CHECK(kobic_encode_stream(NULL, &in, &o, 1) == KOBIC_BAD_CALL);
        CHECK(kobic_decode_stream(NULL, &in, &o, 1) == KOBIC_BAD_CALL);
        /* There is no result to look at; that the run goes on is the check. */
        kobic_encoder_init(NULL);
        kobic_decoder_init(NULL);
    }
}

static void result_texts(void)
{
    const kobic_result results[] = {KOBIC_OK, KOBIC_OUTPUT_FULL, KOBIC_NOT_KOBIC, KOBIC_CUT, KOBIC_BAD_CALL};
    size_t i, j;
    api_case = "result texts";
    /* Pins the numbers as well as the names, because programs already compiled against the header
       carry the numbers. */
    CHECK(KOBIC_OK == 0 && KOBIC_OUTPUT_FULL == 1 && KOBIC_NOT_KOBIC == 2 && KOBIC_CUT == 3 && KOBIC_BAD_CALL == 4);
    for (i = 0; i < 5; ++i) {
        CHECK(kobic_result_text(results[i]) != NULL && strlen(kobic_result_text(results[i])) > 0);
        /* Comparing with the earlier ones only covers each pair once. */
        for (j = 0; j < i; ++j)
            CHECK(strcmp(kobic_result_text(results[i]), kobic_result_text(results[j])) != 0);
    }
    /* A value outside the enumeration gets a fixed text too, not a null pointer. */
    CHECK(strcmp(kobic_result_text((kobic_result)99), "unknown result") == 0);
}

/* The bound: the header, 683 for each whole block, n + ceil(n / 3) for the
 * rest; 0 where that passes SIZE_MAX. */
static void encode_bounds(void)
{
    /* The longest input of whole blocks whose bound still fits. With a 32-bit size_t that is
       4294967287 / 683 = 6288385 blocks; one block more would pass SIZE_MAX. */
    const size_t whole = ((size_t)-1 - 8) / 683 * 512;
    api_case = "encode bounds";
    CHECK(kobic_encode_bound(0) == 8);
    CHECK(kobic_encode_bound(1) == 10);
    CHECK(kobic_encode_bound(3) == 12);
    /* One byte below a block: ceil(511 / 3) is 171, giving 682 and the header. The full block next
       to it takes 683, and the byte after that starts a new remainder with 1 + 1. */
    CHECK(kobic_encode_bound(511) == 8 + 511 + 171);
    CHECK(kobic_encode_bound(512) == 8 + 683);
    CHECK(kobic_encode_bound(513) == 8 + 683 + 2);
    /* The remainder of 100 takes 100 + 34. */
    CHECK(kobic_encode_bound(5 * 512 + 100) == 8 + 5 * 683 + 134);
    CHECK(kobic_encode_bound(whole) == 8 + whole / 512 * 683);
    CHECK(kobic_encode_bound(whole + 512) == 0);
    CHECK(kobic_encode_bound((size_t)-1) == 0);
}

void test_results(void)
{
    one_shot_calls();
    streaming_calls();
    misuse();
    result_texts();
    encode_bounds();
}
