// kobic [input [output]]: writes the KOBIC stream of the input.
//
// The input is read in large reads, but packetised in blocks at offsets 512 x j
// whatever the reads return, so a file, a pipe and a terminal give the same
// stream. The packets of everything read are written before the next read, which
// holds back at most the part of a block that has not arrived yet. The output is
// created only once the first read has succeeded, so an input that cannot be
// read leaves an existing output as it was.
#include "common/frame.h"
#include "common/output_file.h"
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
    std::size_t have = read_input(input_buffer);  // bytes in input_buffer
    create_output(argc, argv);

    static constexpr auto header = encoded_header();
    write_output(header);

    // After each pass, less than one block is left in input_buffer.
    for (std::size_t got = have; got != 0;) {
        const std::size_t whole = have - have % kBlockSize;
        if (whole > 0) {
            write_output(std::span(packet_buffer, packetise_blocks(std::span(input_buffer, whole), packet_buffer)));
            have -= whole;
            std::memmove(input_buffer, input_buffer + whole, have);
        }
        got = read_input(std::span(input_buffer).subspan(have));
        have += got;
    }
    if (have > 0)
        write_output(std::span(packet_buffer, packetise_block(std::span(input_buffer, have), packet_buffer)));
    finish();
}
