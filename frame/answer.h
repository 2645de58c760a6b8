// What a program prints when it is asked about itself (--help, --version)
// rather than given streams to work on.
#pragma once

namespace kobic {

// Writes `text` to standard output and ends with status 0, having opened
// nothing; a failed write ends with "can't write standard output" and 1.
[[noreturn]] void answer(const char* text);

}  // namespace kobic
