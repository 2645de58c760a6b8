// The library's streaming decoder, the bytes unkobic writes. With room in the
// caller's output, the packets are expanded straight into it and rows of zero
// blocks taken as a count, as unkobic's expanders do (programs/unkobic/decode_workers.cpp).
// expand needs kExpandMinOutput bytes of room for its wide stores; with
// less, it expands into a small buffer 127 bytes larger than the room, which
// it stops filling once the room's worth is there: what of its last packet
// does not fit in the room (127 bytes at most) is owed in the state.
#include "codec/decoder/expand.h"
#include "codec/decoder/header.h"
#include "codec/decoder/zero_blocks.h"
#include "codec/stream_format.h"
#include "library/kobic_api.h"

#include <cstring>

namespace kobic {
namespace {

struct DecoderState {
    ExpandState expand;
    std::uint8_t header[kHeaderLength];
    std::uint8_t header_have;
    std::uint8_t header_done;
    std::uint8_t last_seen;
    std::uint8_t ended;
    std::uint8_t owed_given;
    std::uint8_t owed_length;
    std::uint8_t owed[kMaxCount];  // bytes expanded but not yet given
};

enum class Header { incomplete, complete, refused };

// Takes header bytes into the state, until all 8 are there or, with `last`,
// all the stream has; refused as soon as a byte of the magic differs.
Header take_header(DecoderState& s, kobic_in& in, bool last)
{
    const std::span<const std::uint8_t> input = api::rest_of(in);
    const std::size_t missing = kHeaderLength - s.header_have;
    const std::size_t take = input.size() < missing ? input.size() : missing;
    if (take > 0)
        std::memcpy(s.header + s.header_have, input.data(), take);
    s.header_have = static_cast<std::uint8_t>(s.header_have + take);
    in.pos += take;
    const std::span<const std::uint8_t> header(s.header, s.header_have);
    if (!agrees_with_magic(header))
        return Header::refused;
    if (s.header_have < kHeaderLength && !last)
        return Header::incomplete;
    if (!check_header(header).is_kobic)
        return Header::refused;
    s.header_done = 1;
    return Header::complete;
}

// Gives as much of the owed bytes as `out` has room for; true once all are given.
bool give_owed(DecoderState& s, kobic_out& out)
{
    const std::span<const std::uint8_t> left(s.owed + s.owed_given, s.owed + s.owed_length);
    s.owed_given = static_cast<std::uint8_t>(s.owed_given + api::give(left, out));
    return s.owed_given == s.owed_length;
}

// With less room than expand needs: expands into a buffer of the room and
// kExpandMinOutput - 1 bytes more, so that expand stops once at least the
// room's worth is there (or the input is used up), gives the room's worth and
// owes the rest. With no room at all, one packet's worth, so that packets
// that expand to nothing are still taken.
// Returns the stream bytes taken, never none while there are some.
std::size_t expand_with_little_room(DecoderState& s, std::span<const std::uint8_t> input, kobic_out& out)
{
    const std::size_t room = out.size - out.pos;
    std::uint8_t buffer[2 * kExpandMinOutput];
    const std::size_t size = (room > 0 ? room : 1) + kExpandMinOutput - 1;
    const ExpandResult r = expand(input, std::span(buffer, size), s.expand);
    const std::size_t fits = r.produced < room ? r.produced : room;
    if (fits > 0)
        std::memcpy(static_cast<std::uint8_t*>(out.dst) + out.pos, buffer, fits);
    out.pos += fits;
    std::memcpy(s.owed, buffer + fits, r.produced - fits);
    s.owed_given = 0;
    s.owed_length = static_cast<std::uint8_t>(r.produced - fits);
    return r.consumed;
}

kobic_result decode(DecoderState& s, kobic_in& in, kobic_out& out, bool last)
{
    if (!s.header_done) {
        const Header header = take_header(s, in, last);
        if (header == Header::refused)
            return KOBIC_NOT_KOBIC;
        if (header == Header::incomplete)
            return KOBIC_OK;  // all the input is taken
    }
    for (;;) {
        if (!give_owed(s, out))
            return KOBIC_OUTPUT_FULL;
        const std::span<const std::uint8_t> input = api::rest_of(in);
        if (input.empty())
            break;
        const std::size_t room = out.size - out.pos;
        if (room < kExpandMinOutput) {
            in.pos += expand_with_little_room(s, input, out);
            continue;
        }
        if (between_packets(s.expand) && starts_with_zero_block(input)) {
            const std::size_t blocks = count_zero_blocks(input);
            const std::size_t fit = room / kBlockSize;
            const std::size_t n = blocks < fit ? blocks : fit;
            if (n > 0) {
                std::memset(static_cast<std::uint8_t*>(out.dst) + out.pos, 0, n * kBlockSize);
                out.pos += n * kBlockSize;
                in.pos += n * kZeroBlockPacketsLength;
                continue;
            }
        }
        const ExpandResult r = expand(input, api::room_of(out), s.expand);
        in.pos += r.consumed;
        out.pos += r.produced;
    }
    if (!last)
        return KOBIC_OK;
    if (!between_packets(s.expand))
        return KOBIC_CUT;
    s.ended = 1;
    return KOBIC_OK;
}

}  // namespace
}  // namespace kobic

using kobic::DecoderState;

void kobic_decoder_init(kobic_decoder* decoder)
{
    if (decoder != nullptr)
        kobic::api::set_up<DecoderState>(*decoder);
}

kobic_result kobic_decode_stream(kobic_decoder* decoder, kobic_in* in, kobic_out* out, int last)
{
    return kobic::api::stream_call<DecoderState>(decoder, in, out, last, [](DecoderState& s, kobic_in& i, kobic_out& o, bool l) {
        return kobic::decode(s, i, o, l);
    });
}
