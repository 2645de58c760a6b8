/* kobic.h compiles as C99 with -pedantic -Werror (this file's flags), and its
 * types have the sizes it promises on this machine. */
#include <kobic.h>

#include <stdio.h>

typedef char encoder_words[sizeof(kobic_encoder) == 176 * 8 ? 1 : -1];
typedef char decoder_words[sizeof(kobic_decoder) == 24 * 8 ? 1 : -1];
typedef char results_in_order[KOBIC_OK == 0 && KOBIC_BAD_CALL == 4 ? 1 : -1];

int main(void)
{
    kobic_in in = {NULL, 0, 0};
    kobic_out out = {NULL, 0, 0};
    kobic_decoder decoder;
    kobic_decoder_init(&decoder);
    if (kobic_decode_stream(&decoder, &in, &out, 1) != KOBIC_NOT_KOBIC) {
        fprintf(stderr, "an empty stream is not a KOBIC stream\n");
        return 1;
    }
    return 0;
}
