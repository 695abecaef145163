// Putting packed DIBs on a device context and taking screen contents back.
#pragma once

#include "imaging/composite.h"
#include "platform/kernel.h"

// Draws the picture at (x, y) leaving out every pixel of `transparent` (a
// COLORREF; for palette pictures the first table entry of that colour).
int ShowTransparentDib(HDC dc, void* unused, const BITMAPINFOHEADER* picture, int x, int y, long transparent);
// The same with the transparent pixel value itself: a table index at 8 bits
// or less, a COLORREF at 24.
int ShowMaskedDib(HDC dc, const BITMAPINFOHEADER* picture, int x, int y, long value);

// A picture made ready for transparent drawing, which can be drawn again
// and again: its device bitmap with the transparent pixels cleared (the
// picture AND its mask) and the monochrome NOT of the mask (1 where
// transparent). Drawing it puts a hole where the picture shows (dest AND
// NOT mask), then the picture into the hole (XOR).
struct MASKEDPICTURE {
    HBITMAP picture;
    HBITMAP inverseMask;
    int width, height;
};
// Makes both bitmaps for `dc`; 0 (nothing made) on failure.
int CreateMaskedPicture(HDC dc, const BITMAPINFOHEADER* picture, long value, MASKEDPICTURE* out);
int ShowMaskedPicture(HDC dc, const MASKEDPICTURE* masked, int x, int y);
void DeleteMaskedPicture(MASKEDPICTURE* masked);
// Draws the whole picture at (x, y) with `rop`, realising its palette.
void DrawBitmap(HDC dc, int x, int y, HGLOBAL picture, DWORD rop);
// A device bitmap holding `rect` of the DC, clipped to the device; none for
// an empty rectangle. The caller deletes it.
HBITMAP CopyScreenToBitmap(HDC dc, RECT rect);
// The rectangle that CopyScreenToBitmap copies for `rect`.
RECT ClipToDevice(HDC dc, RECT rect);
// A device bitmap of the DIB for `dc` (CreateDIBitmap, CBM_INIT).
HBITMAP CreateDeviceBitmap(HDC dc, const BITMAPINFOHEADER* picture);
