// The code page conversions through iconv.
#include "text/codepage.h"

#include <iconv.h>

#include <cerrno>
#include <cstdio>

namespace {

// The bytes Windows-1252 leaves undefined, which Windows maps to the C1
// controls of the same value; iconv knows them not.
bool IsUndefinedByte(unsigned char b) { return b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D; }

// One conversion, closed when it goes.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter()
    {
        if (cd_ != reinterpret_cast<iconv_t>(-1))
            iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts from `at` on into `out` until the end or a sequence it
    // cannot convert; the offset it stopped at, and errno's value then (0 at
    // the end).
    size_t Run(const std::string& in, size_t at, std::string* out, int* error)
    {
        *error = 0;
        if (cd_ == reinterpret_cast<iconv_t>(-1)) {
            *error = EINVAL;
            return at;
        }
        char* input = const_cast<char*>(in.data()) + at;
        size_t left = in.size() - at;
        while (left > 0) {
            char buffer[4096];
            char* output = buffer;
            size_t room = sizeof buffer;
            const size_t done = iconv(cd_, &input, &left, &output, &room);
            out->append(buffer, static_cast<size_t>(output - buffer));
            if (done == static_cast<size_t>(-1) && errno != E2BIG) {
                *error = errno;
                break;
            }
        }
        return static_cast<size_t>(input - in.data());
    }

private:
    iconv_t cd_;
};

}  // namespace

std::string Utf8FromShowText(const std::string& bytes)
{
    Converter convert("UTF-8", "WINDOWS-1252");
    std::string out;
    size_t at = 0;
    while (at < bytes.size()) {
        int error = 0;
        at = convert.Run(bytes, at, &out, &error);
        if (at >= bytes.size())
            break;
        // Only an undefined byte stops the conversion (or no converter at
        // all): it becomes its C1 control, anything else a '?'.
        const unsigned char b = static_cast<unsigned char>(bytes[at]);
        if (IsUndefinedByte(b)) {
            out += static_cast<char>(0xC2);
            out += static_cast<char>(b);
        } else {
            out += '?';
        }
        ++at;
    }
    return out;
}

bool ShowTextFromUtf8(const std::string& text, std::string* bytes, size_t* badAt, std::string* reason)
{
    Converter convert("WINDOWS-1252", "UTF-8");
    bytes->clear();
    size_t at = 0;
    while (at < text.size()) {
        int error = 0;
        at = convert.Run(text, at, bytes, &error);
        if (at >= text.size())
            break;
        const auto b0 = static_cast<unsigned char>(text[at]);
        const auto b1 = at + 1 < text.size() ? static_cast<unsigned char>(text[at + 1]) : 0;
        if (b0 == 0xC2 && IsUndefinedByte(b1)) {
            *bytes += static_cast<char>(b1);
            at += 2;
            continue;
        }
        *badAt = at;
        // A whole UTF-8 sequence that iconv read is a character the code
        // page lacks; anything else is not UTF-8.
        uint32_t code = 0;
        int length = b0 >= 0xF0 && b0 < 0xF5 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC2 && b0 < 0xE0 ? 2 : 0;
        bool whole = length > 0 && at + static_cast<size_t>(length) <= text.size();
        if (whole) {
            code = b0 & (0xFFu >> (length + 1));
            for (int i = 1; i < length; ++i) {
                const auto b = static_cast<unsigned char>(text[at + static_cast<size_t>(i)]);
                whole = whole && (b & 0xC0) == 0x80;
                code = code << 6 | (b & 0x3F);
            }
        }
        if (error == EILSEQ && whole) {
            char name[16];
            std::snprintf(name, sizeof name, "U+%04X", code);
            *reason = std::string("the character ") + text.substr(at, static_cast<size_t>(length)) + " (" + name +
                      ") is not in the Windows code page 1252 that shows are written in";
        } else {
            *reason = "not UTF-8 text";
        }
        return false;
    }
    return true;
}
