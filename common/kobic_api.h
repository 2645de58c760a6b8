// What the library's calls (include/kobic.h) share: the face's declarations,
// exported from the library's objects, which are built with hidden visibility
// so that nothing else is; the checks of a caller's buffers; and the way a
// caller's state words hold the library's state.
#pragma once

#pragma GCC visibility push(default)
#include <kobic.h>
#pragma GCC visibility pop

#include <cstddef>
#include <cstdint>
#include <new>
#include <span>

namespace kobic::api {

// A buffer is a null pointer with a size only by the caller's mistake.
inline bool is_bad(const void* p, std::size_t size) { return p == nullptr && size != 0; }
inline bool is_bad(const kobic_in* in) { return in == nullptr || is_bad(in->src, in->size) || in->pos > in->size; }
inline bool is_bad(const kobic_out* out) { return out == nullptr || is_bad(out->dst, out->size) || out->pos > out->size; }

// The input not yet taken, and the output's room.
inline std::span<const std::uint8_t> rest_of(const kobic_in& in)
{
    return in.size == 0 ? std::span<const std::uint8_t>{}
                        : std::span(static_cast<const std::uint8_t*>(in.src) + in.pos, in.size - in.pos);
}
inline std::span<std::uint8_t> room_of(const kobic_out& out)
{
    return out.size == 0 ? std::span<std::uint8_t>{} : std::span(static_cast<std::uint8_t*>(out.dst) + out.pos, out.size - out.pos);
}

// The library's state `Inner`, made in a caller's state words by set_up and
// reached through them by state_of. Its members are bytes and 16-bit words
// (the codec's ExpandState too), so its size and alignment are the same on
// every machine; the caller's words are fixed in the header.
template <class Inner, class Outer>
Inner& set_up(Outer& outer)
{
    static_assert(sizeof(Inner) <= sizeof outer.words, "the state words in kobic.h are too few");
    static_assert(alignof(Inner) <= alignof(std::uint64_t), "the state words in kobic.h are not aligned for it");
    return *::new (static_cast<void*>(outer.words)) Inner{};
}

template <class Inner, class Outer>
Inner& state_of(Outer& outer)
{
    return *std::launder(reinterpret_cast<Inner*>(outer.words));
}

}  // namespace kobic::api
