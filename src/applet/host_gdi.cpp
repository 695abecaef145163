// The applets' host on Windows: GDI and USER calls, one drawing act each.
// Every act gets the window's drawing context, sets MM_TEXT, selects what
// it needs, draws, and selects the previous objects back before the
// context goes.
#include "applet/host_gdi.h"

#include "animation/animation.h"

#include "imaging/composite_gdi.h"
#include "imaging/dib.h"
#include "imaging/palette_gdi.h"
#include "platform/gdi_guards.h"
#include "platform/guards.h"

namespace {

// A window's drawing context in MM_TEXT.
class DrawingContext {
public:
    // Gets the window's drawing context and, only when one was obtained, sets MM_TEXT so one
    // logical unit is one pixel and y grows downward; every act below starts from this.
    explicit DrawingContext(HWND window) : dc_(window)
    {
        if (dc_)
            SetMapMode(dc_.get(), MM_TEXT);
    }
    HDC get() const { return dc_.get(); }
    // True only when the window gave a context; ScreenBits uses this to answer 0 instead of
    // querying a missing DC.
    explicit operator bool() const { return static_cast<bool>(dc_); }

private:
    WindowDcGuard dc_;
};

// The standard palette realised in a DC, on displays of 256 colours or
// fewer, so that GetNearestColor answers for it.
class NearestColours {
public:
    // The standard palette is realised only when `nearest` is set. `state_` starts zeroed and is
    // handed to the unrealise call in the destructor either way.
    NearestColours(HDC dc, bool nearest) : dc_(dc)
    {
        if (nearest) {
            uint8_t palette[PALETTE_BYTES];
            const int count = GetDefaultPalette(palette, nullptr, PALETTE_STANDARD);
            RealizeWindowPalette(dc, &state_, palette, count);
        }
    }
    ~NearestColours() { UnrealizeWindowPalette(dc_, &state_); }
    NearestColours(const NearestColours&) = delete;
    NearestColours& operator=(const NearestColours&) = delete;
    // With `nearest`, GetNearestColor maps the colour to the closest one the DC can show through
    // the realised palette; otherwise the colour passes through unchanged.
    COLORREF Of(COLORREF colour, bool nearest) const { return nearest ? GetNearestColor(dc_, colour) : colour; }

private:
    HDC dc_;
    PALSTATE state_{};
};

// `mode` goes straight to SetBkMode, whose TRANSPARENT and OPAQUE are 1 and 2.
void ApplyTextStyle(HDC dc, const APPLETTEXTSTYLE* style)
{
    SetTextColor(dc, style->fore);
    SetBkColor(dc, style->back);
    SetBkMode(dc, style->mode);
}

HFONT CreateAppletFont(int height, int escapement, int weight, int italic, int underline, const char* face)
{
    // Width 0 lets the font mapper choose the width for the height; orientation is left 0 beside
    // the escapement, strikeout is off, and precision, quality and pitch take their defaults.
    return CreateFontA(height, 0, escapement, 0, weight, italic, underline, FALSE, DEFAULT_CHARSET, 0, 0, 0, 0, face);
}

HBRUSH CreateAppletBrush(COLORREF colour) { return CreateSolidBrush(colour); }

HPEN CreateAppletPen(int style, int width, COLORREF colour) { return CreatePen(style, width, colour); }

// An independent copy from the object's own description.
HGDIOBJ CopyAppletObject(HGDIOBJ object)
{
    // Reads the object's logical description and builds a fresh object from it, so the copy can be
    // deleted independently of the source; any other object type, or a failed read, gives null.
    switch (GetObjectType(object)) {
    case OBJ_FONT: {
        LOGFONTA font{};
        return GetObjectA(object, sizeof font, &font) ? CreateFontIndirectA(&font) : nullptr;
    }
    case OBJ_PEN: {
        LOGPEN pen{};
        return GetObjectA(object, sizeof pen, &pen) ? CreatePenIndirect(&pen) : nullptr;
    }
    case OBJ_BRUSH: {
        LOGBRUSH brush{};
        return GetObjectA(object, sizeof brush, &brush) ? CreateBrushIndirect(&brush) : nullptr;
    }
    default:
        return nullptr;
    }
}

void DeleteAppletObject(HGDIOBJ object) { DeleteObject(object); }

int ScreenBits(HWND window)
{
    DrawingContext dc(window);
    // Bits per pixel across all planes, e.g. 1 plane × 32 bits = 32; 0 when no context could be
    // had.
    return dc ? GetDeviceCaps(dc.get(), PLANES) * GetDeviceCaps(dc.get(), BITSPIXEL) : 0;
}

COLORREF SysColour(int index) { return GetSysColor(index); }

void IconSize(int* width, int* height)
{
    *width = GetSystemMetrics(SM_CXICON);
    *height = GetSystemMetrics(SM_CYICON);
}

void Print(HWND window, const APPLETTEXTSTYLE* style, int x, int y, const APPLETTEXTPIECE* pieces, int count,
           POINT* ends)
{
    DrawingContext dc(window);
    SelectGuard font(dc.get(), style->font);
    ApplyTextStyle(dc.get(), style);
    // With TA_UPDATECP, TextOutA ignores its 0, 0 and draws at the current position, then moves it
    // past the text; that is what makes each piece start where the last ended, from the point
    // MoveToEx set.
    SetTextAlign(dc.get(), TA_UPDATECP);
    MoveToEx(dc.get(), x, y, nullptr);
    for (int i = 0; i < count; ++i) {
        // An empty piece draws nothing but still records a position, so its end equals the
        // previous piece's end; `ends` must hold `count` points.
        if (pieces[i].length > 0)
            TextOutA(dc.get(), 0, 0, pieces[i].text, pieces[i].length);
        GetCurrentPositionEx(dc.get(), &ends[i]);
    }
}

void Measure(HWND window, const char* text, int length, int* width, int* height)
{
    DrawingContext dc(window);
    SIZE size{};
    // No font is selected, so the context's default font is measured; if the call fails the size
    // stays 0 by 0.
    GetTextExtentPoint32A(dc.get(), text, length, &size);
    *width = size.cx;
    *height = size.cy;
}

int LayoutText(HWND window, HFONT font, RECT* box, unsigned flags, const char* text, int length)
{
    DrawingContext dc(window);
    SelectGuard select(dc.get(), font);
    // DT_CALCRECT makes DrawTextA draw nothing and instead move the box's bottom (and, for a
    // single line, its right) to fit the text, returning the height.
    return DrawTextA(dc.get(), text, length, box, flags | DT_CALCRECT);
}

int DrawTextIn(HWND window, const APPLETTEXTSTYLE* style, const RECT* box, unsigned flags, const char* text,
               int length)
{
    DrawingContext dc(window);
    SelectGuard font(dc.get(), style->font);
    ApplyTextStyle(dc.get(), style);
    // DrawTextA takes a writable rectangle, so a copy is passed and the caller's box stays as
    // given.
    RECT r = *box;
    return DrawTextA(dc.get(), text, length, &r, flags);
}

void Fill(HWND window, const RECT* rect, COLORREF colour, bool nearest)
{
    DrawingContext dc(window);
    // The palette is realised before the brush colour is chosen, so `Of` maps against it.
    NearestColours colours(dc.get(), nearest);
    RECT area;
    if (rect)
        area = *rect;
    else
        GetClientRect(window, &area);
    // FillRect takes the brush directly without selecting it; the guard deletes it once the fill
    // is done.
    GdiObjectGuard<HBRUSH> brush(CreateSolidBrush(colours.Of(colour, nearest)));
    FillRect(dc.get(), &area, brush.get());
}

void Shape(HWND window, const APPLETSHAPE* shape)
{
    DrawingContext dc(window);
    const int32_t* c = shape->coords;
    // A line uses only the pen, so no brush is selected for it.
    if (shape->kind == SHAPE_LINE) {
        SelectGuard pen(dc.get(), shape->pen);
        MoveToEx(dc.get(), c[0], c[1], nullptr);
        LineTo(dc.get(), c[2], c[3]);
        return;
    }
    // Filled shapes get the brush and a null pen, framed ones the pen and a null brush; the guards
    // put the previous objects back in reverse order when the function returns.
    SelectGuard brush(dc.get(), shape->filled ? static_cast<HGDIOBJ>(shape->brush) : GetStockObject(NULL_BRUSH));
    SelectGuard pen(dc.get(), shape->filled ? GetStockObject(NULL_PEN) : static_cast<HGDIOBJ>(shape->pen));
    switch (shape->kind) {
    case SHAPE_RECTANGLE: Rectangle(dc.get(), c[0], c[1], c[2], c[3]); break;
    case SHAPE_ELLIPSE: Ellipse(dc.get(), c[0], c[1], c[2], c[3]); break;
    case SHAPE_ROUNDRECT: RoundRect(dc.get(), c[0], c[1], c[2], c[3], c[4], c[5]); break;
    // c[4]..c[7] are the two radial points; GDI's default direction draws from the first
    // counter-clockwise to the second.
    case SHAPE_ARC: Arc(dc.get(), c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7]); break;
    case SHAPE_PIE: Pie(dc.get(), c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7]); break;
    case SHAPE_POLYGON: Polygon(dc.get(), shape->points, shape->count); break;
    // PolyBezier needs 3n + 1 points: a start, then three per curve.
    case SHAPE_BEZIER: PolyBezier(dc.get(), shape->points, static_cast<DWORD>(shape->count)); break;
    // Lines were handled above; the case keeps every kind listed in the switch.
    case SHAPE_LINE: break;
    }
}

