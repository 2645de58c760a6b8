// unkobic's output buffers, written on a thread of their own while the next
// bytes are expanded, when the process may use more than one core.
//
// The expander fills one buffer while the writer writes the ones before it, in
// order; a run without a second core writes each buffer as it is handed over.
// Either way the bytes reach the output in the order they were expanded, and a
// failed write ends the run through the usual failure path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace kobic {

// Starts the writer (on its own thread if `threaded`) and returns the first
// buffer to fill. Call once, after create_output.
std::span<std::uint8_t> start_writing(bool threaded);

// Hands over the first `filled` bytes of the buffer last returned, followed by
// `zeros` zero bytes that are not in it (for an output that keeps holes, see
// output_keeps_holes), and returns the next buffer to fill.
std::span<std::uint8_t> hand_over(std::size_t filled, std::uint64_t zeros);

// Waits until everything handed over has been written.
void finish_writing();

}  // namespace kobic
