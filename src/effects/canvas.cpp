#include "effects/canvas.h"

#include <algorithm>
#include <iterator>
#include <new>
#include <optional>
#include <tuple>
#include <vector>

#include "effects/bands.h"
#include "effects/surface.h"
#include "imaging/display.h"
#include "platform/gdi_guards.h"
#include "platform/memory.h"

struct TIMEDCANVAS {
    int16_t pacing = PACE_CALLS;
    RECT area{};           // on the screen
    std::optional<SURFACE> canvas;     // the area, composed
    std::optional<SURFACE> snapshot;   // the area as the phase began (maps)
    std::optional<SURFACE> picture;    // the slide's picture (pixel writes)
    BANDS* bands = nullptr;
    std::vector<BANDPIECE> drawn;     // the map's pieces in the canvas now, in PieceOrder
    std::vector<RECT> changed;        // what the last render changed, in the canvas
    int32_t frameX = 0, frameY = 0;   // picture (0, 0) in the canvas, during a tick
    // Prepared for the coming phase, or composing the running one; the
    // canvas holds what the screen shows in the area.
    bool ready = false;
    bool holdsScreen = false;

    HDC CanvasDc() const { return canvas ? canvas->dc.get() : nullptr; }
    // The pixels of the picture, for the phase that writes them.
    const SURFACE* Pixels() const
    {
        return pacing == PACE_PIXELS && ready && picture && picture->bits ? &*picture : nullptr;
    }
};

namespace {

TIMEDCANVAS* Canvas(const STATUS* status) { return status->canvas; }

// The picture's pixel (x, y) and the canvas's place for picture point (x, y).
uint32_t* CanvasAt(TIMEDCANVAS* c, int x, int y)
{
    const int cx = x + c->frameX, cy = y + c->frameY;
    if (!c->canvas || cx < 0 || cy < 0 || cx >= c->canvas->width || cy >= c->canvas->height)
        return nullptr;
    return c->canvas->bits + static_cast<size_t>(cy) * static_cast<size_t>(c->canvas->width) + static_cast<size_t>(cx);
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
    HDC canvas = c->CanvasDc();
    MemoryDcGuard pictureDc(canvas);
    SelectGuard picture(pictureDc.get(), status->bitmap);
    for (const BANDPIECE& p : added) {
        const int x = p.x + c->frameX, y = p.y + c->frameY;
        c->changed.push_back(RECT{x, y, x + p.w, y + p.h});
        switch (p.source) {
        case BAND_SCREEN:
            BitBlt(canvas, x, y, p.w, p.h, c->snapshot->dc.get(), p.sourceX + c->frameX, p.sourceY + c->frameY,
                   SRCCOPY);
            break;
        case BAND_PICTURE:
            if (picture)
                BitBlt(canvas, x, y, p.w, p.h, pictureDc.get(), p.sourceX, p.sourceY, SRCCOPY);
            break;
        default: {
            const RECT r{x, y, x + p.w, y + p.h};
            FillRect(canvas, &r, status->backgroundBrush);
            break;
        }
        }
    }
    c->drawn = std::move(pieces);
}

}  // namespace

bool PrepareCanvas(STATUS* status, int16_t pacing)
{
    // Palette displays draw through the realised palette: on the screen.
    if (devicebits <= 8 || status->width <= 0 || status->height <= 0 || pacing == PACE_DIRECT) {
        EndCanvas(status);
        return false;
    }
    // What the DC can show: the window's client area, or a memory DC's bitmap.
    RECT client{};
    if (GetClipBox(status->dc, &client) == ERROR) {
        EndCanvas(status);
        return false;
    }
    // The effects reach a little past the picture: fills two lines beyond,
    // Plummet's last strip up to 16 columns, Tile's squares 8.
    RECT area{status->x - 2, status->y - 2, status->x + status->width + 18, status->y + status->height + 10};
    if (!IntersectRect(&area, &area, &client)) {
        EndCanvas(status);
        return false;
    }
    TIMEDCANVAS* c = status->canvas;
    // The surfaces of the phase before serve this one when they cover the
    // same area.
    if (c && !EqualRect(&c->area, &area)) {
        EndCanvas(status);
        c = nullptr;
    }
    if (c == nullptr) {
        c = static_cast<TIMEDCANVAS*>(HeapAllocZeroed(sizeof(TIMEDCANVAS)));
        if (c == nullptr)
            return false;
        new (c) TIMEDCANVAS();
        c->area = area;
        status->canvas = c;
    }
    delete c->bands;
    c->bands = nullptr;
    c->drawn.clear();
    c->changed.clear();
    c->pacing = pacing;
    const int w = area.right - area.left, h = area.bottom - area.top;
    bool made = c->canvas || c->canvas.emplace(status->dc, w, h).Made();
    if (made && !c->holdsScreen) {
        BitBlt(c->CanvasDc(), 0, 0, w, h, status->dc, area.left, area.top, SRCCOPY);
        GdiFlush();
        c->holdsScreen = true;
    }
    if (made && (pacing == PACE_BANDS_ACROSS || pacing == PACE_BANDS_DOWN)) {
        made = c->snapshot || c->snapshot.emplace(status->dc, w, h).Made();
        if (made) {
            BitBlt(c->snapshot->dc.get(), 0, 0, w, h, c->CanvasDc(), 0, 0, SRCCOPY);
            GdiFlush();
            // The map covers the canvas, in picture coordinates; as it
            // begins, the canvas shows all of it.
            const int left = area.left - status->x, top = area.top - status->y;
            try {
                c->bands = pacing == PACE_BANDS_ACROSS ? new BANDS(false, left, left + w, top, top + h)
                                                       : new BANDS(true, top, top + h, left, left + w);
                c->drawn = c->bands->Render();
                std::sort(c->drawn.begin(), c->drawn.end(), PieceOrder);
            } catch (const std::bad_alloc&) {
                made = false;
            }
        }
    }
    if (made && pacing == PACE_PIXELS && !c->picture) {
        made = status->bitmap != nullptr && c->picture.emplace(status->dc, status->width, status->height).Made();
        if (made) {
            MemoryDcGuard from(status->dc);
            SelectGuard picture(from.get(), status->bitmap);
            made = picture && BitBlt(c->picture->dc.get(), 0, 0, status->width, status->height, from.get(), 0, 0,
                                     SRCCOPY);
            GdiFlush();
        }
    }
    if (!made) {
        EndCanvas(status);
        return false;
    }
    c->ready = true;
    return true;
}

