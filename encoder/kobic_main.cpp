// kobic [input [output]]: writes the KOBIC stream of the input.
//
// The input is read in large reads, but packetised in blocks at offsets 512 x j
// whatever the reads return, so a file, a pipe and a terminal give the same
// stream. The packets of everything read are written before the next read, which
// holds back at most the part of a block that has not arrived yet.
#include "common/frame.h"
#include "common/stream_format.h"
#include "encoder/packetise.h"

#include <cstring>

namespace {

// Chosen by measurement (docs/performance.md): a system call costs about as much
// as packetising tens of KiB, so reads are large; the two buffers keep the peak
// memory near 2 MiB.
constexpr std::size_t kInputBufferSize = 512 * 1024;
std::uint8_t input_buffer[kInputBufferSize];
std::uint8_t packet_buffer[kobic::packed_capacity(kInputBufferSize)];

}  // namespace

int main(int argc, char** argv)
{
    using namespace kobic;
    open_input(argc, argv);
    create_output(argc, argv);

    static constexpr auto header = encoded_header();
    write_output(header);

    std::size_t have = 0;  // bytes in input_buffer, less than one block after each pass
    for (;;) {
        const std::size_t got = read_input(std::span(input_buffer).subspan(have));
        if (got == 0)
            break;
        have += got;
        const std::size_t whole = have - have % kBlockSize;
        if (whole == 0)
            continue;
        write_output(std::span(packet_buffer, packetise_blocks(std::span(input_buffer, whole), packet_buffer)));
        have -= whole;
        std::memmove(input_buffer, input_buffer + whole, have);
    }
    if (have > 0)
        write_output(std::span(packet_buffer, packetise_block(std::span(input_buffer, have), packet_buffer)));
    finish();
}
