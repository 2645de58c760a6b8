// The library's release and the texts of its results.
#include "library/kobic_api.h"

#include <cstring>

#define KOBIC_TEXT(x) #x
#define KOBIC_VERSION_TEXT(major, minor, patch) KOBIC_TEXT(major) "." KOBIC_TEXT(minor) "." KOBIC_TEXT(patch)

const char* kobic_version(void)
{
    return KOBIC_VERSION_TEXT(KOBIC_VERSION_MAJOR, KOBIC_VERSION_MINOR, KOBIC_VERSION_PATCH);
}

unsigned kobic_version_number(void)
{
    return KOBIC_VERSION_NUMBER;
}

const char* kobic_result_text(kobic_result result)
{
    // A C caller may pass any int, which C++ may not read as the enumeration:
    // its bytes are read as an integer of the same size.
    unsigned value = 0;
    static_assert(sizeof value == sizeof result);
    std::memcpy(&value, &result, sizeof value);
    switch (value) {
    case KOBIC_OK:
        return "done";
    case KOBIC_OUTPUT_FULL:
        return "the output is full and more is to come";
    case KOBIC_NOT_KOBIC:
        return "not a KOBIC stream";
    case KOBIC_CUT:
        return "the stream ends inside a packet";
    case KOBIC_BAD_CALL:
        return "a null pointer with a size, or a state that has ended";
    }
    return "unknown result";
}
