// The output's life: created, written (with holes in a named regular file), and
// cleaned up after a failure or a signal, so that a run that did not finish
// never leaves behind what looks like a good result.
//
// Cleanup rules, for a named regular output file only (standard output and
// devices are left as they are):
//  * the file is emptied through its descriptor, so that no other name of it (a
//    hard link, a symbolic link to it) keeps a stream cut short;
//  * then its name is removed, when the run created the file or truncated it and
//    the name is the file itself, not a symbolic link;
//  * a file that could not be truncated still holds its bytes, and is left alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace kobic {

// Ignores SIGXFSZ, so that a file-size limit fails a write instead of killing
// the run, and has SIGINT, SIGTERM and SIGHUP clean up the output before they
// end the run as they would have; a signal the run was started with ignored
// stays ignored. Called by open_input.
void install_signal_cleanup();

// Creates (or truncates) the output stream, the second argument or standard
// output. Refuses, before anything is truncated, an output that is the input
// file itself, and a name that leads to a placeholder of a closed standard
// descriptor. Call after open_input.
void create_output(int argc, char** argv);

// Writes every byte, retrying short and interrupted writes. A failed write
// ends the run with "can't write NAME".
void write_output(std::span<const std::uint8_t> bytes);

// Like write_output, but when the output is a named regular file, zero bytes
// are sought over instead of written, so that every aligned filesystem block
// that holds only zeros becomes a hole, wherever the calls cut the output.
// finish() gives the file its length. The file reads back the same.
void write_output_sparse(std::span<const std::uint8_t> bytes);

// True when the output is a named regular file, where zeros become holes.
bool output_keeps_holes();

// Adds `count` zero bytes to an output that keeps holes, without writing them:
// like write_output_sparse of that many zeros.
void write_output_zeros(std::uint64_t count);

// Applies the cleanup rules above, once. Async-signal-safe.
void clean_up_output();

// For a failure: lets a write under way on another thread finish, lets no new
// one start, then cleans up. A signal does the same.
void stop_writing_and_clean_up();

// Gives a sparse output its full length and closes the output; a failure of
// either ends the run with "can't write NAME". Called by finish().
void finish_output();

}  // namespace kobic
