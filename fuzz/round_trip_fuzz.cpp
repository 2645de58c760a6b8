// Any input, packetised block by block and expanded, comes back unchanged, in
// no more room than the size bound.
#include "common/stream_format.h"
#include "decoder/expand.h"
#include "encoder/packetise.h"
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
    const kobic::ExpandResult r = kobic::expand({packets.data(), packed}, out, state);
    FUZZ_CHECK(r.consumed == packed);
    FUZZ_CHECK(r.produced == size);
    FUZZ_CHECK(size == 0 || std::memcmp(out.data(), data, size) == 0);
    FUZZ_CHECK(!state.run_pending && state.literal_left == 0);
    return 0;
}
