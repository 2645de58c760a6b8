// unkobic_workers N [input [output]]: unkobic with its reader and writer
// threads and N expanders (1 to 3) whatever the cores, so that the ways two
// and three expanders hand pieces to each other are tested on a machine with
// fewer cores too.
#include "programs/unkobic/decode_workers.h"
#include "programs/unkobic/unkobic_run.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    const long expanders = argc >= 2 ? std::strtol(argv[1], nullptr, 10) : 0;
    if (expanders < 1 || expanders > static_cast<long>(kobic::kMaxExpanders)) {
        std::fputs("usage: unkobic_workers N [input [output]], N from 1 to 3\n", stderr);
        return 2;
    }
    // The rest are unkobic's own arguments, argv[1] its input.
    kobic::run_unkobic(kobic::read_command_line(argc - 1, argv + 1), static_cast<std::size_t>(expanders), true);
}
