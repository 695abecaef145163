// Strings and the clock. A string's text runs to its end marker or zero
// byte; its raw bytes are everything before the zero byte (for a literal,
// the rest of the cleaned line after its closing quote too).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <utility>

#include "applet/functions.h"
#include "platform/limits.h"

namespace {

constexpr ARGSPEC COPY{2, 2, "$s"};
constexpr ARGSPEC SUBSTRING{4, 4, "$sii"};
constexpr ARGSPEC FROM_INTEGER{2, 2, "$i"};
constexpr ARGSPEC DESTINATION{1, 1, "$"};
constexpr ARGSPEC SOURCE{1, 1, "s"};
constexpr ARGSPEC TWO_SOURCES{2, 2, "s"};
constexpr ARGSPEC CHARACTER_AT{2, 2, "si"};

size_t RawLength(const char* text) { return std::strlen(text); }

// The string variable a destination (taken as argument 0) names: its index,
// or -1 when there is none to change (undeclared: left alone without an
// error; another kind of variable: code 10). While an error is recorded the
// search finds nothing.
int Destination(APPLET* applet, uint32_t name)
{
    const int index = APPLETLookUpVariable(applet, name);
    if (index < 0)
        return -1;
    if (!(applet->variables[index].type & VALUE_STRINGREF)) {
        APPLETRecord(applet, APPLET_BAD_ASSIGNMENT);
        return -1;
    }
    return index;
}

// Stores the bytes of `text` then those of `more` (and zeros after them)
// into the variable in a new buffer of their length plus 16; the old buffer
// goes. Code 2, and the old buffer kept, when no buffer can be had or the
// string would be too long.
void Store(APPLET* applet, int index, const char* text, size_t length, const char* more = nullptr,
           size_t moreLength = 0)
{
    if (length > APPLET_MAX_STRING_BYTES - 16 || moreLength > APPLET_MAX_STRING_BYTES - 16 - length) {
        APPLETRecord(applet, APPLET_NO_MEMORY);
        return;
    }
    auto* buffer = static_cast<char*>(APPLETAllocHeld(applet, length + moreLength + 16));
    if (buffer == nullptr)
        return;
    if (length)
        std::memcpy(buffer, text, length);
    if (moreLength)
        std::memcpy(buffer + length, more, moreLength);
    VALUE& variable = applet->variables[index];
    APPLETReleaseHeld(applet, reinterpret_cast<void*>(variable.value));
    variable.value = reinterpret_cast<intptr_t>(buffer);
}

// A formatted text (with its end marker) stored into the destination; the
// result is its length up to the zero byte less one, as the format wrote it.
template <typename Format>
int32_t Formatted(APPLETCALL& call, Format format)
{
    APPLET* applet = call.applet();
    const uint32_t name = call.Ref(0, VALUE_STRINGREF);
    char text[64] = {};
    format(call, text, sizeof text);
    const int index = Destination(applet, name);
    const int32_t written = static_cast<int32_t>(std::strlen(text)) - 1;
    if (index >= 0)
        Store(applet, index, text, std::strlen(text));
    return written;
}

char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// strupr and strlwr: the destination's own text, in place.
int32_t ChangeCase(APPLETCALL& call, char (*change)(char))
{
    APPLET* applet = call.applet();
    const int index = Destination(applet, call.Ref(0, VALUE_STRINGREF));
    if (index >= 0) {
        char* text = reinterpret_cast<char*>(applet->variables[index].value);
        for (size_t i = 0, n = APPLETGetStringLength(text); i < n; ++i)
            text[i] = change(text[i]);
    }
    return 1;
}

// strcmp and strcmpi: the first bytes of both texts, as many as the shorter
// has, compared.
int32_t Compare(APPLETCALL& call, char (*fold)(char))
{
    const char* a = call.Str(0);
    const char* b = call.Str(1);
    if (a == nullptr || b == nullptr)
        return 0;
    const size_t n = std::min(APPLETGetStringLength(a), APPLETGetStringLength(b));
    for (size_t i = 0; i < n; ++i)
        if (fold(a[i]) != fold(b[i]))
            return 0;
    return 1;
}

char Same(char c) { return c; }

}  // namespace

// The source's raw bytes: up to its zero byte.
int32_t APPLETStrCpy(APPLETCALL& call, HWND)
{
    APPLET* applet = call.applet();
    const uint32_t name = call.Ref(0, VALUE_STRINGREF);
    const char* source = call.Str(1);
    const int index = Destination(applet, name);
    if (source && index >= 0)
        Store(applet, index, source, RawLength(source));
    return 1;
}

int32_t APPLETStrCat(APPLETCALL& call, HWND)
{
    APPLET* applet = call.applet();
    const uint32_t name = call.Ref(0, VALUE_STRINGREF);
    const char* source = call.Str(1);
    const int index = Destination(applet, name);
    if (source && index >= 0) {
        const char* text = reinterpret_cast<const char*>(applet->variables[index].value);
        const size_t kept = APPLETGetStringLength(text);
        const size_t added = RawLength(source);
        if (kept + added > APPLET_MAX_STRING_BYTES) {
            APPLETRecord(applet, APPLET_NO_MEMORY);
            return 1;
        }
        Store(applet, index, text, kept, source, added);
    }
    return 1;
}

