/*
 * Gives the C library's message text for an error number.
 */
#include <cstring>

#include "text/messages.h"

std::string SystemErrorText(uint32_t code) { return std::strerror(static_cast<int>(code)); }
