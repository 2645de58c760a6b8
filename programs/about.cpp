/*
 * Builds the usage and version texts of both programs and hands them to answer, which prints them.
 * Each usage is made of the program's own lines, the shared tail and a pointer to its manual, so
 * an edit to the tail changes both. The functions are declared [[noreturn]], so each one relies on
 * answer not coming back.
 */
#include "programs/about.h"

#include "codec/stream_format.h"
#include "frame/answer.h"

#include <cstdio>

// What both programs' usages share, after each one's own lines.
#define KOBIC_HELP_TAIL                                                                \
    "  -d      alone: decode standard input to standard output (tar's filter\n"       \
    "          convention, so that tar -I kobic works both ways)\n"                   \
    "  --help, --version\n"                                                           \
    "          alone: print this text, or the release\n"                              \
    "\n"                                                                              \
    "A single name is always the input, a third is ignored, and - is a file name\n"   \
    "like any other. A file named -d, --help or --version is read as ./-d and so\n"   \
    "on, or with an output name after it.\n"

namespace kobic {

void show_kobic_help()
{
    // The tail stands between string literals with no comma, so that the compiler joins them all
    // into one argument; a comma there would start a second one.
    answer("Usage: kobic [INPUT [OUTPUT]]\n"
           "       kobic -d\n"
           "Writes the KOBIC stream of INPUT, a byte-oriented run-length code, to OUTPUT;\n"
           "unkobic turns it back into exactly those bytes.\n"
           "\n"
           "  INPUT   the file to encode; without it, standard input\n"
           "  OUTPUT  the file to write the stream to; without it, standard output,\n"
           "          which is never a terminal\n" KOBIC_HELP_TAIL
           "\n"
           "The manual: man kobic\n");
}

void show_unkobic_help()
{
    answer("Usage: unkobic [INPUT [OUTPUT]]\n"
           "       unkobic -d\n"
           "Decodes the KOBIC stream INPUT, writing to OUTPUT exactly the bytes that kobic\n"
           "made it from.\n"
           "\n"
           "  INPUT   the stream to decode; without it, standard input, which is never\n"
           "          a terminal\n"
           "  OUTPUT  the file to write the bytes to; without it, standard output\n" KOBIC_HELP_TAIL
           "\n"
           "The manual: man unkobic\n");
}

void show_version(const char* program)
{
    char text[128];
    // At most 127 characters and the terminating zero are written, so a long `program` loses the
    // end of the text instead of overrunning the array.
    std::snprintf(text, sizeof text, "%s %s\nKOBIC stream format %s\n", program, KOBIC_RELEASE, kVersionText);
    answer(text);
}

}  // namespace kobic
