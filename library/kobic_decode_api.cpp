// The library's one-shot decoding calls: the whole stream at once, the size it
// decodes to and the version its header names. The decode is the streaming
// decoder's (library/kobic_decode_stream.cpp) in one call; the size is the
// packet walk's, which expands nothing.
#include "codec/decoder/header.h"
#include "codec/decoder/walk_packets.h"
#include "codec/stream_format.h"
#include "library/kobic_api.h"

namespace {

// An empty input becomes an empty span whatever `src` is, so a null pointer of size 0 is accepted.
// The callers run is_bad first, which rules out null with a size.
std::span<const std::uint8_t> stream_of(const void* src, std::size_t size)
{
    return size == 0 ? std::span<const std::uint8_t>{} : std::span(static_cast<const std::uint8_t*>(src), size);
}

}  // namespace

// The decoder state lives only inside one_shot, so after KOBIC_OUTPUT_FULL the decode cannot be
// resumed: a retry with a larger `dst` starts again from the first byte. `written` still tells how
// much was given.
kobic_result kobic_decode(void* dst, std::size_t capacity, const void* src, std::size_t size, std::size_t* written)
{
    return kobic::api::one_shot<kobic_decoder>([](kobic_decoder* d) { kobic_decoder_init(d); },
                                               [](kobic_decoder* d, kobic_in* i, kobic_out* o, int l) {
                                                   return kobic_decode_stream(d, i, o, l);
                                               },
                                               dst, capacity, src, size, written);
}

kobic_result kobic_decoded_size(const void* src, std::size_t size, std::uint64_t* decoded_size)
{
    // Zeroed before the checks, so that a refused call leaves 0 and not the caller's old value.
    if (decoded_size != nullptr)
        *decoded_size = 0;
    if (kobic::api::is_bad(src, size))
        return KOBIC_BAD_CALL;
    const std::span<const std::uint8_t> stream = stream_of(src, size);
    if (!kobic::check_header(stream).is_kobic)
        return KOBIC_NOT_KOBIC;
    kobic::ExpandState state;
    // subspan may not start past the end, so the offset is held to the stream's size.
    const std::uint64_t bytes =
        kobic::measure_packets(stream.subspan(size < kobic::kHeaderLength ? size : kobic::kHeaderLength), state);
    // Stored before the cut is judged: KOBIC_CUT comes with the size measured, not with 0.
    if (decoded_size != nullptr)
        *decoded_size = bytes;
    return between_packets(state) ? KOBIC_OK : KOBIC_CUT;
}

kobic_result kobic_stream_version(const void* src, std::size_t size, double* version)
{
    if (version != nullptr)
        *version = 0;
    if (kobic::api::is_bad(src, size))
        return KOBIC_BAD_CALL;
    const std::span<const std::uint8_t> stream = stream_of(src, size);
    // Only the header is checked here, so KOBIC_OK does not tell whether the packets after it are
    // complete.
    const kobic::HeaderCheck header = kobic::check_header(stream);
    if (!header.is_kobic)
        return KOBIC_NOT_KOBIC;
    if (version != nullptr)
        *version = header.version;
    return KOBIC_OK;
}
