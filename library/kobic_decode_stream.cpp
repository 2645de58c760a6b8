// The library's streaming decoder, the bytes unkobic writes. With room in the
// caller's output, the stream is decoded straight into it by the decoder's
// driver (codec/decoder/decode_step.h), as unkobic's expanders decode it.
// expand needs kExpandMinOutput bytes of room for its wide stores; with
// less, it expands into a small buffer 127 bytes larger than the room, which
// it stops filling once the room's worth is there: what of its last packet
// does not fit in the room (127 bytes at most) is owed in the state.
#include "codec/decoder/decode_step.h"
#include "codec/decoder/expand.h"
#include "codec/decoder/header.h"
#include "codec/stream_format.h"
#include "library/kobic_api.h"

#include <cstring>

namespace kobic {
namespace {

struct DecoderState {
    ExpandState expand;
    HeaderBytes header;
    std::uint8_t header_done;
    std::uint8_t last_seen;
    std::uint8_t ended;
    std::uint8_t owed_given;
    std::uint8_t owed_length;
    std::uint8_t owed[kMaxCount];  // bytes expanded but not yet given
};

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
        std::size_t taken = 0;
        const HeaderTaken header = take_header(s.header, api::rest_of(in), taken, last);
        in.pos += taken;
        if (header == HeaderTaken::refused)
            return KOBIC_NOT_KOBIC;
        if (header == HeaderTaken::incomplete)
            return KOBIC_OK;  // all the input is taken
        s.header_done = 1;
    }
    for (;;) {
        if (!give_owed(s, out))
            return KOBIC_OUTPUT_FULL;
        const std::span<const std::uint8_t> input = api::rest_of(in);
        if (input.empty())
            break;
        const DecodeStep step = decode_step(input, api::room_of(out), s.expand, 0);
        if (step.out_short) {
            in.pos += expand_with_little_room(s, input, out);
            continue;
        }
        in.pos += step.consumed;
        out.pos += step.produced;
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
