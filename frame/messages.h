// Messages on standard error: the one way both programs speak to the user.
#pragma once

namespace kobic {

// Writes `format` with `argument` (a name as typed, UTF-8) in place of its
// one %s, if it has one, to standard error, in one write where it can. On a
// Windows console the text is shown as UTF-16, so that any name reads as typed.
void print_message(const char* format, const char* argument = nullptr);

}  // namespace kobic
