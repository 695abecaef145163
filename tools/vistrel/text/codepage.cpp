#include "text/codepage.h"

std::string ShowTextLossy(std::string utf8)
{
    std::string bytes, reason;
    size_t at = 0;
    while (!ShowTextFromUtf8(utf8, &bytes, &at, &reason)) {
        // The whole character (or the one byte that is not UTF-8) goes.
        size_t end = at + 1;
        while (end < utf8.size() && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80)
            ++end;
        utf8.replace(at, end - at, "?");
    }
    return bytes;
}
