/*
 * Builds, measures, checks and edits packed DIBs kept in movable memory blocks. DibColourCount,
 * DibStride and DibBytes give the layout, and DibFits and DibIsValid compare it with a block's
 * size before any pixels are touched. MakeDib, behind CreateDib and CreateDib32, allocates a
 * zero-filled block and writes the header and colour table into it. GetDibPixel and PutDibPixel
 * reach single pixels through InRange, SupportedDepth and PixelOffset. The remaining functions
 * copy a picture, duplicate or write a whole block, and measure rectangles.
 */
#include "imaging/dib.h"

#include <cstdio>
#include <cstring>

#include "imaging/palette.h"
#include "platform/guards.h"

// Bit of pixel x & 7 within a 1-bit byte, with the leftmost pixel in the high bit: x = 9 uses
// 0x40.
const unsigned char masktable[8] = {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01};

namespace {

// 16 and 32 bits pass DibIsValid but not this check, so the single-pixel functions give -1 or
// write nothing at those depths.
bool SupportedDepth(unsigned int bits) { return bits == 1 || bits == 4 || bits == 8 || bits == 24; }

// The byte of pixel (x, y), after the range and depth checks.
size_t PixelOffset(const BITMAPINFOHEADER* dib, int x, int y)
{
    // Width 10 at 4 bits gives a stride of 8. For pixel (5, 0) in a picture 3 rows high: stored
    // row 2, so 16 bytes, plus 5 * 4 / 8 = 2, giving offset 18.
    const uint64_t stride = DibStride(dib->biWidth, dib->biBitCount);
    const uint64_t row = static_cast<uint64_t>(dib->biHeight - 1 - y);
    return static_cast<size_t>(row * stride + (static_cast<uint64_t>(x) * dib->biBitCount) / 8);
}

bool InRange(const BITMAPINFOHEADER* dib, int x, int y)
{
    return x >= 0 && y >= 0 && static_cast<uint32_t>(x) < static_cast<uint32_t>(dib->biWidth) &&
           static_cast<uint32_t>(y) < static_cast<uint32_t>(dib->biHeight) &&
           // Negative sizes would otherwise pass the unsigned tests.
           dib->biWidth > 0 && dib->biHeight > 0;
}

}  // namespace

// 8 bits gives 256 entries; 16, 24 and 32 bits give no table.
uint32_t DibColourCount(unsigned int bits) { return bits <= 8 ? 1u << bits : 0; }

uint64_t DibStride(int64_t width, unsigned int bits)
{
    // Rounds each row up to whole 32-bit words: width 3 at 24 bits gives (72 + 31) / 32 = 3 words,
    // or 12 bytes.
    return static_cast<uint64_t>((static_cast<int64_t>(bits) * width + 31) / 32) * 4;
}

uint64_t DibBytes(const BITMAPINFOHEADER* dib)
{
    // biSize is counted as stored rather than as 40, so a longer header moves the table and
    // pixels, as DibPixels also assumes.
    if (dib->biSize < 40 || dib->biWidth < 0 || dib->biHeight < 0)
        return 0;
    return dib->biSize + 4ull * DibColourCount(dib->biBitCount) +
           static_cast<uint64_t>(dib->biHeight) * DibStride(dib->biWidth, dib->biBitCount);
}

bool DibFits(const BITMAPINFOHEADER* dib, uint64_t blockBytes)
{
    // The block must hold the header before its fields are read; the checks that follow then only
    // compare sizes.
    if (blockBytes < sizeof(BITMAPINFOHEADER))
        return false;
    const uint64_t bytes = DibBytes(dib);
    return bytes != 0 && bytes <= blockBytes;
}

bool DibIsValid(const BITMAPINFOHEADER* dib, uint64_t blockBytes)
{
    if (blockBytes < sizeof(BITMAPINFOHEADER))
        return false;
    const WORD bits = dib->biBitCount;
    const bool depth = bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
    // A picture without rows would leave its width unchecked by its block.
    const bool pixels = dib->biWidth > 0 && dib->biHeight > 0;
    // A biCompression of 0 is BI_RGB. Since DibFits also fails when DibBytes is 0, short headers
    // and negative sizes are rejected too.
    return depth && pixels && dib->biCompression == 0 && DibFits(dib, blockBytes);
}

