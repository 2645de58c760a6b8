// kobic [input [output]]: writes the KOBIC stream of the input (encoder/kobic_run.h),
// with a worker for each core the process may use, up to four. kobic -d, tar's
// way of asking a compressor to decompress, decodes standard input instead
// (decoder/unkobic_run.h).
#include "decoder/decode_workers.h"
#include "decoder/unkobic_run.h"
#include "encoder/encode_workers.h"
#include "encoder/kobic_run.h"

int main(int argc, char** argv)
{
    const kobic::CommandLine line = kobic::read_command_line(argc, argv);
    if (line.decode)
        kobic::run_unkobic(line, kobic::expander_count(), kobic::decode_on_threads());
    kobic::run_kobic(line, kobic::worker_count());
}
