// The output stream: created, written (with holes in a regular file where
// nothing old can show through one: a named file, or standard output after a
// shell's >), and finished, or cleaned up after a failure or a signal
// (frame/fail.h).
//
// A named output that does not exist yet is written under a temporary name
// beside it (frame/temporary_name.h), which cannot be mistaken for a result,
// and gets its own name only when the run has succeeded: however the run
// ends, even by SIGKILL or a power cut, the name never holds a partial
// result. An existing named output is written in place, so that its links,
// owner and mode stay the user's; a run that fails or is ended by a signal
// empties it, but SIGKILL or a power cut can leave it holding part of a
// result.
#pragma once

#include "frame/command_line.h"
#include "frame/fail.h"
#include "frame/holes.h"
#include "frame/input.h"
#include "frame/placeholders.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <span>

namespace kobic {

struct Output {
    int fd = 1;
    const char* name = "standard output";  // for messages: as typed
    bool keeps_holes = false;  // a regular file where nothing old shows through a hole
    Holes holes;
    // What a failure undoes, for a named regular file; writes to it hold the
    // output (frame/fail.h).
    bool cleaned_up = false;
    Cleanup cleanup;
    // For a new named output: the name it is written under until the finish.
    char temporary[PATH_MAX + 64] = {};
};

// Creates the output: the second argument, or standard output. Refuses,
// before anything is truncated, an output that is the input file itself, a
// name that leads to a placeholder of a closed standard descriptor, and an
// output whose nature cannot be told ("can't create NAME").
Output create_output(const CommandLine& line, const Input& input, const Placeholders& placeholders);

// Writes every byte, retrying short and interrupted writes. A failed write
// ends the run with "can't write NAME".
void write_output(Output& output, std::span<const std::uint8_t> bytes);

// Like write_output, but where the output keeps holes, zero bytes are sought
// over instead of written, wherever the calls cut them (frame/holes.h). The
// file reads back the same. Where the file system refuses a hole (EPERM,
// EOPNOTSUPP or EINVAL for the write after it, or for the length), the zeros
// are written, then and from then on.
void write_output_sparse(Output& output, std::span<const std::uint8_t> bytes);

// Adds `count` zero bytes to an output that keeps holes, without writing
// them; where the file system has refused a hole, writes them.
void write_output_zeros(Output& output, std::uint64_t count);

// Gives an output that keeps holes its full length, zeros at its end
// included. Called by finish_output.
void give_output_its_length(Output& output);

// Gives the output its full length, closes it and, for a new output, gives it
// its name. A failure of any of these ends the run ("can't write NAME", or
// "can't create NAME" when a file of that name has appeared meanwhile). Call
// with the end of the run taken (frame/fail.h).
void finish_output(Output& output);

}  // namespace kobic
