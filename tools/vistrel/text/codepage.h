// Text between the show and the world: the text fields and payloads of a
// show are in Windows' ANSI code page 1252, as the player draws them;
// manifests, scripts on disk, the terminal and JSON are UTF-8.
#pragma once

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
