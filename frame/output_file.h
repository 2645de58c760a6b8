// The output stream: created, written (with holes in a regular file where
// nothing old can show through one: a named file, or standard output after a
// shell's >), and finished, or cleaned up after a failure or a signal
// (frame/fail.h).
//
// A named output that does not exist yet is written with no name, or under a
// temporary name beside it where the file system gives no nameless file
// (frame/temporary_name.h), and gets its own name only when the run has
// succeeded: however the run ends, SIGKILL included, the name never holds a
// partial result. So does a name that is a symbolic link to nothing: the new
// file is made in the folder of the link's target and gets the target's name
// at the finish. An existing named output is written in place, so that its
// links, owner and mode stay the user's; a run that fails or is ended by a
// signal empties it, but SIGKILL can leave it holding part of a result.
//
// Nothing is made durable: a status of 0 says that the output was written
// and named, not that it has reached the disk. After a crash of the system or
// a power cut, a new output's name may be missing, or name a file that is
// empty or cut short, and an existing output may hold part of a result.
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

// Filled in place by create_output and never copied: cleanup and the finish
// name what it holds.
struct Output {
    Output() = default;
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    int fd = 1;
    const char* name = "standard output";  // for messages: as typed
    bool keeps_holes = false;  // a regular file where nothing old shows through a hole
    Holes holes;
    // What a failure undoes, for a named regular file; writes to it hold the
    // output (frame/fail.h).
    bool cleaned_up = false;
    Cleanup cleanup;
    // For a new named output: the name it gets at the finish (the name as
    // typed, or the target of a link to nothing), and, where it has no name
    // until then, nameless is set; otherwise it is written under `temporary`.
    char new_name[PATH_MAX] = {};
    bool nameless = false;
    char temporary[kCleanupNameSize] = {};
};

// Creates the output, in `output`: the second argument, or standard output.
// Refuses, before anything is truncated, an output that is the input file
// itself, a name that leads to a placeholder of a closed standard descriptor,
// and an output whose nature cannot be told ("can't create NAME").
void create_output(Output& output, const CommandLine& line, const Input& input, const Placeholders& placeholders);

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
