/* The format's known answers: the worked bytes of docs/format.md (read from
 * the document, as the programs' tests read them), the header, and versions. */
#include "api_check.h"
#include "api_tests.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Holds the library to fixed bytes instead of to its own output. Texts of hex words are turned
   into bytes; the document's rows then go through both the encoder and the decoder, while the
   table of further streams is only decoded. Version texts go through kobic_stream_version, and the
   release macros are compared with what the linked library reports. Each part sets api_case before
   its checks, so a failure names its row. The header is "KOBIC0.1" with bit 7 set on every byte:
   'K' is 4B, stored as CB. */
static const uint8_t header[8] = {0xCB, 0xCF, 0xC2, 0xC9, 0xC3, 0xB0, 0xAE, 0xB1};

/* "41 42", "41*255" (255 bytes 41), "00..7E" (00, 01, ... 7E), as in the document. */
static bytes parse_notation(const char *text, size_t length)
{
    bytes out = bytes_new(0);
    size_t at = 0;
    while (at < length) {
        char word[32];
        size_t n = 0;
        unsigned long first, last, count;
        while (at < length && text[at] == ' ')
            ++at;
        /* A word holds at most 31 characters, which leaves room for the NUL; a longer one would be
           split and read as two words. */
        while (at < length && text[at] != ' ' && n + 1 < sizeof word)
            word[n++] = text[at++];
        word[n] = '\0';
        /* Only trailing blanks were left. */
        if (n == 0)
            break;
        /* The forms are told apart by how many numbers sscanf converts. "41*255" gives two here,
           the byte in hex and the count in decimal; "00..7E" stops at the first dot with one and
           falls to the next test; a plain "41" gives one in both and ends in the last branch. */
        if (sscanf(word, "%lx*%lu", &first, &count) == 2) {
            bytes_append_byte(&out, (uint8_t)first, count);
        } else if (sscanf(word, "%lx..%lx", &first, &last) == 2 && strstr(word, "..") != NULL) {
            /* Both ends are included, so 00..7E appends 127 bytes. */
            for (; first <= last; ++first) {
                const uint8_t b = (uint8_t)first;
                bytes_append(&out, &b, 1);
            }
        } else {
            const uint8_t b = (uint8_t)strtoul(word, NULL, 16);
            bytes_append(&out, &b, 1);
        }
    }
    return out;
}

/* The text between the next two backquotes after *at, moved past them. */
static int next_code(const char **at, const char **code, size_t *length)
{
    const char *open = strchr(*at, '`');
    const char *close = open != NULL ? strchr(open + 1, '`') : NULL;
    /* With a quote missing nothing is stored, so the caller's place in the line is unchanged. On
       success `code` points into the line itself and has no NUL at its end, so it must be used
       with its length. */
    if (close == NULL)
        return 0;
    *code = open + 1;
    *length = (size_t)(close - open - 1);
    *at = close + 1;
    return 1;
}

/* The row gives packets without a header, so the header is put in front first. The encoder must
   then give exactly this stream, not just one that decodes to the input. */
static void check_worked_row(const char *why, const bytes *input, const bytes *packets)
{
    bytes stream = bytes_new(0);
    bytes made;
    bytes back;
    uint64_t size = 0;
    bytes_append(&stream, header, sizeof header);
    bytes_append(&stream, packets->data, packets->size);
    api_case = why;
    made = encoded(input);
    CHECK(bytes_equal(&made, stream.data, stream.size));
    back = decoded(&stream);
    CHECK(bytes_equal(&back, input->data, input->size));
    CHECK(kobic_decoded_size(stream.data, stream.size, &size) == KOBIC_OK && size == input->size);
    bytes_free(&made);
    bytes_free(&back);
    bytes_free(&stream);
}

static void worked_bytes_of_the_format_document(void)
{
    /* KOBIC_SOURCE_DIR has to be a string literal, as it is joined to the path at compile time. */
    FILE *doc = fopen(KOBIC_SOURCE_DIR "/docs/format.md", "r");
    char line[4096];
    int in_section = 0;
    unsigned rows = 0;
    api_case = "docs/format.md";
    CHECK(doc != NULL);
    if (doc == NULL)
        return;
    while (fgets(line, sizeof line, doc) != NULL) {
        const char *at = line;
        const char *code;
        size_t length;
        bytes input, packets;
        /* Static because api_case still points here after the block is left. */
        static char why[256];
        const char *last_bar;
        if (strncmp(line, "## ", 3) == 0)
            in_section = strncmp(line, "## Worked bytes\n", 16) == 0;
        /* Rows count only in the section and only when their first cell opens with a backquote,
           which passes over the table's heading and its rule. */
        if (!in_section || strncmp(line, "| `", 3) != 0)
            continue;
        if (!next_code(&at, &code, &length))
            continue;
        input = parse_notation(code, length);
        /* A row with a single code has no packets to compare; its input is already allocated and
           must be freed before moving on. */
        if (!next_code(&at, &code, &length)) {
            bytes_free(&input);
            continue;
        }
        packets = parse_notation(code, length);
        /* `at` now stands after the second code, so the text from there to the row's last bar, the
           remark, becomes the case's name. */
        last_bar = strrchr(line, '|');
        snprintf(why, sizeof why, "docs/format.md: %.*s", (int)(last_bar - at), at);
        check_worked_row(why, &input, &packets);
        bytes_free(&input);
        bytes_free(&packets);
        ++rows;
    }
    fclose(doc);
    /* The name of the last row would mislead in the check that follows. */
    api_case = "docs/format.md";
    /* Without a least number of rows, a renamed section or a changed table layout would let the
       test pass with nothing compared. */
    CHECK(rows >= 10);
}

