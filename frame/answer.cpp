/*
 * Hands the text, without its terminating zero, to write_output, then ends the process with status
 * 0.
 */
#include "frame/answer.h"

#include "frame/output_file.h"

#include <cstdint>
#include <cstring>
#include <span>
#include <unistd.h>

namespace kobic {

void answer(const char* text)
{
    Output standard_output;
    write_output(standard_output, std::span(reinterpret_cast<const std::uint8_t*>(text), std::strlen(text)));
    _exit(0);
}

}  // namespace kobic
