// Blocks shaped from any bytes for the packetiser's dense and 64-byte paths, and for the
// 127 limit, where the dense path hands over to the general one and the 64-byte
// path cuts packets: every path must give the packets of the plain transcription
// of the block rules.
//
// The first byte chooses the shape. Bit 0 set: the rest of the input repeated
// to fill a block (periodic blocks). Clear: stretches described by pairs of
// bytes, a length (1 to 128, so that packets at and past the 127 limit come up)
// and a first value, runs and literals (ascending bytes) in turn. Bits 1 to 3 all
// set: the block is cut short by 1 to 16 bytes (bits 4 to 7), as a last block is.
#include "codec/encoder/packetise.h"
#include "codec/encoder/packetise_path.h"
#include "codec/stream_format.h"
#include "fuzz/fuzz_check.h"
#include "tests/reference_packetiser.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

std::vector<std::uint8_t> shaped_block(std::uint8_t shape, const std::uint8_t* bytes, std::size_t count)
{
    std::vector<std::uint8_t> block;
    if (shape & 1) {
        for (std::size_t i = 0; i < kobic::kBlockSize; ++i)
            block.push_back(bytes[i % count]);
    } else {
        bool run = true;
        for (std::size_t k = 0; block.size() < kobic::kBlockSize; k += 2, run = !run) {
            const std::size_t length = (bytes[k % count] & 0x7F) + 1u;
            const std::uint8_t value = bytes[(k + 1) % count];
            for (std::size_t i = 0; i < length; ++i)
                block.push_back(run ? value : static_cast<std::uint8_t>(value + i));
        }
        block.resize(kobic::kBlockSize);
    }
    if ((shape & 0x0E) == 0x0E)
        block.resize(kobic::kBlockSize - 1 - (shape >> 4));
    return block;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const std::vector<std::uint8_t> block = shaped_block(data[0], data + 1, size - 1);
    const std::vector<std::uint8_t> expected = kobic::reference::packetise_block(block);
    for (kobic::BlockPath path : {kobic::BlockPath::chosen, kobic::BlockPath::general, kobic::BlockPath::dense,
                                  kobic::BlockPath::wide, kobic::BlockPath::wide_windows,
                                  kobic::BlockPath::wide_packets}) {
        std::vector<std::uint8_t> out(kobic::max_packed_size(block.size()) + kobic::kPacketiseSlack);
        out.resize(kobic::packetise_block_by(block, out.data(), path));
        FUZZ_CHECK(out == expected);
    }
    return 0;
}
