/*
 * Draws packed DIBs on GDI device contexts and copies screen areas back into device bitmaps.
 * DrawBitmap draws a whole picture with a raster operation, realising its own palette. For
 * transparent drawing, ShowTransparentDib turns a COLORREF into the picture's own value, and
 * ShowMaskedDib builds a MASKEDPICTURE with CreateMaskedPicture, draws it with ShowMaskedPicture
 * and frees it with DeleteMaskedPicture. A MASKEDPICTURE must be created before it is shown, and
 * its two bitmaps belong to the caller until deleted. Guards put back selections and free DCs and
 * bitmaps on every early return.
 */
#include "imaging/composite_gdi.h"

#include "imaging/dib.h"
#include "imaging/mask.h"
#include "imaging/palette_gdi.h"
#include "platform/gdi_guards.h"
#include "platform/guards.h"

namespace {

// A packed DIB's header, colour table and bits as GDI takes them.
const BITMAPINFO* Info(const BITMAPINFOHEADER* dib) { return reinterpret_cast<const BITMAPINFO*>(dib); }

// The picture's value for a transparent COLORREF: the first table entry of
// that colour (-1 when there is none) or the colour itself at 24 bits.
long TransparentValue(const BITMAPINFOHEADER* picture, long colour)
{
    if (picture->biBitCount > 8)
        return colour;
    uint8_t palette[PALETTE_BYTES];
    const int count = GetDibPalette(picture, palette);
    // Walks the red, green and blue triples that GetDibPalette filled. The first match wins, so
    // duplicate entries give the lowest index.
    for (int i = 0; i < count; ++i)
        if (palette[3 * i] == GetRValue(colour) && palette[3 * i + 1] == GetGValue(colour) &&
            palette[3 * i + 2] == GetBValue(colour))
            return i;
    return -1;
}

}  // namespace

HBITMAP CreateDeviceBitmap(HDC dc, const BITMAPINFOHEADER* picture)
{
    return CreateDIBitmap(dc, picture, CBM_INIT, DibPixels(picture), Info(picture), DIB_RGB_COLORS);
}

int ShowTransparentDib(HDC dc, void*, const BITMAPINFOHEADER* picture, int x, int y, long transparent)
{
    // A header shorter than 40 bytes or with negative sizes gives 0 bytes, and nothing is drawn.
    if (DibBytes(picture) == 0)
        return 0;
    return ShowMaskedDib(dc, picture, x, y, TransparentValue(picture, transparent));
}

int CreateMaskedPicture(HDC dc, const BITMAPINFOHEADER* picture, long value, MASKEDPICTURE* out)
{
    *out = MASKEDPICTURE{};
    // `out` is zeroed before any check, so after a failure it holds null handles that
    // DeleteMaskedPicture passes over.
    if (DibBytes(picture) == 0)
        return 0;
    const int width = picture->biWidth;
    const int height = picture->biHeight;

    // 1 where the picture shows, 0 where it is transparent.
    GlobalBlockGuard maskMem(CreateTransparencyMask(picture, value));
    GlobalLockGuard<BITMAPINFOHEADER> mask(maskMem.get());
    if (!mask)
        return 0;
    MemoryDcGuard pictureDc(dc);
    MemoryDcGuard maskDc(dc);
    MemoryDcGuard monoDc(dc);
    if (!pictureDc || !maskDc || !monoDc)
        return 0;
    GdiObjectGuard<HBITMAP> pictureBitmap(CreateDeviceBitmap(dc, picture));
    GdiObjectGuard<HBITMAP> maskBitmap(CreateDeviceBitmap(dc, mask.get()));
    // A monochrome bitmap (one plane, one bit), so the NOT of the mask becomes plain 0 and 1 bits.
    GdiObjectGuard<HBITMAP> monoBitmap(CreateBitmap(width, height, 1, 1, nullptr));
    if (!pictureBitmap || !maskBitmap || !monoBitmap)
        return 0;
    {
        // The inner block lets the SelectGuards restore the DCs' old bitmaps before the new ones
        // are released to the caller.
        SelectGuard selectPicture(pictureDc.get(), pictureBitmap.get());
        SelectGuard selectMask(maskDc.get(), maskBitmap.get());
        SelectGuard selectMono(monoDc.get(), monoBitmap.get());
        if (!selectPicture || !selectMask || !selectMono)
            return 0;
        // The mask's white (the source's background colour) becomes 1.
        BitBlt(monoDc.get(), 0, 0, width, height, maskDc.get(), 0, 0, NOTSRCCOPY);
        // ANDing with the mask zeroes the picture's transparent pixels. Black there makes the XOR
        // in ShowMaskedPicture leave the destination unchanged.
        BitBlt(pictureDc.get(), 0, 0, width, height, maskDc.get(), 0, 0, SRCAND);
    }
    // Ownership passes to `out`; only DeleteMaskedPicture frees these two bitmaps.
    out->picture = pictureBitmap.release();
    out->inverseMask = monoBitmap.release();
    out->width = width;
    out->height = height;
    return 1;
}

