// Any block of up to 512 bytes: the shipped packetiser gives exactly the packets
// of the plain transcription of the block rules, by each of its paths.
#include "codec/encoder/packetise.h"
#include "codec/encoder/packetise_path.h"
#include "codec/stream_format.h"
#include "fuzz/fuzz_check.h"
#include "tests/reference_packetiser.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::size_t n = size < kobic::kBlockSize ? size : kobic::kBlockSize;
    const std::vector<std::uint8_t> block(data, data + n);
    const std::vector<std::uint8_t> expected = kobic::reference::packetise_block(block);
    FUZZ_CHECK(expected.size() <= kobic::max_packed_size(n));

    std::vector<std::uint8_t> out(kobic::max_packed_size(n) + kobic::kPacketiseSlack);
    out.resize(kobic::packetise_block(block, out.data()));
    FUZZ_CHECK(out == expected);
    for (kobic::BlockPath path : {kobic::BlockPath::general, kobic::BlockPath::dense, kobic::BlockPath::wide,
                                  kobic::BlockPath::wide_windows, kobic::BlockPath::wide_packets}) {
        out.assign(kobic::max_packed_size(n) + kobic::kPacketiseSlack, 0);
        out.resize(kobic::packetise_block_by(block, out.data(), path));
        FUZZ_CHECK(out == expected);
    }
    return 0;
}
