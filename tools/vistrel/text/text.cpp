#include "text/text.h"

#include <cstdio>

namespace {

// The length of the UTF-8 sequence at `at`, or 0 when the bytes there are
// not one.
size_t Utf8Length(const std::string& text, size_t at)
{
    const auto b = static_cast<unsigned char>(text[at]);
    const size_t length = b < 0x80 ? 1 : b >= 0xC2 && b < 0xE0 ? 2 : b >= 0xE0 && b < 0xF0 ? 3 : b >= 0xF0 && b < 0xF5 ? 4 : 0;
    if (length == 0 || at + length > text.size())
        return 0;
    for (size_t i = 1; i < length; ++i)
        if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80)
            return 0;
    // No overlong forms, surrogates or code points past U+10FFFF.
    const auto b1 = length > 1 ? static_cast<unsigned char>(text[at + 1]) : 0;
    if ((b == 0xE0 && b1 < 0xA0) || (b == 0xED && b1 >= 0xA0) || (b == 0xF0 && b1 < 0x90) || (b == 0xF4 && b1 >= 0x90))
        return 0;
    return length;
}

// Quotes UTF-8 `text`, escaping quotes, backslashes and control characters
// as `control` formats them; bytes that are not UTF-8 become U+FFFD, so
// that what is written is always UTF-8.
std::string Quote(const std::string& text, const char* control)
{
    std::string out = "\"";
    for (size_t at = 0; at < text.size();) {
        const auto c = static_cast<unsigned char>(text[at]);
        const size_t length = Utf8Length(text, at);
        if (length == 0) {
            out += "\xEF\xBF\xBD";
            ++at;
            continue;
        }
        if (length > 1) {
            // C1 controls (U+0080 to U+009F) are escaped too.
            const auto c1 = static_cast<unsigned char>(text[at + 1]);
            if (c == 0xC2 && c1 < 0xA0) {
                char escape[8];
                std::snprintf(escape, sizeof escape, control, c1);
                out += escape;
            } else {
                out.append(text, at, length);
            }
            at += length;
            continue;
        }
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 32 || c == 127) {
                char escape[8];
                std::snprintf(escape, sizeof escape, control, c);
                out += escape;
            } else {
                out += static_cast<char>(c);
            }
        }
        ++at;
    }
    return out + "\"";
}

}  // namespace

std::string JsonString(const std::string& text) { return Quote(text, "\\u%04x"); }

std::string TomlString(const std::string& text) { return Quote(text, "\\u%04X"); }

std::string HexColour(COLORREF colour)
{
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", GetRValue(colour), GetGValue(colour), GetBValue(colour));
    return text;
}
