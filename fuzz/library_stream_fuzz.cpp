// The library's streaming calls, in pieces that the first four bytes choose,
// held to its one-shot calls and to the codec: the rest of the input encoded
// (against the header and packetise_blocks' packets) and decoded back, and
// decoded as a stream's packets itself (against the plain expander), and as a
// whole stream. Each output piece is a buffer of its own exact size, so that
// the sanitizers see any byte stored past the room.
#include "codec/encoder/packetise.h"
#include "codec/stream_format.h"
#include "fuzz/fuzz_check.h"
#include "tests/reference_expander.h"

#include <kobic.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Pieces {
    std::uint32_t state;
    std::uint32_t scale;  // pieces of up to 1, 16, 700 or 5000 bytes

    std::size_t next()
    {
        state = state * 1103515245u + 12345u;
        return 1 + (state >> 8) % scale;
    }
};

Pieces pieces_from(std::uint8_t seed, std::uint8_t kind)
{
    static const std::uint32_t scales[] = {1, 16, 700, 5000};
    return {seed * 2654435761u, scales[kind % 4]};
}

// Runs `src` through the streaming encoder or decoder; returns the last result.
kobic_result stream(bool encoding, const Bytes& src, Pieces in_pieces, Pieces out_pieces, Bytes& result)
{
    kobic_encoder encoder;
    kobic_decoder decoder;
    kobic_encoder_init(&encoder);
    kobic_decoder_init(&decoder);
    std::size_t at = 0;
    bool last = false;
    for (;;) {
        const std::size_t take = in_pieces.next();
        last = last || src.size() - at <= take;
        kobic_in in{src.data() + at, last ? src.size() - at : take, 0};
        Bytes piece(out_pieces.next());
        kobic_out out{piece.data(), piece.size(), 0};
        const kobic_result got = encoding ? kobic_encode_stream(&encoder, &in, &out, last)
                                          : kobic_decode_stream(&decoder, &in, &out, last);
        FUZZ_CHECK(in.pos <= in.size && out.pos <= out.size);
        FUZZ_CHECK(got != KOBIC_BAD_CALL);
        at += in.pos;
        result.insert(result.end(), piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(out.pos));
        if (got == KOBIC_OUTPUT_FULL) {
            FUZZ_CHECK(out.pos == out.size);
            continue;
        }
        FUZZ_CHECK(got != KOBIC_OK || in.pos == in.size);
        if (got != KOBIC_OK || last)
            return got;
    }
}

kobic_result decode_once(const Bytes& stream, Bytes& out)
{
    std::uint64_t size = 0;
    const kobic_result sized = kobic_decoded_size(stream.data(), stream.size(), &size);
    out.assign(static_cast<std::size_t>(size), 0);
    std::size_t written = 0;
    const kobic_result got = kobic_decode(out.data(), out.size(), stream.data(), stream.size(), &written);
    FUZZ_CHECK(got == sized && written == out.size());
    if (size > 0) {  // one byte less is too little
        Bytes short_by_one(out.size() - 1);
        FUZZ_CHECK(kobic_decode(short_by_one.data(), short_by_one.size(), stream.data(), stream.size(), &written) ==
                   KOBIC_OUTPUT_FULL);
        FUZZ_CHECK(written == short_by_one.size());
    }
    return got;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 4)
        return 0;
    const Pieces in_pieces = pieces_from(data[0], data[2]);
    const Pieces out_pieces = pieces_from(data[1], data[3]);
    const Bytes input(data + 4, data + size);

    // Encoding: one shot, into exactly the bound, is the header and the codec's packets.
    Bytes once(kobic_encode_bound(input.size()));
    std::size_t written = 0;
    FUZZ_CHECK(kobic_encode(once.data(), once.size(), input.data(), input.size(), &written) == KOBIC_OK);
    once.resize(written);
    Bytes packets(kobic::packed_capacity(input.size()));
    packets.resize(kobic::packetise_blocks(input, packets.data()));
    const auto header = kobic::encoded_header();
    Bytes expected_stream(header.begin(), header.end());
    expected_stream.insert(expected_stream.end(), packets.begin(), packets.end());
    FUZZ_CHECK(once == expected_stream);
    Bytes streamed;
    FUZZ_CHECK(stream(true, input, in_pieces, out_pieces, streamed) == KOBIC_OK);
    FUZZ_CHECK(streamed == once);

    // And back.
    Bytes back;
    FUZZ_CHECK(decode_once(once, back) == KOBIC_OK && back == input);
    back.clear();
    FUZZ_CHECK(stream(false, once, in_pieces, out_pieces, back) == KOBIC_OK);
    FUZZ_CHECK(back == input);

    // The input as packets after a header, and as a whole stream.
    const Bytes as_packets = [&] {
        Bytes s(header.begin(), header.end());
        s.insert(s.end(), input.begin(), input.end());
        return s;
    }();
    for (const Bytes* s : {&as_packets, &input}) {
        Bytes one_shot;
        const kobic_result once_result = decode_once(*s, one_shot);
        if (s == &as_packets)
            FUZZ_CHECK(one_shot == kobic::reference::expand(input));
        Bytes in_pieces_out;
        FUZZ_CHECK(stream(false, *s, in_pieces, out_pieces, in_pieces_out) == once_result);
        FUZZ_CHECK(in_pieces_out == one_shot);
    }
    return 0;
}