COLORREF SetPixelTo(HWND window, int x, int y, COLORREF colour)
{
    DrawingContext dc(window);
    // Returns the colour actually set, which may differ from the one asked for, or -1 on failure.
    return SetPixel(dc.get(), x, y, colour);
}

COLORREF GetPixelAt(HWND window, int x, int y)
{
    DrawingContext dc(window);
    // GDI answers CLR_INVALID (0xFFFFFFFF) for a point outside the clipping region.
    return GetPixel(dc.get(), x, y);
}

void Edge(HWND window, RECT rect, unsigned edge, unsigned flags)
{
    DrawingContext dc(window);
    // The rectangle is taken by value, so flags such as BF_ADJUST change only this copy.
    DrawEdge(dc.get(), &rect, edge, flags);
}

void Bands(HWND window, const APPLETBAND* bands, int count)
{
    DrawingContext dc(window);
    for (int i = 0; i < count; ++i) {
        // One brush per band, deleted at the end of each pass.
        GdiObjectGuard<HBRUSH> brush(CreateSolidBrush(bands[i].colour));
        FillRect(dc.get(), &bands[i].rect, brush.get());
    }
}

int DrawSystemIcon(HWND window, int id, int x, int y)
{
    // A null instance loads a shared system icon by its ID, which is not destroyed afterwards.
    HICON icon = LoadIconA(nullptr, MAKEINTRESOURCEA(id));
    DrawingContext dc(window);
    if (icon)
        DrawIcon(dc.get(), x, y, icon);
    // Reports whether the icon loaded, not whether it was drawn.
    return icon != nullptr;
}

