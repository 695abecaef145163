/*
 * Builds text helpers on the platform's conversions: a lossy conversion to code page 1252, the
 * choice between that code page and UTF-8 for stored text and its reverse, and cutting UTF-8 at a
 * character boundary.
 */
#include "text/codepage.h"

#include <cstdint>

std::string ShowTextLossy(std::string utf8)
{
    std::string bytes, reason;
    size_t at = 0;
    // Each failure swaps the offending character for '?' and converts the whole text again; e.g.
    // "a😀b" fails at offset 1, its four bytes become '?', and the retry gives "a?b".
    while (!ShowTextFromUtf8(utf8, &bytes, &at, &reason)) {
        // The whole character (or the one byte that is not UTF-8) goes.
        size_t end = at + 1;
        while (end < utf8.size() && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80)
            ++end;
        utf8.replace(at, end - at, "?");
    }
    return bytes;
}

namespace {

// Whether `text` is well-formed UTF-8 (no overlong forms, surrogates or
// code points past U+10FFFF).
bool IsUtf8(const std::string& text)
{
    size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        const size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (n == 0 || i + n > text.size())
            return false;
        uint32_t code = n == 1 ? c : c & (0x7F >> n);
        for (size_t k = 1; k < n; ++k) {
            const auto b = static_cast<unsigned char>(text[i + k]);
            if ((b & 0xC0) != 0x80)
                return false;
            code = code << 6 | (b & 0x3F);
        }
        // least[n] is the smallest code point that needs n bytes, so C0 80 (U+0000 in two bytes)
        // is refused as overlong.
        static const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < least[n] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += n;
    }
    return true;
}

}  // namespace

SHOWTEXT StoredShowText(const std::string& utf8)
{
    std::string bytes, reason;
    size_t at = 0;
    if (ShowTextFromUtf8(utf8, &bytes, &at, &reason))
        return SHOWTEXT{bytes, false};
    if (IsUtf8(utf8))
        return SHOWTEXT{utf8, true};
    return SHOWTEXT{ShowTextLossy(utf8), false};
}

std::string Utf8FromStoredText(const std::string& bytes, bool utf8)
{
    if (!utf8)
        return Utf8FromShowText(bytes);
    return IsUtf8(bytes) ? bytes : Utf8FromShowText(ShowTextLossy(bytes));
}

size_t Utf8Cut(const std::string& text, size_t most)
{
    if (text.size() <= most)
        return text.size();
    size_t cut = most;
    // Steps back over continuation bytes so that text[cut] starts a character; e.g. "aé" (61 C3
    // A9) with most 2 cuts to 1, since byte 2 continues é.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return cut;
}
