// kobic_workers N [input [output]]: kobic with N workers (1 to 4) whatever the
// cores, so that the ways three and four workers hand chunks to each other are
// tested on a machine with fewer cores too.
#include "programs/kobic/encode_workers.h"
#include "programs/kobic/kobic_run.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    const long workers = argc >= 2 ? std::strtol(argv[1], nullptr, 10) : 0;
    if (workers < 1 || workers > static_cast<long>(kobic::kMaxWorkers)) {
        std::fputs("usage: kobic_workers N [input [output]], N from 1 to 4\n", stderr);
        return 2;
    }
    // The rest are kobic's own arguments, argv[1] its input.
    kobic::run_kobic(kobic::read_command_line(argc - 1, argv + 1), static_cast<std::size_t>(workers));
}
