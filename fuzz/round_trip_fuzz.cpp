// Any input, packetised block by block and expanded, comes back unchanged, in
// no more room than the size bound.
#include "codec/decoder/expand.h"
#include "codec/encoder/packetise.h"
#include "codec/stream_format.h"
#include "fuzz/fuzz_check.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::uint8_t> packets(kobic::packed_capacity(size));
    const std::size_t packed = kobic::packetise_blocks({data, size}, packets.data());
    FUZZ_CHECK(packed + kobic::kPacketiseSlack <= packets.size());

    std::vector<std::uint8_t> out(size + kobic::kExpandMinOutput);
    kobic::ExpandState state;
    // Calls end early only before blocks of zeros, which expand leaves to its caller.
    std::size_t at = 0, made = 0;
    while (at < packed) {
        const kobic::ExpandResult r =
            kobic::expand({packets.data() + at, packed - at}, {out.data() + made, out.size() - made}, state);
        FUZZ_CHECK(r.consumed > 0 && (at + r.consumed == packed || r.zero_block));
        at += r.consumed;
        made += r.produced;
    }
    FUZZ_CHECK(made == size);
    FUZZ_CHECK(size == 0 || std::memcmp(out.data(), data, size) == 0);
    FUZZ_CHECK(!state.run_pending && state.literal_left == 0);
    return 0;
}
