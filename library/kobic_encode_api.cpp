// The library's encoder: the stream kobic writes, one 512-byte block at a
// time from the input's first byte. Whole blocks are packetised straight into
// the caller's output while it has room for a block's largest packets and the
// packetiser's slack; near its end, a block's packets wait in the state and go
// out as the room comes. The header waits there too, from the first call.
#include "codec/encoder/packetise.h"
#include "codec/stream_format.h"
#include "library/kobic_api.h"

#include <cstring>

namespace kobic {
namespace {

// Room for one block's packets, written with stores that overrun them.
constexpr std::size_t kBlockRoom = kMaxPackedBlock + kPacketiseSlack;

struct EncoderState {
    std::uint8_t block[kBlockSize];       // the input of a block not yet complete
    std::uint8_t waiting[kBlockRoom];     // the header, or a block's packets, not yet given
    std::uint16_t block_filled;           // bytes in `block`, below 512 between calls
    std::uint16_t waiting_given;
    std::uint16_t waiting_length;
    std::uint8_t last_seen;
    std::uint8_t ended;
    std::uint8_t header_taken;            // the header has gone into `waiting`
};

// Gives as much of the waiting bytes as `out` has room for; true once all are given.
bool give_waiting(EncoderState& s, kobic_out& out)
{
    const std::span<const std::uint8_t> left(s.waiting + s.waiting_given, s.waiting + s.waiting_length);
    s.waiting_given = static_cast<std::uint16_t>(s.waiting_given + api::give(left, out));
    return s.waiting_given == s.waiting_length;
}

// Packetises one block of 1 to 512 bytes into `out` when it has the room,
// into the waiting bytes otherwise.
void packetise_one(EncoderState& s, std::span<const std::uint8_t> block, kobic_out& out)
{
    if (out.size - out.pos >= max_packed_size(block.size()) + kPacketiseSlack) {
        out.pos += packetise_block(block, static_cast<std::uint8_t*>(out.dst) + out.pos);
        return;
    }
    s.waiting_length = static_cast<std::uint16_t>(packetise_block(block, s.waiting));
    s.waiting_given = 0;
}

kobic_result encode(EncoderState& s, kobic_in& in, kobic_out& out, bool last)
{
    // On the first call, not at set-up, so that a state of zeros is a fresh one.
    if (s.header_taken == 0) {
        static constexpr auto header = encoded_header();
        std::memcpy(s.waiting, header.data(), header.size());
        s.waiting_length = header.size();
        s.waiting_given = 0;
        s.header_taken = 1;
    }
    for (;;) {
        if (!give_waiting(s, out))
            return KOBIC_OUTPUT_FULL;
        const std::span<const std::uint8_t> input = api::rest_of(in);
        if (s.block_filled == 0 && input.size() >= kBlockSize) {
            // As many whole blocks as the output has room for, straight into it;
            // or, near its end, one block through the waiting bytes.
            const std::size_t room = out.size - out.pos;
            const std::size_t fit = room >= kBlockRoom ? (room - kPacketiseSlack) / kMaxPackedBlock : 0;
            const std::size_t blocks = input.size() / kBlockSize < fit ? input.size() / kBlockSize : fit;
            if (blocks > 0) {
                out.pos += packetise_blocks(input.first(blocks * kBlockSize), static_cast<std::uint8_t*>(out.dst) + out.pos);
                in.pos += blocks * kBlockSize;
            } else {
                packetise_one(s, input.first(kBlockSize), out);
                in.pos += kBlockSize;
            }
            continue;
        }
        // Fewer than 512 bytes towards the block at hand: they wait for the
        // rest of it, unless the input ends with them.
        const std::size_t missing = kBlockSize - s.block_filled;
        const std::size_t take = input.size() < missing ? input.size() : missing;
        if (take > 0)
            std::memcpy(s.block + s.block_filled, input.data(), take);
        s.block_filled = static_cast<std::uint16_t>(s.block_filled + take);
        in.pos += take;
        if (s.block_filled == kBlockSize || (last && s.block_filled > 0)) {
            packetise_one(s, std::span(s.block, s.block_filled), out);
            s.block_filled = 0;
            continue;
        }
        if (last)
            s.ended = 1;
        return KOBIC_OK;
    }
}

}  // namespace
}  // namespace kobic

using kobic::EncoderState;

void kobic_encoder_init(kobic_encoder* encoder)
{
    if (encoder != nullptr)
        kobic::api::set_up<EncoderState>(*encoder);
}

kobic_result kobic_encode_stream(kobic_encoder* encoder, kobic_in* in, kobic_out* out, int last)
{
    return kobic::api::stream_call<EncoderState>(encoder, in, out, last, [](EncoderState& s, kobic_in& i, kobic_out& o, bool l) {
        return kobic::encode(s, i, o, l);
    });
}

std::size_t kobic_encode_bound(std::size_t size)
{
    constexpr std::size_t most = static_cast<std::size_t>(-1);
    const std::size_t blocks = size / kobic::kBlockSize;
    const std::size_t rest = kobic::max_packed_size(size % kobic::kBlockSize);
    if (blocks > (most - kobic::kHeaderLength - rest) / kobic::kMaxPackedBlock)
        return 0;
    return kobic::kHeaderLength + blocks * kobic::kMaxPackedBlock + rest;
}

kobic_result kobic_encode(void* dst, std::size_t capacity, const void* src, std::size_t size, std::size_t* written)
{
    return kobic::api::one_shot<kobic_encoder>([](kobic_encoder* e) { kobic_encoder_init(e); },
                                               [](kobic_encoder* e, kobic_in* i, kobic_out* o, int l) {
                                                   return kobic_encode_stream(e, i, o, l);
                                               },
                                               dst, capacity, src, size, written);
}
