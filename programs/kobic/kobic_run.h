// kobic's whole run, with a given number of workers: the program takes one per
// core it may use (worker_count); the tests take three and four on any machine.
#pragma once

#include "frame/command_line.h"

#include <cstddef>

namespace kobic {

// Encodes the input (a file, or standard input) into the output (a file, or
// standard output) that `line` names, and
// ends the process: status 0, or 1 after a failure (frame/frame.h).
[[noreturn]] void run_kobic(const CommandLine& line, std::size_t workers);

}  // namespace kobic
