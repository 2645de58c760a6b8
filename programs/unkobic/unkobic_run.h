// unkobic's whole run, with a given number of expanders: the program takes as
// many as pay on the cores it may use (expander_count); the tests take two and
// three on any machine.
#pragma once

#include "frame/command_line.h"

#include <cstddef>

namespace kobic {

// Decodes the input (a file, or standard input) into the output (a file, or
// standard output) that `line` names, and
// ends the process: status 0, or 1 after a failure (frame/frame.h).
[[noreturn]] void run_unkobic(const CommandLine& line, std::size_t expanders, bool threaded);

}  // namespace kobic
