// unkobic's whole run, with a given number of expanders: the program takes as
// many as pay on the cores it may use (expander_count); the tests take two and
// three on any machine.
#pragma once

#include <cstddef>

namespace kobic {

// Decodes argv[1] (or standard input) into argv[2] (or standard output) and
// ends the process: status 0, or 1 after a failure (common/frame.h).
[[noreturn]] void run_unkobic(int argc, char** argv, std::size_t expanders, bool threaded);

}  // namespace kobic