int DrawDib(HWND window, HGLOBAL dib, int x, int y, bool transparent, COLORREF colour)
{
    DrawingContext dc(window);
    GlobalLockGuard<BITMAPINFOHEADER> header(dib);
    if (!header)
        return 0;
    uint8_t palette[PALETTE_BYTES];
    GetDibPalette(header.get(), palette);
    const int bits = header->biBitCount;
    // Palette entries for the DIB: 1 << bits up to 8 bits (8 bits → 256, 4 → 16), none above.
    PaletteRealization realised(dc.get(), palette, bits <= 8 ? 1 << bits : 0);
    if (transparent) {
        ShowTransparentDib(dc.get(), nullptr, header.get(), x, y, static_cast<long>(colour));
        return 1;
    }
    // Opaque path: the DIB becomes a device bitmap copied through a memory DC at the header's
    // width and height; if either cannot be made, nothing is drawn but the result is still 1.
    GdiObjectGuard<HBITMAP> bitmap(CreateDeviceBitmap(dc.get(), header.get()));
    MemoryDcGuard memory(dc.get());
    if (bitmap && memory) {
        SelectGuard select(memory.get(), bitmap.get());
        BitBlt(dc.get(), x, y, header->biWidth, header->biHeight, memory.get(), 0, 0, SRCCOPY);
    }
    return 1;
}

HBITMAP CaptureArea(HWND window, RECT rect)
{
    DrawingContext dc(window);
    return CopyScreenToBitmap(dc.get(), rect);
}

int PutArea(HWND window, HBITMAP bitmap, int x, int y)
{
    DrawingContext dc(window);
    BITMAP size{};
    // The bitmap's own size gives the copy's extent; 0 when the handle is not a bitmap.
    if (!GetObjectA(bitmap, sizeof size, &size))
        return 0;
    MemoryDcGuard memory(dc.get());
    if (!memory)
        return 0;
    SelectGuard select(memory.get(), bitmap);
    return BitBlt(dc.get(), x, y, size.bmWidth, size.bmHeight, memory.get(), 0, 0, SRCCOPY);
}

// The abort entry stays this until the shell replaces it, so it never reports input.
int NoInput(HWND) { return 0; }

void SleepFor(unsigned milliseconds) { Sleep(milliseconds); }

void Beep(unsigned type) { MessageBeep(type); }

void EndAnimations(HWND window, unsigned long mask) { DestroyAllAnimations(window, mask); }

}  // namespace

// Positional initialisation: the order must follow the fields of APPLETHOST exactly. The table is
// not const, so the abort check can be filled in later.
APPLETHOST windowsAppletHost = {
    CreateAppletFont, CreateAppletBrush, CreateAppletPen, CopyAppletObject, DeleteAppletObject,
    ScreenBits,       SysColour,         IconSize,        Print,            Measure,
    LayoutText,       DrawTextIn,        Fill,            Shape,           SetPixelTo,       GetPixelAt,
    Edge,             Bands,             DrawSystemIcon,  DrawDib,          CaptureArea,
    PutArea,          NoInput,           SleepFor,        Beep,             EndAnimations,
};