bool DibIsValid(HGLOBAL mem)
{
    GlobalLockGuard<BITMAPINFOHEADER> header(mem);
    return header && DibIsValid(header.get(), GlobalSize(mem));
}

const uint8_t* DibPixels(const BITMAPINFOHEADER* dib)
{
    return reinterpret_cast<const uint8_t*>(dib) + dib->biSize + 4 * DibColourCount(dib->biBitCount);
}

uint8_t* DibPixels(BITMAPINFOHEADER* dib)
{
    return reinterpret_cast<uint8_t*>(dib) + dib->biSize + 4 * DibColourCount(dib->biBitCount);
}

// Any depth outside 1 to 8 becomes 24: 0, 16 and 32 all give 24, and 2 gives 4.
unsigned int AdjustDIBits(unsigned int bits)
{
    if (bits == 1)
        return 1;
    if (bits >= 2 && bits <= 4)
        return 4;
    if (bits >= 5 && bits <= 8)
        return 8;
    return 24;
}

namespace {

HGLOBAL MakeDib(int width, int height, const uint8_t* palette, unsigned int bits)
{
    const uint32_t colours = static_cast<uint16_t>(DibColourCount(bits));
    if (width < 0 || height < 0)
        return nullptr;
    const uint64_t image = static_cast<uint64_t>(height) * DibStride(width, bits);
    const uint64_t total = sizeof(BITMAPINFOHEADER) + 4ull * colours + image;
    // The total must fit a DWORD for biSizeImage and a SIZE_T for the allocation.
    if (total > 0xFFFFFFFFu || total > SIZE_MAX)
        return nullptr;

    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = static_cast<WORD>(bits);
    header.biSizeImage = static_cast<DWORD>(image);
    header.biClrUsed = header.biClrImportant = colours;

    // Zero-filling leaves every pixel 0 and the table black when no palette is given.
    GlobalBlockGuard mem(MovableAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<SIZE_T>(total)));
    if (!mem)
        return nullptr;
    {
        GlobalLockGuard<uint8_t> p(mem.get());
        if (!p)
            return nullptr;
        std::memcpy(p.get(), &header, sizeof header);
        uint8_t* table = p.get() + sizeof header;
        // Turns red, green, blue triples into RGBQUAD order (blue, green, red, reserved).
        for (uint32_t i = 0; i < colours && palette; ++i) {
            table[4 * i + 0] = palette[3 * i + 2];
            table[4 * i + 1] = palette[3 * i + 1];
            table[4 * i + 2] = palette[3 * i + 0];
            table[4 * i + 3] = 0;
        }
    }
    return mem.release();
}

}  // namespace

HGLOBAL CreateDib(int width, int height, const uint8_t* palette, int requested)
{
    // A negative request becomes a large unsigned value and therefore 24 bits.
    return MakeDib(width, height, palette, AdjustDIBits(static_cast<unsigned int>(requested)));
}

// 32 bits bypasses AdjustDIBits, which would turn it into 24; the table is empty at this depth.
HGLOBAL CreateDib32(int width, int height) { return MakeDib(width, height, nullptr, 32); }

long GetDibPixel(const BITMAPINFOHEADER* dib, int x, int y)
{
    if (!InRange(dib, x, y) || !SupportedDepth(dib->biBitCount))
        return -1;
    const uint8_t* p = DibPixels(dib) + PixelOffset(dib, x, y);
    switch (dib->biBitCount) {
    case 1: return (*p & masktable[x & 7]) ? 1 : 0;
    // Even x lies in the high nibble: x = 3 reads the low nibble of byte 1.
    case 4: return (x & 1) ? (*p & 0x0F) : (*p >> 4);
    case 8: return *p;
    // Stored bytes are blue, green, red; they are gathered as a COLORREF with red in the low byte.
    default: return p[2] | (p[1] << 8) | (static_cast<long>(p[0]) << 16);
    }
}

