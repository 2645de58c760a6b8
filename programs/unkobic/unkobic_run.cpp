// The header is checked before the output is created, so input that is not a
// KOBIC stream leaves an existing output as it was. Packets run freely across
// reads (programs/unkobic/decode_workers.h). Into a regular file where nothing old can
// show through a hole (frame/output_file.h), blocks of zeros become holes, and
// long rows of zero blocks in the stream are taken as a count (programs/unkobic/parts.h),
// never stored. A stream that ends inside a packet was cut:
// what it holds is written, and the run fails.
#include "programs/unkobic/unkobic_run.h"

#include "codec/decoder/header.h"
#include "codec/stream_format.h"
#include "frame/fail.h"
#include "frame/frame.h"
#include "frame/messages.h"
#include "frame/terminal.h"
#include "programs/programs.h"
#include "programs/unkobic/decode_workers.h"

#include <cstdio>

namespace kobic {

void run_unkobic(const CommandLine& line, std::size_t expanders, bool threaded)
{
    // Fixed buffers for the whole run: no allocation as it goes.
    static Run run;
    static Decoder decoder;
    static DecodeBuffers buffers;
    start_run(run, line, "unkobic");
    if (input_is_terminal(run.line))
        fail("not reading a KOBIC stream from a terminal\n");
    run.input = open_input(run.line, run.placeholders);

    // A pipe may hand the header over in several reads.
    HeaderBytes header;
    HeaderTaken taken = HeaderTaken::incomplete;
    while (taken == HeaderTaken::incomplete) {
        std::uint8_t bytes[kHeaderLength];
        const std::size_t got = read_input(run.input, std::span(bytes).first(kHeaderLength - header.have));
        std::size_t at = 0;
        taken = take_header(header, std::span(bytes, got), at, got == 0);
    }
    if (taken == HeaderTaken::refused)
        fail("Sorry, this is not a KOBICoded file\n");
    const double version = check_header(std::span(header.bytes, header.have)).version;

    create_output(run.output, run.line, run.input, run.placeholders);
    if (version != kVersion) {
        char warning[128];
        std::snprintf(warning, sizeof warning, "Warning: encoded with version %3.1lf, decoding with version %3.1lf\n",
                      version, kVersion);
        print_message("%s", warning);
    }

    const ExpandState end = decode_pieces(decoder, buffers, run.input, run.output, expanders, threaded);
    if (!between_packets(end)) {
        // Every byte up to the cut, zeros at its end included, where the
        // output is kept (standard output). The end is taken first, so that
        // no signal's cleanup of a named output comes before that length.
        take_the_end();
        give_output_its_length(run.output);
        fail("unexpected end of %s\n", run.input.name);
    }
    finish_run(run);
}

void run_unkobic_program(const CommandLine& line)
{
    run_unkobic(line, expander_count(), decode_on_threads());
}

}  // namespace kobic
