#include "frame/messages.h"

#include "frame/wide_names_windows.h"

#include <cstring>

namespace kobic {
namespace {

struct Message {
    char text[3 * kWideNameLength + 256];
    wchar_t wide[kWideNameLength + 256];
};

// The format with the argument in place of %s, cut short where it would not fit.
std::size_t compose(Message& m, const char* format, const char* argument)
{
    const char* mark = argument != nullptr ? std::strstr(format, "%s") : nullptr;
    std::size_t n = 0;
    auto add = [&](const char* text, std::size_t length) {
        const std::size_t room = sizeof m.text - 1 - n;
        const std::size_t take = length < room ? length : room;
        std::memcpy(m.text + n, text, take);
        n += take;
    };
    if (mark == nullptr) {
        add(format, std::strlen(format));
    } else {
        add(format, static_cast<std::size_t>(mark - format));
        add(argument, std::strlen(argument));
        add(mark + 2, std::strlen(mark + 2));
    }
    m.text[n] = 0;
    return n;
}

}  // namespace

void print_message(const char* format, const char* argument)
{
    // Once at the end of a run, or before its threads start: one buffer does.
    static Message m;
    const std::size_t n = compose(m, format, argument);
    const HANDLE err = handle_of(2);
    DWORD mode = 0, put = 0;
    if (GetConsoleMode(err, &mode) != 0) {
        const int units = MultiByteToWideChar(CP_UTF8, 0, m.text, static_cast<int>(n), m.wide,
                                              static_cast<int>(sizeof m.wide / sizeof m.wide[0]));
        if (units > 0)
            WriteConsoleW(err, m.wide, static_cast<DWORD>(units), &put, nullptr);
        return;
    }
    for (std::size_t at = 0; at < n; at += put) {
        if (WriteFile(err, m.text + at, static_cast<DWORD>(n - at), &put, nullptr) == 0 || put == 0)
            return;
    }
}

}  // namespace kobic
