#include "effects/canvas.h"

#include <algorithm>
#include <iterator>
#include <new>
#include <tuple>
#include <vector>

#include "effects/bands.h"
#include "imaging/display.h"
#include "platform/memory.h"

// One memory surface: a 32-bit top-down DIB section selected into a DC.
struct SURFACE {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ previous = nullptr;
    uint32_t* bits = nullptr;
    int width = 0, height = 0;

    bool Make(HDC like, int w, int h)
    {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = w;
        info.bmiHeader.biHeight = -h;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* pixels = nullptr;
        dc = CreateCompatibleDC(like);
        bitmap = dc ? CreateDIBSection(like, &info, DIB_RGB_COLORS, &pixels, nullptr, 0) : nullptr;
        if (!bitmap)
            return false;
        previous = SelectObject(dc, bitmap);
        bits = static_cast<uint32_t*>(pixels);
        width = w;
        height = h;
        return previous != nullptr && previous != HGDI_ERROR;
    }
    void Free()
    {
        if (dc && previous && previous != HGDI_ERROR)
            SelectObject(dc, previous);
        if (bitmap)
            DeleteObject(bitmap);
        if (dc)
            DeleteDC(dc);
        *this = SURFACE{};
    }
};

struct TIMEDCANVAS {
    int16_t pacing = PACE_CALLS;
    RECT area{};           // on the screen
    SURFACE canvas;        // the area, composed
    SURFACE snapshot;      // the area as the phase began (maps)
    SURFACE picture;       // the slide's picture (pixel writes)
    BANDS* bands = nullptr;
    std::vector<BANDPIECE> drawn;     // the map's pieces in the canvas now, in PieceOrder
    std::vector<RECT> changed;        // what the last render changed, in the canvas
    int32_t frameX = 0, frameY = 0;   // picture (0, 0) in the canvas, during a tick
};

namespace {

TIMEDCANVAS* Canvas(const STATUS* status) { return status->canvas; }

// The picture's pixel (x, y) and the canvas's place for picture point (x, y).
uint32_t* CanvasAt(TIMEDCANVAS* c, int x, int y)
{
    const int cx = x + c->frameX, cy = y + c->frameY;
    if (cx < 0 || cy < 0 || cx >= c->canvas.width || cy >= c->canvas.height)
        return nullptr;
    return c->canvas.bits + static_cast<size_t>(cy) * static_cast<size_t>(c->canvas.width) + static_cast<size_t>(cx);
}

bool PieceOrder(const BANDPIECE& a, const BANDPIECE& b)
{
    return std::tie(a.x, a.y, a.w, a.h, a.source, a.sourceX, a.sourceY) <
           std::tie(b.x, b.y, b.w, b.h, b.source, b.sourceX, b.sourceY);
}

// Brings the canvas to what the map shows. The pieces of a render cover
// the map without overlapping, so only the pieces the last render did not
// have are drawn: any other is in the canvas already. `changed` says where
// the canvas changed.
void RenderBands(STATUS* status, TIMEDCANVAS* c)
{
    std::vector<BANDPIECE> pieces = c->bands->Render(), added;
    std::sort(pieces.begin(), pieces.end(), PieceOrder);
    std::set_difference(pieces.begin(), pieces.end(), c->drawn.begin(), c->drawn.end(), std::back_inserter(added),
                        PieceOrder);
    c->changed.clear();
    HDC pictureDc = CreateCompatibleDC(c->canvas.dc);
    HGDIOBJ previous = pictureDc && status->bitmap ? SelectObject(pictureDc, status->bitmap) : nullptr;
    for (const BANDPIECE& p : added) {
        const int x = p.x + c->frameX, y = p.y + c->frameY;
        c->changed.push_back(RECT{x, y, x + p.w, y + p.h});
        switch (p.source) {
        case BAND_SCREEN:
            BitBlt(c->canvas.dc, x, y, p.w, p.h, c->snapshot.dc, p.sourceX + c->frameX, p.sourceY + c->frameY,
                   SRCCOPY);
            break;
        case BAND_PICTURE:
            if (previous)
                BitBlt(c->canvas.dc, x, y, p.w, p.h, pictureDc, p.sourceX, p.sourceY, SRCCOPY);
            break;
        default: {
            const RECT r{x, y, x + p.w, y + p.h};
            FillRect(c->canvas.dc, &r, status->backgroundBrush);
            break;
        }
        }
    }
    if (previous)
        SelectObject(pictureDc, previous);
    if (pictureDc)
        DeleteDC(pictureDc);
    c->drawn = std::move(pieces);
}

}  // namespace

