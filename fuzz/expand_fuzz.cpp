// Any bytes as a stream: the header check and the expander, driven in pieces
// and into an output buffer whose sizes the first two bytes choose, and in one
// pass. The bytes must be those of the plain expander, and never more than the
// format allows; following the packets piece by piece without expanding them
// must leave them standing where the expander left them.
#include "codec/decoder/expand.h"
#include "codec/decoder/expand_path.h"
#include "codec/decoder/header.h"
#include "codec/decoder/walk_packets.h"
#include "codec/decoder/zero_blocks.h"
#include "codec/stream_format.h"
#include "fuzz/fuzz_check.h"
#include "tests/reference_expander.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const std::size_t piece = 1 + data[0] * 3u;
    const std::size_t out_size = kobic::kExpandMinOutput + data[1] * 5u;
    const std::uint8_t* stream = data + 2;
    const std::size_t length = size - 2;

    const std::size_t header = std::min(length, kobic::kHeaderLength);
    const kobic::HeaderCheck check = kobic::check_header({stream, header});
    (void)check;
    const std::vector<std::uint8_t> body(stream + header, stream + length);

    std::vector<std::uint8_t> produced;
    std::vector<std::uint8_t> out(out_size);
    kobic::ExpandState state;
    kobic::ExpandState walked;
    for (std::size_t at = 0; at < body.size();) {
        const std::size_t end = std::min(body.size(), at + piece);
        kobic::walk_packets({body.data() + at, end - at}, walked);
        while (at < end) {
            const kobic::ExpandResult r = kobic::expand({body.data() + at, end - at}, out, state);
            // Each call makes progress: the output buffer is emptied before it.
            FUZZ_CHECK(r.consumed > 0 && r.consumed <= end - at && r.produced <= out.size());
            produced.insert(produced.end(), out.begin(), out.begin() + static_cast<std::ptrdiff_t>(r.produced));
            at += r.consumed;
        }
        FUZZ_CHECK(walked.literal_left == state.literal_left && walked.run_pending == state.run_pending);
        FUZZ_CHECK(!state.run_pending || walked.run_count == state.run_count);
    }
    const std::vector<std::uint8_t> expected = kobic::reference::expand(body);
    FUZZ_CHECK(produced.size() <= body.size() / 2 * kobic::kMaxCount);
    FUZZ_CHECK(produced == expected);

    // The whole body with room for all of it: the way through the expander's
    // fast loops, which small pieces and buffers never take, by each of its
    // paths. Only a block of zeros, which expand leaves to its caller, ends a
    // call early.
    for (const kobic::ExpandPath path : {kobic::ExpandPath::plain, kobic::ExpandPath::avx2, kobic::ExpandPath::wide}) {
        std::vector<std::uint8_t> whole(expected.size() + kobic::kExpandMinOutput);
        kobic::ExpandState one_pass;
        std::size_t at = 0, made = 0;
        while (at < body.size()) {
            const std::span<const std::uint8_t> rest(body.data() + at, body.size() - at);
            const kobic::ExpandResult r =
                kobic::expand_by(rest, {whole.data() + made, whole.size() - made}, one_pass, path);
            FUZZ_CHECK(r.consumed > 0);
            FUZZ_CHECK(r.consumed == rest.size() ||
                       (r.zero_block && kobic::starts_with_zero_block(rest.subspan(r.consumed))));
            at += r.consumed;
            made += r.produced;
        }
        FUZZ_CHECK(made == expected.size());
        FUZZ_CHECK(std::equal(expected.begin(), expected.end(), whole.begin()));
    }
    return 0;
}
