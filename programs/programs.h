// The two programs' runs as their mains start them, each with the threads that
// pay on the cores the process may use. kobic -d, tar's way of asking a
// compressor to decompress, runs unkobic's; so kobic's main needs nothing of
// unkobic but this.
#pragma once

#include "frame/command_line.h"

namespace kobic {

// kobic's run (programs/kobic/kobic_run.h) with a worker for each usable core, up to four.
[[noreturn]] void run_kobic_program(const CommandLine& line);

// unkobic's run (programs/unkobic/unkobic_run.h) with as many expanders as pay.
[[noreturn]] void run_unkobic_program(const CommandLine& line);

}  // namespace kobic
