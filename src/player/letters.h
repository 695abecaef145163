// Texts of the show as the screen draws them: wide characters from the
// bytes a block stores (code page 1252, or UTF-8 where the block says so),
// and a font that has their letters. Where the font asked for lacks some
// (Arial has no Chinese), another installed font that has all of them is
// taken, the same way on every system: font linking is not relied on.
#pragma once

#include <cstddef>
#include <string>

#include "platform/kernel.h"

// The stored text as wide characters; bytes that are not UTF-8 become
// U+FFFD.
std::wstring WideShowText(const char* bytes, size_t length, bool utf8);

// Whether the font selected into `dc` has a glyph for every letter of
// `text` (spaces and controls need none).
bool FontHasLetters(HDC dc, const std::wstring& text);

// A font like `wanted` whose letters `text` has: `wanted` itself when it has
// them all (or when no installed font has them all), else the first
// installed face that has them; the caller deletes it.
HFONT CreateFontWithLetters(HDC dc, const LOGFONTW& wanted, const std::wstring& text);

// Whether fonts are swapped for letters a font lacks; a test turns it off
// to see what the font asked for draws alone.
extern bool fontFallback;
