/*
 * Quotes strings for JSON and TOML with one escaper that differs only in the hex case of
 * control-byte escapes, and formats colours as #RRGGBB.
 */
#include "text.h"

#include <cstdio>

namespace {

// Quotes `text`, escaping what `escapes` names and control bytes as
// `control` formats them.
std::string Quote(const std::string& text, const char* control)
{
    std::string out = "\"";
    for (unsigned char c : text) {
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