// The bytes from `from` up to `to` (swapped when the wrong way round), each
// limited to the source's raw length less 2. A source shorter than 2 bytes
// gives the empty string.
int32_t APPLETStrSub(APPLETCALL& call, HWND)
{
    APPLET* applet = call.applet();
    const uint32_t name = call.Ref(0, VALUE_STRINGREF);
    const char* source = call.Str(1);
    uint32_t from = static_cast<uint32_t>(call.Int(2));
    uint32_t to = static_cast<uint32_t>(call.Int(3));
    const int index = Destination(applet, name);
    if (source == nullptr)
        return 0;
    const size_t raw = RawLength(source);
    const uint32_t last = raw >= 2 ? static_cast<uint32_t>(raw - 2) : 0;
    if (from >= last)
        from = last;
    if (to >= last)
        to = last;
    if (to < from)
        std::swap(from, to);
    const uint32_t taken = to - from;
    if (index >= 0) {
        const char marker = TEXT_END_MARKER;
        Store(applet, index, source + from, taken, &marker, 1);
    }
    return static_cast<int32_t>(taken);
}

int32_t APPLETStrFromInt(APPLETCALL& call, HWND)
{
    return Formatted(call, [](APPLETCALL& c, char* text, size_t size) {
        std::snprintf(text, size, "%d%c", c.Int(1), TEXT_END_MARKER);
    });
}

int32_t APPLETStrFromChar(APPLETCALL& call, HWND)
{
    return Formatted(call, [](APPLETCALL& c, char* text, size_t) {
        text[0] = static_cast<char>(c.Int(1) & 0xFF);
        text[1] = TEXT_END_MARKER;
        text[2] = '\0';
    });
}

int32_t APPLETStrGetTime(APPLETCALL& call, HWND)
{
    return Formatted(call, [](APPLETCALL&, char* text, size_t size) {
        const std::time_t now = std::time(nullptr);
        const char* written = std::ctime(&now);
        std::snprintf(text, size, "%24.24s%c", written ? written : "", TEXT_END_MARKER);
    });
}

int32_t APPLETStrLen(APPLETCALL& call, HWND)
{
    const char* text = call.Str(0);
    if (text == nullptr)
        return 0;
    const char* marker = std::strchr(text, TEXT_END_MARKER);
    return marker ? static_cast<int32_t>(marker - text) : 0;
}

int32_t APPLETStrCmp(APPLETCALL& call, HWND) { return Compare(call, Same); }
int32_t APPLETStrCmpI(APPLETCALL& call, HWND) { return Compare(call, AsciiLower); }

// The position is kept within the raw bytes before the last one; a source
// shorter than 2 bytes gives 0.
int32_t APPLETStrGetChar(APPLETCALL& call, HWND)
{
    const char* source = call.Str(0);
    int32_t position = call.Int(1);
    if (source == nullptr)
        return 0;
    const size_t raw = RawLength(source);
    if (raw < 2)
        return 0;
    const auto last = static_cast<int32_t>(raw - 2);
    if (position > last)
        position = last;
    if (position < 0)
        position = 0;
    return static_cast<unsigned char>(source[position]);
}

int32_t APPLETStrUpr(APPLETCALL& call, HWND) { return ChangeCase(call, AsciiUpper); }
int32_t APPLETStrLwr(APPLETCALL& call, HWND) { return ChangeCase(call, AsciiLower); }

int32_t APPLETGetSystemTime(APPLETCALL&, HWND) { return static_cast<int32_t>(static_cast<uint32_t>(std::time(nullptr))); }

namespace {

const APPLETFUNCTION rows[] = {
    Builtin("strcpy", APPLETStrCpy, COPY, 1, "strcpy($d, s): the source's raw bytes into the destination"),
    Builtin("strcat", APPLETStrCat, COPY, 1, "strcat($d, s): the destination's text, then the source's raw bytes"),
    Builtin("strsub", APPLETStrSub, SUBSTRING, 16,
            "strsub($d, s, from, to): the bytes from `from` up to `to` into the destination; the result is their count"),
    Builtin("strfromint", APPLETStrFromInt, FROM_INTEGER, -1, "strfromint($d, n): n in decimal"),
    Builtin("strfromchar", APPLETStrFromChar, FROM_INTEGER, -1,
            "strfromchar($d, code): the character of the code's low 8 bits"),
    Builtin("strgettime", APPLETStrGetTime, DESTINATION, -1,
            "strgettime($d): the local time as ctime writes it, in 24 characters"),
    Builtin("strlen", APPLETStrLen, SOURCE, 0, "strlen(s): the bytes before the end marker; 0 without one"),
    Builtin("strcmp", APPLETStrCmp, TWO_SOURCES, 0, "strcmp(a, b): 1 when the texts agree as far as the shorter goes"),
    Builtin("strcmpi", APPLETStrCmpI, TWO_SOURCES, 0, "strcmpi(a, b): strcmp, ignoring the letter case"),
    Builtin("strgetchar", APPLETStrGetChar, CHARACTER_AT, 0, "strgetchar(s, position): the byte there, 0 to 255"),
    Builtin("strupr", APPLETStrUpr, DESTINATION, 1, "strupr($d): the variable's text in capitals"),
    Builtin("strlwr", APPLETStrLwr, DESTINATION, 1, "strlwr($d): the variable's text in small letters"),
    Builtin("getsystemtime", APPLETGetSystemTime, NO_ARGUMENTS, 0, "getsystemtime(): seconds since 1970-01-01 00:00 UTC",
            BUILTIN_WORKS_WHEN_REFUSED),
};

}  // namespace

const APPLETFAMILY appletStringFunctions = {rows, sizeof rows / sizeof rows[0]};
