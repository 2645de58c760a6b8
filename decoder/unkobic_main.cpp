// unkobic [input [output]]: writes back the bytes a KOBIC stream was made from
// (decoder/unkobic_run.h), with as many threads as pay on the cores the process
// may use.
#include "decoder/decode_workers.h"
#include "decoder/unkobic_run.h"

int main(int argc, char** argv)
{
    kobic::run_unkobic(kobic::read_command_line(argc, argv), kobic::expander_count(), kobic::decode_on_threads());
}