/* Streams, header and packets, and the bytes they decode to. */
static const struct {
    const char *why;
    const char *stream;  /* in the document's notation */
    const char *decoded;
} stream_cases[] = {
    {"an empty stream", "CB CF C2 C9 C3 B0 AE B1", ""},
    {"a header of plain ASCII", "4B 4F 42 49 43 30 2E 31 82 41", "41 41"},
    {"bit 7 on some header bytes only", "CB 4F C2 49 C3 30 AE 31 01 7A", "7A"},
    {"empty packets between others", "CB CF C2 C9 C3 B0 AE B1 00 80 41 01 42 00 80 00 81 43", "42 43"},
    {"runs of 127 of zeros not in a block's place", "CB CF C2 C9 C3 B0 AE B1 01 41 FF 00 FF 00 FF 00 FF 00 84 00 01 42",
     "41 00*512 42"},
    {"a header cut to its magic", "CB CF C2 C9 C3", ""},
    {"a header of seven bytes", "CB CF C2 C9 C3 B0 AE", ""},
};

/* In the streams a control byte below 80 starts a literal of that many bytes, and one from 80 up
   repeats the next byte by its low seven bits: 82 41 is 41 41. A length of zero is allowed and
   gives nothing. Four times FF 00 and one 84 00 make 4 * 127 + 4 = 512 zeros. */
static void streams_decode_to_their_bytes(void)
{
    size_t i;
    for (i = 0; i < sizeof stream_cases / sizeof stream_cases[0]; ++i) {
        bytes stream = parse_notation(stream_cases[i].stream, strlen(stream_cases[i].stream));
        bytes expected = parse_notation(stream_cases[i].decoded, strlen(stream_cases[i].decoded));
        bytes got;
        api_case = stream_cases[i].why;
        got = decoded(&stream);
        CHECK(bytes_equal(&got, expected.data, expected.size));
        bytes_free(&got);
        bytes_free(&stream);
        bytes_free(&expected);
    }
}

/* The version is the text in the up to three bytes after the magic, with bit 7 cleared, read as a
   number: B1 AE B0 is "1.0", and 32 65 32 is "2e2", so 200. Text that is no number gives 0 and
   still KOBIC_OK. */
static const struct {
    const char *why;
    const char *header;
    double version;
} version_cases[] = {
    {"as kobic writes it", "CB CF C2 C9 C3 B0 AE B1", 0.1},
    {"plain ASCII", "4B 4F 42 49 43 30 2E 31", 0.1},
    {"version 1.0", "CB CF C2 C9 C3 B1 AE B0", 1.0},
    {"version 12 after a blank", "4B 4F 42 49 43 20 31 32", 12.0},
    {"not a number", "4B 4F 42 49 43 61 62 63", 0.0},
    {"a NUL ends the text", "4B 4F 42 49 43 33 80 39", 3.0},
    {"the magic alone", "4B 4F 42 49 43", 0.0},
    {"a version cut short", "4B 4F 42 49 43 32", 2.0},
    {"an exponent", "4B 4F 42 49 43 32 65 32", 200.0},
    {"packets after the header are not read", "CB CF C2 C9 C3 B0 AE B1 01", 0.1},
};

static void versions_as_the_decoder_reads_them(void)
{
    size_t i;
    for (i = 0; i < sizeof version_cases / sizeof version_cases[0]; ++i) {
        bytes h = parse_notation(version_cases[i].header, strlen(version_cases[i].header));
        /* No case expects -1, so a call that leaves the version unset fails. */
        double version = -1;
        api_case = version_cases[i].why;
        CHECK(kobic_stream_version(h.data, h.size, &version) == KOBIC_OK);
        CHECK(version == version_cases[i].version);
        bytes_free(&h);
    }
}

static void the_release(void)
{
    char expected[32];
    api_case = "kobic_version";
    snprintf(expected, sizeof expected, "%d.%d.%d", KOBIC_VERSION_MAJOR, KOBIC_VERSION_MINOR, KOBIC_VERSION_PATCH);
    CHECK(strcmp(kobic_version(), expected) == 0);
    api_case = "kobic_version_number";
    CHECK(kobic_version_number() == KOBIC_VERSION_NUMBER);
    /* Takes the number apart again, two decimal digits each for minor and patch: 10203 would be
       1.2.3. This ties the number to the text, not just each to its macro. */
    snprintf(expected, sizeof expected, "%u.%u.%u", kobic_version_number() / 10000, kobic_version_number() / 100 % 100,
             kobic_version_number() % 100);
    CHECK(strcmp(kobic_version(), expected) == 0);
}

void test_known_answers(void)
{
    worked_bytes_of_the_format_document();
    streams_decode_to_their_bytes();
    versions_as_the_decoder_reads_them();
    the_release();
}