int ShowMaskedPicture(HDC dc, const MASKEDPICTURE* masked, int x, int y)
{
    MemoryDcGuard pictureDc(dc);
    MemoryDcGuard monoDc(dc);
    if (!pictureDc || !monoDc)
        return 0;
    SelectGuard selectPicture(pictureDc.get(), masked->picture);
    SelectGuard selectMono(monoDc.get(), masked->inverseMask);
    if (!selectPicture || !selectMono)
        return 0;
    // The inverse mask keeps the destination where it is 1 (transparent) and clears it to black
    // where the picture shows. This must come before the XOR, which relies on that black hole.
    BitBlt(dc, x, y, masked->width, masked->height, monoDc.get(), 0, 0, SRCAND);
    // XOR puts the picture into the black hole; its zeroed transparent pixels leave the rest of
    // the destination as it was.
    BitBlt(dc, x, y, masked->width, masked->height, pictureDc.get(), 0, 0, SRCINVERT);
    return 1;
}

void DeleteMaskedPicture(MASKEDPICTURE* masked)
{
    if (masked->picture)
        DeleteObject(masked->picture);
    if (masked->inverseMask)
        DeleteObject(masked->inverseMask);
    *masked = MASKEDPICTURE{};
}

int ShowMaskedDib(HDC dc, const BITMAPINFOHEADER* picture, int x, int y, long value)
{
    MASKEDPICTURE masked;
    if (!CreateMaskedPicture(dc, picture, value, &masked))
        return 0;
    const int shown = ShowMaskedPicture(dc, &masked, x, y);
    // The masked picture is freed whether or not drawing succeeded, and the drawing result is
    // passed on.
    DeleteMaskedPicture(&masked);
    return shown;
}

void DrawBitmap(HDC dc, int x, int y, HGLOBAL picture, DWORD rop)
{
    if (picture == nullptr)
        return;
    GlobalLockGuard<BITMAPINFOHEADER> header(picture);
    // The header is checked against the block's size before any colour table or pixels are read.
    if (!header || !DibIsValid(header.get(), GlobalSize(picture)))
        return;
    // A palette picture brings its own colours.
    GdiObjectGuard<HPALETTE> palette;
    if (header->biBitCount <= 8) {
        uint8_t colours[PALETTE_BYTES];
        const int count = GetDibPalette(header.get(), colours);
        // The log palette block is freed on return; the palette object CreatePalette made does not
        // depend on it.
        HeapGuard log(CreateLogPalette(colours, count));
        if (log.get())
            palette.reset(CreatePalette(static_cast<LOGPALETTE*>(log.get())));
    }
    // Selected before the device bitmap is made and kept until return, so the conversion and the
    // BitBlt both see the picture's colours.
    PaletteSelectGuard selectPalette(dc, palette.get());
    GdiObjectGuard<HBITMAP> bitmap(CreateDeviceBitmap(dc, header.get()));
    MemoryDcGuard memory(dc);
    if (!bitmap || !memory)
        return;
    SelectGuard select(memory.get(), bitmap.get());
    // The height is used as stored; DibIsValid has already required it to be positive.
    BitBlt(dc, x, y, header->biWidth, header->biHeight, memory.get(), 0, 0, rop);
}

RECT ClipToDevice(HDC dc, RECT rect)
{
    // Clamps to the device area. For example, (-10, 5, 900, 700) on an 800 by 600 screen becomes
    // (0, 5, 800, 600).
    if (rect.left < 0)
        rect.left = 0;
    if (rect.top < 0)
        rect.top = 0;
    const int width = GetDeviceCaps(dc, HORZRES);
    const int height = GetDeviceCaps(dc, VERTRES);
    if (rect.right > width)
        rect.right = width;
    if (rect.bottom > height)
        rect.bottom = height;
    return rect;
}

HBITMAP CopyScreenToBitmap(HDC dc, RECT rect)
{
    if (IsRectEmpty(&rect))
        return nullptr;
    const RECT clipped = ClipToDevice(dc, rect);
    const int width = clipped.right - clipped.left;
    const int height = clipped.bottom - clipped.top;
    // A rectangle lying wholly off the device still has no area after clipping: left 900 on an
    // 800-wide screen leaves right 800 and width -100.
    if (width <= 0 || height <= 0)
        return nullptr;
    MemoryDcGuard memory(dc);
    if (!memory)
        return nullptr;
    GdiObjectGuard<HBITMAP> bitmap(CreateCompatibleBitmap(dc, width, height));
    if (!bitmap)
        return nullptr;
    {
        SelectGuard select(memory.get(), bitmap.get());
        // Takes the clipped area's top-left corner from the DC to (0, 0) of the new bitmap.
        BitBlt(memory.get(), 0, 0, width, height, dc, clipped.left, clipped.top, SRCCOPY);
    }
    return bitmap.release();
}
