/*
 * Turns a block's stored bytes into wide text and picks a font that can draw that text.
 * CreateFontWithLetters tries three faces in turn: the wanted face, then the face this thread
 * found last, then each installed TrueType face gathered by CollectFace, in enumeration order.
 * FaceHasLetters makes each candidate font, selects it and asks FontHasLetters. The first face
 * with a glyph for every drawable letter is used. When fontFallback is off, the wanted font is
 * returned without any search.
 */
#include "player/letters.h"

#include <cwctype>
#include <vector>

#include "platform/gdi_guards.h"

bool fontFallback = true;

std::wstring WideShowText(const char* bytes, size_t length, bool utf8)
{
    if (bytes == nullptr || length == 0)
        return std::wstring();
    // The input is capped at 1 << 20 bytes, so the length always fits the int that
    // MultiByteToWideChar takes.
    const int n = static_cast<int>(std::min<size_t>(length, 1u << 20));
    const UINT page = utf8 ? CP_UTF8 : 1252;
    // The first call only measures the result; the second call fills it.
    const int wide = MultiByteToWideChar(page, 0, bytes, n, nullptr, 0);
    if (wide <= 0)
        return std::wstring();
    std::wstring text(static_cast<size_t>(wide), L'\0');
    MultiByteToWideChar(page, 0, bytes, n, &text[0], wide);
    // A text stored with its terminator.
    while (!text.empty() && text.back() == L'\0')
        text.pop_back();
    return text;
}

bool FontHasLetters(HDC dc, const std::wstring& text)
{
    if (text.empty())
        return true;
    std::vector<WORD> glyphs(text.size());
    // GGI_MARK_NONEXISTING_GLYPHS marks each letter the font lacks with 0xFFFF.
    if (GetGlyphIndicesW(dc, text.c_str(), static_cast<int>(text.size()), glyphs.data(),
                         GGI_MARK_NONEXISTING_GLYPHS) == GDI_ERROR)
        return true;   // it cannot say: the font stays
    // For example, "a" followed by U+4E2D in Arial gives a second index of 0xFFFF, so the font
    // counts as lacking letters.
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        // Spaces and controls draw nothing; surrogate halves have no glyph
        // of their own here.
        if (glyphs[i] == 0xFFFF && !std::iswspace(c) && c >= 0x20 && (c < 0xD800 || c > 0xDFFF))
            return false;
    }
    return true;
}

namespace {

int CALLBACK CollectFace(const LOGFONTW* font, const TEXTMETRICW*, DWORD type, LPARAM list)
{
    auto* faces = reinterpret_cast<std::vector<std::wstring>*>(list);
    const std::wstring face = font->lfFaceName;
    // Faces for vertical writing start with '@'; bitmap fonts do not scale.
    if (!face.empty() && face[0] != L'@' && (type & TRUETYPE_FONTTYPE) != 0) {
        // One family can be reported once per character set, so a face already in the list is
        // skipped.
        for (const std::wstring& f : *faces)
            if (f == face)
                return 1;
        faces->push_back(face);
    }
    // Returning nonzero keeps the enumeration going.
    return 1;
}

bool FaceHasLetters(HDC dc, const LOGFONTW& wanted, const std::wstring& face, const std::wstring& text)
{
    LOGFONTW font = wanted;
    lstrcpynW(font.lfFaceName, face.c_str(), LF_FACESIZE);
    GdiObjectGuard<HFONT> candidate(CreateFontIndirectW(&font));
    SelectGuard using_(dc, candidate.get());
    // A font that could not be selected counts as lacking the letters. The guards release the
    // candidate font on return.
    return using_ && FontHasLetters(dc, text);
}

}  // namespace

HFONT CreateFontWithLetters(HDC dc, const LOGFONTW& wanted, const std::wstring& text)
{
    if (!fontFallback || FaceHasLetters(dc, wanted, wanted.lfFaceName, text))
        return CreateFontIndirectW(&wanted);
    // The face found last time first: a show's captions are mostly of one
    // script.
    static thread_local std::wstring found;
    // `found` is per thread, so threads drawing captions at the same time do not overwrite each
    // other's remembered face.
    if (!found.empty() && FaceHasLetters(dc, wanted, found, text)) {
        LOGFONTW font = wanted;
        lstrcpynW(font.lfFaceName, found.c_str(), LF_FACESIZE);
        return CreateFontIndirectW(&font);
    }
    std::vector<std::wstring> faces;
    LOGFONTW all{};
    all.lfCharSet = DEFAULT_CHARSET;
    // An empty face name with DEFAULT_CHARSET asks for every installed family.
    EnumFontFamiliesExW(dc, &all, CollectFace, reinterpret_cast<LPARAM>(&faces), 0);
    for (const std::wstring& face : faces)
        if (FaceHasLetters(dc, wanted, face, text)) {
            found = face;
            LOGFONTW font = wanted;
            lstrcpynW(font.lfFaceName, face.c_str(), LF_FACESIZE);
            return CreateFontIndirectW(&font);
        }
    // When no installed face has all the letters, the wanted font is used, and the missing letters
    // draw as that font draws them.
    return CreateFontIndirectW(&wanted);
}
