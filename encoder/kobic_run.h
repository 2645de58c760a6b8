// kobic's whole run, with a given number of workers: the program takes one per
// core it may use (worker_count); the tests take three and four on any machine.
#pragma once

#include <cstddef>

namespace kobic {

// Encodes argv[1] (or standard input) into argv[2] (or standard output) and
// ends the process: status 0, or 1 after a failure (common/frame.h).
[[noreturn]] void run_kobic(int argc, char** argv, std::size_t workers);

}  // namespace kobic
