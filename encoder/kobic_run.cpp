// The input is read in large chunks of whole 512-byte blocks, so a file, a pipe
// and a terminal give the same stream; chunks are packetised side by side
// (encoder/encode_workers.h). The output is created only once the first read
// has succeeded, so an input that cannot be read leaves an existing output as
// it was.
#include "encoder/kobic_run.h"

#include "common/frame.h"
#include "common/output_file.h"
#include "common/stream_format.h"
#include "common/terminal.h"
#include "encoder/encode_workers.h"
#include "encoder/input_chunks.h"

namespace kobic {

void run_kobic(int argc, char** argv, std::size_t workers)
{
    if (output_is_terminal(argc, argv))
        fail("not writing a KOBIC stream to a terminal\n");
    open_input(argc, argv);
    find_input_holes();
    const InputChunk first = read_first_chunk();
    create_output(argc, argv);

    static constexpr auto header = encoded_header();
    write_output(header);
    encode_chunks(workers, first);
    finish();
}

}  // namespace kobic
