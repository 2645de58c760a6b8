/*
 * Prints through dprintf on descriptor 2, so that _exit leaves nothing unflushed.
 */
#include "frame/messages.h"

#include <cstdio>

namespace kobic {

void print_message(const char* format, const char* argument) { dprintf(2, format, argument); }

}  // namespace kobic
