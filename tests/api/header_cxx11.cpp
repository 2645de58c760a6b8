// kobic.h compiles as C++11 with -pedantic -Werror (this file's flags), its
// calls link from C++, and its types have the sizes it promises.
#include <kobic.h>

#include <cstdio>
#include <cstring>

static_assert(sizeof(kobic_encoder) == 176 * 8, "the encoder's size is fixed");
static_assert(sizeof(kobic_decoder) == 24 * 8, "the decoder's size is fixed");
static_assert(KOBIC_OK == 0 && KOBIC_OUTPUT_FULL == 1 && KOBIC_NOT_KOBIC == 2 && KOBIC_CUT == 3 && KOBIC_BAD_CALL == 4,
              "the results are in order");

int main()
{
    unsigned char stream[16];
    std::size_t written = 0;
    if (kobic_encode(stream, sizeof stream, "aab", 3, &written) != KOBIC_OK || written != 12 ||
        kobic_version_number() < KOBIC_VERSION_NUMBER) {
        std::fprintf(stderr, "kobic_encode from C++ failed\n");
        return 1;
    }
    return 0;
}
