// The input is read in large chunks of whole 512-byte blocks, so a file, a pipe
// and a terminal give the same stream; chunks are packetised side by side
// (programs/kobic/encode_workers.h). The output is created only once the first read
// has succeeded, so an input that cannot be read leaves an existing output as
// it was.
#include "programs/kobic/kobic_run.h"

#include "codec/stream_format.h"
#include "frame/fail.h"
#include "frame/frame.h"
#include "frame/terminal.h"
#include "programs/kobic/encode_workers.h"
#include "programs/kobic/input_chunks.h"
#include "programs/programs.h"

namespace kobic {

void run_kobic(const CommandLine& line, std::size_t workers)
{
    // Fixed buffers for the whole run: no allocation as it goes.
    static Run run;
    static InputChunks chunks;
    static Encoder encoder;
    static EncodeSlots slots;
    start_run(run, line, "kobic");
    if (output_is_terminal(run.line))
        fail("not writing a KOBIC stream to a terminal\n");
    run.input = open_input(run.line, run.placeholders);
    find_input_holes(chunks, run.input);
    start_encoding(encoder, workers, slots, chunks);
    create_output(run.output, run.line, run.input, run.placeholders);

    static constexpr auto header = encoded_header();
    write_output(run.output, header);
    encode_chunks(encoder, run.output);
    finish_run(run);
}

void run_kobic_program(const CommandLine& line) { run_kobic(line, worker_count()); }

}  // namespace kobic
