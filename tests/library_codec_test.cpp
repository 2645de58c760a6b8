// The library against the codec it wraps and the plain transcriptions of the
// rules: kobic_encode gives the header and packetise_blocks' packets, which the
// reference packetiser gives too; kobic_decode, kobic_decoded_size and the
// streaming decoder give what the reference expander makes of any bytes as
// packets, cut or not.
#include "codec/decoder/walk_packets.h"
#include "codec/encoder/packetise.h"
#include "codec/stream_format.h"
#include "tests/reference_expander.h"
#include "tests/reference_packetiser.h"
#include "tests/test_bytes.h"

#include <kobic.h>

#include <gtest/gtest.h>

#include <random>

namespace kobic {
namespace {

using namespace kobic::test;

Bytes random_bytes(std::size_t n, std::mt19937& rng, unsigned alphabet)
{
    Bytes out(n);
    for (auto& b : out)
        b = static_cast<std::uint8_t>(rng() % alphabet);
    return out;
}

Bytes with_header(const Bytes& packets)
{
    const auto header = encoded_header();
    return cat({Bytes(header.begin(), header.end()), packets});
}

TEST(LibraryCodec, EncodeGivesTheHeaderAndTheCodecsPackets)
{
    std::mt19937 rng(1);
    for (unsigned round = 0; round < 300; ++round) {
        // Few symbols make runs; sizes around whole blocks.
        const Bytes input = random_bytes(rng() % 3000, rng, 1 + round % 7 * 40);
        Bytes packets(packed_capacity(input.size()));
        packets.resize(packetise_blocks(input, packets.data()));
        ASSERT_EQ(packets, reference::packetise(input)) << "round " << round;
        Bytes stream(kobic_encode_bound(input.size()));
        std::size_t written = 0;
        ASSERT_EQ(kobic_encode(stream.data(), stream.size(), input.data(), input.size(), &written), KOBIC_OK);
        stream.resize(written);
        ASSERT_EQ(stream, with_header(packets)) << "round " << round;
    }
}

// Any bytes after a header are packets, of every control byte, and may end
// inside one.
TEST(LibraryCodec, DecodeGivesWhatThePlainExpanderGivesForAnyPackets)
{
    std::mt19937 rng(2);
    for (unsigned round = 0; round < 400; ++round) {
        Bytes body = random_bytes(rng() % 2000, rng, 256);
        if (round % 3 == 0) {  // with rows of zero blocks among them
            const Bytes zeros = reference::packetise(repeat(0, 512 * (1 + rng() % 80)));
            body.insert(body.begin() + static_cast<std::ptrdiff_t>(rng() % (body.size() + 1)), zeros.begin(), zeros.end());
        }
        const Bytes stream = with_header(body);
        const Bytes expected = reference::expand(body);
        ExpandState walked;
        walk_packets(body, walked);
        const kobic_result result = walked.literal_left > 0 || walked.run_pending ? KOBIC_CUT : KOBIC_OK;

        std::uint64_t size = 0;
        ASSERT_EQ(kobic_decoded_size(stream.data(), stream.size(), &size), result) << "round " << round;
        ASSERT_EQ(size, expected.size()) << "round " << round;
        Bytes out(expected.size());
        std::size_t written = 0;
        ASSERT_EQ(kobic_decode(out.data(), out.size(), stream.data(), stream.size(), &written), result);
        ASSERT_EQ(written, expected.size());
        ASSERT_EQ(out, expected) << "round " << round;

        // Streaming, in pieces of random sizes both ways.
        kobic_decoder decoder;
        kobic_decoder_init(&decoder);
        Bytes streamed;
        std::size_t at = 0;
        kobic_result got = KOBIC_OK;
        bool last = false;
        do {
            const std::size_t take = 1 + rng() % 700;
            last = last || stream.size() - at <= take;
            kobic_in in{stream.data() + at, last ? stream.size() - at : take, 0};
            Bytes piece(1 + rng() % 900);
            kobic_out o{piece.data(), piece.size(), 0};
            got = kobic_decode_stream(&decoder, &in, &o, last);
            at += in.pos;
            streamed.insert(streamed.end(), piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(o.pos));
        } while (got == KOBIC_OUTPUT_FULL || (got == KOBIC_OK && !last));
        ASSERT_EQ(got, result) << "round " << round;
        ASSERT_EQ(streamed, expected) << "round " << round;
    }
}

}  // namespace
}  // namespace kobic
