// Text between the show and the world: the text fields and payloads of a
// show are in Windows' ANSI code page 1252, as the player draws them, or in
// UTF-8 where a block says so (a caption, a title the code page cannot
// hold); manifests, scripts on disk, the terminal and JSON are UTF-8.
#pragma once

#include <cstddef>
#include <string>

// Windows-1252 bytes as UTF-8. Every byte has a character: the five bytes
// the code page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) are the C1
// controls of the same value, as Windows maps them, so that any show text
// survives extract and build byte for byte.
std::string Utf8FromShowText(const std::string& bytes);

// UTF-8 text as Windows-1252 bytes. False when the text is not UTF-8 or
// holds a character the code page lacks; then `badAt` is the offset of the
// first such byte in `text` and `reason` says what is wrong.
bool ShowTextFromUtf8(const std::string& text, std::string* bytes, size_t* badAt, std::string* reason);

// UTF-8 text as Windows-1252 bytes, each character the code page lacks (and
// each byte that is not UTF-8) as '?': for names that come from files.
std::string ShowTextLossy(std::string utf8);

// A text as a show stores it: in code page 1252 when the code page holds
// it (so that such shows stay byte for byte what they were), else as UTF-8,
// which the block marks; bytes that are not UTF-8 become '?' in code page
// 1252.
struct SHOWTEXT {
    std::string bytes;
    bool utf8 = false;
};
SHOWTEXT StoredShowText(const std::string& utf8);

// A stored text as UTF-8: from code page 1252, or as it is when it is
// UTF-8 (bytes that are not become '?').
std::string Utf8FromStoredText(const std::string& bytes, bool utf8);

// The length of `text` cut to at most `most` bytes without cutting a UTF-8
// character in two.
size_t Utf8Cut(const std::string& text, size_t most);
