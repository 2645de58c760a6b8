/* Linked into the examples of kobic(3) built for Windows: C's standard input
   and output start in text mode there, which turns LF into CR LF and takes
   Ctrl-Z as the end, and a program that passes a stream through them makes
   them binary first, as these two calls do before main. */
#include <fcntl.h>
#include <io.h>

static void binary_standard_streams(void) __attribute__((constructor));

static void binary_standard_streams(void)
{
    _setmode(0, _O_BINARY);
    _setmode(1, _O_BINARY);
}
