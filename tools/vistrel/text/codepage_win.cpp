// The code page conversions through Windows' own tables.
#include <windows.h>

#include <cstdio>

#include "text/codepage.h"

namespace {

constexpr UINT SHOW_CODE_PAGE = 1252;

// The bytes Windows-1252 leaves undefined, kept as the C1 controls of the
// same value.
bool IsUndefinedByte(unsigned char b) { return b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D; }

// The UTF-8 sequence at `at` as one code point: its length, 0 when the
// bytes there are not UTF-8.
int Sequence(const std::string& text, size_t at, uint32_t* code)
{
    const auto b0 = static_cast<unsigned char>(text[at]);
    // Lead bytes 0xC0, 0xC1 and 0xF5 upward get length 0 at once, as they only begin overlong or
    // out-of-range forms; a stray continuation byte also gives 0.
    const int length = b0 < 0x80 ? 1 : b0 >= 0xF0 && b0 < 0xF5 ? 4 : b0 >= 0xE0 && b0 < 0xF0 ? 3 : b0 >= 0xC2 && b0 < 0xE0 ? 2 : 0;
    if (length == 0 || at + static_cast<size_t>(length) > text.size())
        return 0;
    // Windows checks overlong forms, surrogates and the end of Unicode.
    wchar_t wide[2];
    const int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data() + at, length, wide, 2);
    // One UTF-16 unit is the code point itself; two are a surrogate pair, e.g. D83D DE00 gives
    // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    if (units == 1)
        *code = wide[0];
    else if (units == 2)
        *code = 0x10000 + ((static_cast<uint32_t>(wide[0]) - 0xD800) << 10) + (static_cast<uint32_t>(wide[1]) - 0xDC00);
    else
        return 0;
    return length;
}

}  // namespace

std::string Utf8FromShowText(const std::string& bytes)
{
    std::string out;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        // Bytes below 0x80 and the five undefined bytes keep their value as the UTF-16 unit, so
        // 0x81 becomes U+0081 (C2 81 in UTF-8); other high bytes go through code page 1252, e.g.
        // 0x80 to U+20AC.
        wchar_t wide = b;
        if (b >= 0x80 && !IsUndefinedByte(b) && MultiByteToWideChar(SHOW_CODE_PAGE, 0, &c, 1, &wide, 1) != 1)
            wide = L'?';
        char utf8[4];
        const int n = WideCharToMultiByte(CP_UTF8, 0, &wide, 1, utf8, sizeof utf8, nullptr, nullptr);
        out.append(utf8, static_cast<size_t>(n > 0 ? n : 0));
    }
    return out;
}

bool ShowTextFromUtf8(const std::string& text, std::string* bytes, size_t* badAt, std::string* reason)
{
    bytes->clear();
    // Converts one character at a time, so badAt points at the start of the first sequence that
    // fails.
    for (size_t at = 0; at < text.size();) {
        uint32_t code = 0;
        const int length = Sequence(text, at, &code);
        if (length == 0) {
            *badAt = at;
            *reason = "not UTF-8 text";
            return false;
        }
        char byte = 0;
        BOOL lacked = FALSE;
        // ASCII and the five C1 controls map back to their own byte, the reverse of
        // Utf8FromShowText.
        if (code < 0x80 || (code < 0x100 && IsUndefinedByte(static_cast<unsigned char>(code)))) {
            byte = static_cast<char>(code);
        } else {
            const wchar_t wide = static_cast<wchar_t>(code);
            // Code points past U+FFFF cannot be in the code page; WC_NO_BEST_FIT_CHARS stops
            // Windows from substituting a look-alike, so lacked reports any character without an
            // exact byte.
            if (code > 0xFFFF ||
                WideCharToMultiByte(SHOW_CODE_PAGE, WC_NO_BEST_FIT_CHARS, &wide, 1, &byte, 1, nullptr, &lacked) != 1)
                lacked = TRUE;
        }
        if (lacked) {
            *badAt = at;
            char name[16];
            std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(code));
            *reason = std::string("the character ") + text.substr(at, static_cast<size_t>(length)) + " (" + name +
                      ") is not in the Windows code page 1252 that shows are written in";
            return false;
        }
        *bytes += byte;
        at += static_cast<size_t>(length);
    }
    return true;
}
