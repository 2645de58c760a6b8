// Test names made of the names of cases in tables.
#pragma once

#include <string>

namespace kobic::test {

// The case name's letters and digits, each word capitalised: "a hole, at
// the end" gives "AHoleAtTheEnd".
inline std::string case_name(const char* name)
{
    std::string out;
    bool upper = true;
    for (const char* p = name; *p != 0; ++p) {
        const char ch = *p;
        if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9')) {
            out += upper && ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch;
            upper = false;
        } else {
            upper = true;
        }
    }
    return out;
}

}  // namespace kobic::test