bool BeginCanvas(STATUS* status, int16_t pacing)
{
    EndCanvas(status);
    // Palette displays draw through the realised palette: on the screen.
    if (devicebits <= 8 || status->width <= 0 || status->height <= 0)
        return false;
    // What the DC can show: the window's client area, or a memory DC's bitmap.
    RECT client{};
    if (GetClipBox(status->dc, &client) == ERROR)
        return false;
    // The effects reach a little past the picture: fills two lines beyond,
    // Plummet's last strip up to 16 columns, Tile's squares 8.
    RECT area{status->x - 2, status->y - 2, status->x + status->width + 18, status->y + status->height + 10};
    if (!IntersectRect(&area, &area, &client))
        return false;
    auto* c = static_cast<TIMEDCANVAS*>(HeapAllocZeroed(sizeof(TIMEDCANVAS)));
    if (c == nullptr)
        return false;
    new (c) TIMEDCANVAS();
    c->pacing = pacing;
    c->area = area;
    status->canvas = c;
    const int w = area.right - area.left, h = area.bottom - area.top;
    bool made = c->canvas.Make(status->dc, w, h);
    if (made) {
        BitBlt(c->canvas.dc, 0, 0, w, h, status->dc, area.left, area.top, SRCCOPY);
        GdiFlush();
    }
    if (made && (pacing == PACE_BANDS_ACROSS || pacing == PACE_BANDS_DOWN)) {
        made = c->snapshot.Make(status->dc, w, h);
        if (made) {
            BitBlt(c->snapshot.dc, 0, 0, w, h, c->canvas.dc, 0, 0, SRCCOPY);
            // The map covers the canvas, in picture coordinates.
            const int left = area.left - status->x, top = area.top - status->y;
            try {
                c->bands = pacing == PACE_BANDS_ACROSS ? new BANDS(false, left, left + w, top, top + h)
                                                       : new BANDS(true, top, top + h, left, left + w);
            } catch (const std::bad_alloc&) {
                made = false;
            }
        }
    }
    if (made && pacing == PACE_PIXELS) {
        made = status->bitmap != nullptr && c->picture.Make(status->dc, status->width, status->height);
        if (made) {
            HDC from = CreateCompatibleDC(status->dc);
            HGDIOBJ previous = from ? SelectObject(from, status->bitmap) : nullptr;
            made = previous != nullptr && previous != HGDI_ERROR &&
                   BitBlt(c->picture.dc, 0, 0, status->width, status->height, from, 0, 0, SRCCOPY);
            if (previous && previous != HGDI_ERROR)
                SelectObject(from, previous);
            if (from)
                DeleteDC(from);
            GdiFlush();
        }
    }
    if (!made) {
        EndCanvas(status);
        return false;
    }
    return true;
}

void EndCanvas(STATUS* status)
{
    TIMEDCANVAS* c = status->canvas;
    if (c == nullptr)
        return;
    delete c->bands;
    c->canvas.Free();
    c->snapshot.Free();
    c->picture.Free();
    c->~TIMEDCANVAS();
    HeapRelease(c);
    status->canvas = nullptr;
}

CanvasTick::CanvasTick(STATUS* status) : status_(status)
{
    TIMEDCANVAS* c = Canvas(status);
    if (c == nullptr)
        return;
    screen_ = status->dc;
    x_ = status->x;
    y_ = status->y;
    status->dc = c->canvas.dc;
    status->x -= c->area.left;
    status->y -= c->area.top;
    c->frameX = status->x;
    c->frameY = status->y;
}

CanvasTick::~CanvasTick()
{
    TIMEDCANVAS* c = Canvas(status_);
    if (c == nullptr || screen_ == nullptr)
        return;
    // What changed goes to the screen: the map's changed pieces, or the
    // whole area when they are many or the tick drew otherwise.
    constexpr size_t MOST_PIECES_PUT = 64;
    const bool pieces = c->bands != nullptr;
    if (pieces)
        RenderBands(status_, c);
    GdiFlush();
    if (pieces && c->changed.size() <= MOST_PIECES_PUT) {
        for (const RECT& r : c->changed)
            BitBlt(screen_, c->area.left + r.left, c->area.top + r.top, r.right - r.left, r.bottom - r.top,
                   c->canvas.dc, r.left, r.top, SRCCOPY);
    } else {
        BitBlt(screen_, c->area.left, c->area.top, c->canvas.width, c->canvas.height, c->canvas.dc, 0, 0, SRCCOPY);
    }
    status_->dc = screen_;
    status_->x = x_;
    status_->y = y_;
}

BANDS* CanvasBands(const STATUS* status)
{
    const TIMEDCANVAS* c = Canvas(status);
    return c && status->dc == c->canvas.dc ? c->bands : nullptr;
}

bool CanvasTakesPixels(const STATUS* status)
{
    const TIMEDCANVAS* c = Canvas(status);
    return c != nullptr && c->picture.bits != nullptr && status->dc == c->canvas.dc;
}

bool CanvasPutPixel(const STATUS* status, int x, int y, int toX, int toY)
{
    TIMEDCANVAS* c = Canvas(status);
    if (c == nullptr || c->picture.bits == nullptr || status->dc != c->canvas.dc)
        return false;
    if (x >= 0 && y >= 0 && x < c->picture.width && y < c->picture.height)
        if (uint32_t* to = CanvasAt(c, toX, toY))
            *to = c->picture.bits[static_cast<size_t>(y) * static_cast<size_t>(c->picture.width) + static_cast<size_t>(x)];
    return true;
}

bool CanvasSetPixel(const STATUS* status, int x, int y, COLORREF colour)
{
    TIMEDCANVAS* c = Canvas(status);
    if (c == nullptr || c->picture.bits == nullptr || status->dc != c->canvas.dc)
        return false;
    if (uint32_t* to = CanvasAt(c, x, y))
        *to = (static_cast<uint32_t>(GetRValue(colour)) << 16) | (static_cast<uint32_t>(GetGValue(colour)) << 8) |
              GetBValue(colour);
    return true;
}