void PutDibPixel(BITMAPINFOHEADER* dib, int x, int y, long value)
{
    // -1 is the missing value from GetDibPixel, so copying a pixel that does not exist writes
    // nothing.
    if (value == -1 || !InRange(dib, x, y) || !SupportedDepth(dib->biBitCount))
        return;
    uint8_t* p = DibPixels(dib) + PixelOffset(dib, x, y);
    switch (dib->biBitCount) {
    case 1:
        if (value)
            *p |= masktable[x & 7];
        else
            *p &= static_cast<uint8_t>(~masktable[x & 7]);
        break;
    case 4:
        // Only this pixel's nibble is replaced; its neighbour in the same byte is kept.
        if (x & 1)
            *p = static_cast<uint8_t>((*p & 0xF0) | (value & 0x0F));
        else
            *p = static_cast<uint8_t>((*p & 0x0F) | ((value & 0x0F) << 4));
        break;
    case 8: *p = static_cast<uint8_t>(value); break;
    default:
        p[2] = static_cast<uint8_t>(value);
        p[1] = static_cast<uint8_t>(value >> 8);
        p[0] = static_cast<uint8_t>(value >> 16);
        break;
    }
}

int GetBitmapDimensions(HGLOBAL dib, int* width, int* height, int* bits, uint8_t* palette)
{
    GlobalLockGuard<BITMAPINFOHEADER> header(dib);
    if (!header)
        return 0;
    // A block too small for its header has no dimensions to give.
    if (GlobalSize(dib) < sizeof(BITMAPINFOHEADER))
        return 0;
    // Null pointers skip their outputs, so callers ask only for what they need.
    if (width)
        *width = header->biWidth;
    if (height)
        *height = header->biHeight;
    if (bits)
        *bits = header->biBitCount;
    if (palette)
        GetDibPalette(header.get(), palette);
    return 1;
}

HGLOBAL CopyBitmapToHandle(const BITMAPINFOHEADER* dib)
{
    // The copy is made at the source's depth; a depth that CreateDib would
    // change (16, 32) would give rows of another length.
    if (!SupportedDepth(dib->biBitCount) || DibBytes(dib) == 0)
        return nullptr;
    // Up to 256 entries of three bytes each.
    uint8_t palette[768];
    GetDibPalette(dib, palette);
    // Depths 1, 4, 8 and 24 map to themselves in AdjustDIBits, so both pictures share one stride.
    HGLOBAL copy = CreateDib(dib->biWidth, dib->biHeight, palette, dib->biBitCount);
    if (copy == nullptr)
        return nullptr;
    GlobalLockGuard<BITMAPINFOHEADER> target(copy);
    // The new block is not in a guard yet, so it must be freed here by hand.
    if (!target) {
        MovableFree(copy);
        return nullptr;
    }
    const size_t stride = static_cast<size_t>(DibStride(dib->biWidth, dib->biBitCount));
    // Each side finds its pixels from its own biSize, so a source with a longer header still
    // copies row for row.
    const uint8_t* from = DibPixels(dib);
    uint8_t* to = DibPixels(target.get());
    for (LONG row = 0; row < dib->biHeight; ++row)
        std::memcpy(to + row * stride, from + row * stride, stride);
    return copy;
}

HGLOBAL DuplicateObject(HGLOBAL mem)
{
    const SIZE_T size = GlobalSize(mem);
    // A size of 0 (no usable block) yields no copy.
    if (size == 0)
        return nullptr;
    GlobalBlockGuard copy(MovableAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size));
    if (!copy)
        return nullptr;
    {
        GlobalLockGuard<uint8_t> from(mem);
        GlobalLockGuard<uint8_t> to(copy.get());
        if (!from || !to)
            return nullptr;
        std::memcpy(to.get(), from.get(), size);
    }
    return copy.release();
}

int WriteObject(void*, const char* path, HGLOBAL mem)
{
    const SIZE_T size = GlobalSize(mem);
    HFILE file = _lcreat(path, 0);
    if (file == HFILE_ERROR)
        return 0;
    // Starts at the failure value, so a failed lock counts as a short write.
    UINT written = static_cast<UINT>(HFILE_ERROR);
    {
        GlobalLockGuard<char> bytes(mem);
        // _lwrite takes a UINT and reports failure as HFILE_ERROR, so a length equal to that value
        // could not be told apart from an error.
        if (bytes && size <= 0xFFFFFFFEu)
            written = _lwrite(file, bytes.get(), static_cast<UINT>(size));
    }
    _lclose(file);
    // Any short or failed write deletes the partial file and reports 0.
    if (written != size) {
        std::remove(path);
        return 0;
    }
    return 1;
}

// No normalising: an inverted rectangle gives a negative width.
LONG RectWidth(const RECT* rect) { return rect->right - rect->left; }

LONG RectDepth(const RECT* rect) { return rect->bottom - rect->top; }
