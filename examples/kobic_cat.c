/* kobic_cat FILE: writes the bytes that the KOBIC stream FILE decodes to on
 * standard output, in fixed memory, as `unkobic FILE` does, and warns as it
 * does when the stream names another format version. A program outside the
 * kobic tree, built against an installed libkobic (see CMakeLists.txt). */
#include <kobic.h>

#include <stdio.h>

int main(int argc, char **argv)
{
    static unsigned char input[1 << 16], output[1 << 16];
    static const double format_version = 0.1; /* a double, which the constant need not be (x87) */
    kobic_decoder decoder;
    kobic_in in = {input, 0, 0};
    kobic_out out = {output, sizeof output, 0};
    kobic_result result;
    int last = 0, header_read = 0;
    FILE *file;

    if (argc != 2) {
        fprintf(stderr, "usage: kobic_cat FILE\n");
        return 2;
    }
    file = fopen(argv[1], "rb");
    if (file == NULL) {
        perror(argv[1]);
        return 1;
    }
    kobic_decoder_init(&decoder);
    do {
        if (in.pos == in.size && !last) {
            in.size = fread(input, 1, sizeof input, file);
            in.pos = 0;
            if (ferror(file)) {
                perror(argv[1]);
                return 1;
            }
            last = feof(file);
            if (!header_read) {
                double version;
                /* The first read holds the header, unless the file is shorter. */
                if (kobic_stream_version(input, in.size, &version) == KOBIC_OK && version != format_version)
                    fprintf(stderr, "Warning: encoded with version %3.1f, decoding with version 0.1\n", version);
                header_read = 1;
            }
        }
        out.pos = 0;
        result = kobic_decode_stream(&decoder, &in, &out, last);
        if (fwrite(output, 1, out.pos, stdout) != out.pos) {
            perror("standard output");
            return 1;
        }
    } while (result == KOBIC_OUTPUT_FULL || (result == KOBIC_OK && !last));
    fclose(file);
    if (result != KOBIC_OK) {
        fprintf(stderr, "%s: %s\n", argv[1], kobic_result_text(result));
        return 1;
    }
    return fflush(stdout) == 0 ? 0 : 1;
}