bool CanvasPrepared(const STATUS* status, int16_t pacing)
{
    const TIMEDCANVAS* c = Canvas(status);
    return c && c->ready && c->pacing == pacing;
}

bool BeginCanvas(STATUS* status, int16_t pacing) { return PrepareCanvas(status, pacing); }

void EndCanvasPhase(STATUS* status)
{
    TIMEDCANVAS* c = Canvas(status);
    if (c == nullptr)
        return;
    c->ready = false;
    delete c->bands;
    c->bands = nullptr;
    c->drawn.clear();
}

void EndCanvas(STATUS* status)
{
    TIMEDCANVAS* c = status->canvas;
    if (c == nullptr)
        return;
    delete c->bands;
    c->~TIMEDCANVAS();
    HeapRelease(c);
    status->canvas = nullptr;
}

CanvasTick::CanvasTick(STATUS* status) : status_(status)
{
    TIMEDCANVAS* c = Canvas(status);
    if (c == nullptr || !c->ready)
        return;
    screen_ = status->dc;
    x_ = status->x;
    y_ = status->y;
    status->dc = c->CanvasDc();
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
                   c->CanvasDc(), r.left, r.top, SRCCOPY);
    } else {
        BitBlt(screen_, c->area.left, c->area.top, c->canvas->width, c->canvas->height, c->CanvasDc(), 0, 0,
               SRCCOPY);
    }
    status_->dc = screen_;
    status_->x = x_;
    status_->y = y_;
}

BANDS* CanvasBands(const STATUS* status)
{
    const TIMEDCANVAS* c = Canvas(status);
    return c && status->dc == c->CanvasDc() ? c->bands : nullptr;
}

bool CanvasTakesPixels(const STATUS* status)
{
    const TIMEDCANVAS* c = Canvas(status);
    return c != nullptr && c->Pixels() && status->dc == c->CanvasDc();
}

bool GetCanvasPixels(const STATUS* status, CANVASPIXELS* pixels)
{
    if (!CanvasTakesPixels(status))
        return false;
    TIMEDCANVAS* c = Canvas(status);
    const SURFACE& picture = *c->Pixels();
    *pixels = CANVASPIXELS{c->canvas->bits, c->canvas->width, c->canvas->height, picture.bits,
                           picture.width,   picture.height,   c->frameX,        c->frameY};
    return true;
}

bool CanvasPutPixel(const STATUS* status, int x, int y, int toX, int toY)
{
    TIMEDCANVAS* c = Canvas(status);
    if (!CanvasTakesPixels(status))
        return false;
    const SURFACE& picture = *c->Pixels();
    if (x >= 0 && y >= 0 && x < picture.width && y < picture.height)
        if (uint32_t* to = CanvasAt(c, toX, toY))
            *to = picture.bits[static_cast<size_t>(y) * static_cast<size_t>(picture.width) + static_cast<size_t>(x)];
    return true;
}

bool CanvasSetPixel(const STATUS* status, int x, int y, COLORREF colour)
{
    TIMEDCANVAS* c = Canvas(status);
    if (!CanvasTakesPixels(status))
        return false;
    if (uint32_t* to = CanvasAt(c, x, y))
        *to = (static_cast<uint32_t>(GetRValue(colour)) << 16) | (static_cast<uint32_t>(GetGValue(colour)) << 8) |
              GetBValue(colour);
    return true;
}
