// unkobic's input, read on a thread of their own while the bytes before them are
// expanded, when the process may use more than one core.
//
// The reader fills buffers in input order while the expander works on the one
// before; a run without a second core reads each buffer when it is asked for.
// Either way the expander sees the input's bytes in order, a read that fails
// ends the run through the usual failure path, and the end of the input is
// seen once.
#pragma once

#include <cstdint>
#include <span>

namespace kobic {

// Starts the reader (on its own thread if `threaded`). Call once, after the
// header has been read with read_input.
void start_reading(bool threaded);

// Gives back the buffer last returned and returns the input's next bytes, or
// an empty span at its end.
std::span<const std::uint8_t> next_input();

// Whether next_input would return without waiting for a read.
bool input_waiting();

}  // namespace kobic
