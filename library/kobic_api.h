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
#include <cstring>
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

// Copies as many of `bytes` into `out` as it has room for, and returns how many.
inline std::size_t give(std::span<const std::uint8_t> bytes, kobic_out& out)
{
    const std::size_t room = out.size - out.pos;
    const std::size_t n = bytes.size() < room ? bytes.size() : room;
    if (n > 0) {
        std::memcpy(static_cast<std::uint8_t*>(out.dst) + out.pos, bytes.data(), n);
        out.pos += n;
    }
    return n;
}

// The library's state `Inner`, made in a caller's state words by set_up and
// reached through them by state_of. Its members are bytes and 16-bit words
// (the codec's ExpandState too), so its size and alignment are the same on
// every machine; the caller's words are fixed in the header. A fresh state is
// all zeros, so that a state the caller filled with zeros is a fresh one too:
// whatever it must hold at the start it takes on its first call.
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

// How every streaming call begins and ends: a state that has ended, a bad
// buffer, or a call without `last` after one with it is a bad call, and ends
// the state; so does any result of `work` but OK and OUTPUT_FULL. (`work`, like
// one_shot's calls below, is a lambda at each call, so that no call goes
// through a function pointer, which the undefined-behaviour sanitizer would
// check with a part of its runtime that C programs do not link.)
template <class Inner, class Outer, class Work>
kobic_result stream_call(Outer* outer, kobic_in* in, kobic_out* out, int last, Work work)
{
    if (outer == nullptr)
        return KOBIC_BAD_CALL;
    Inner& s = state_of<Inner>(*outer);
    if (s.ended)
        return KOBIC_BAD_CALL;
    if (is_bad(in) || is_bad(out) || (s.last_seen && !last)) {
        s.ended = 1;
        return KOBIC_BAD_CALL;
    }
    s.last_seen = last != 0;
    const kobic_result result = work(s, *in, *out, last != 0);
    if (result != KOBIC_OK && result != KOBIC_OUTPUT_FULL)
        s.ended = 1;
    return result;
}

// A one-shot call: the streaming one, from a state of its own, on all the
// input and output at once.
template <class Outer, class Init, class Stream>
kobic_result one_shot(Init init, Stream stream, void* dst, std::size_t capacity, const void* src, std::size_t size,
                      std::size_t* written)
{
    if (written != nullptr)
        *written = 0;
    if (is_bad(dst, capacity) || is_bad(src, size))
        return KOBIC_BAD_CALL;
    Outer state;
    init(&state);
    kobic_in in{src, size, 0};
    kobic_out out{dst, capacity, 0};
    const kobic_result result = stream(&state, &in, &out, 1);
    if (written != nullptr)
        *written = out.pos;
    return result;
}

}  // namespace kobic::api
