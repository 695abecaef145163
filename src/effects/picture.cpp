#include "effects/picture.h"

#include "effects/bands.h"
#include "effects/canvas.h"
#include "imaging/composite_gdi.h"
#include "platform/gdi_guards.h"
#include "platform/guards.h"

int16_t PictureSetup(STATUS* status, EFFECTSIZE* size)
{
    DeleteBitmap(status);
    GlobalLockGuard<BITMAPINFOHEADER> picture(status->picture);
    if (!picture)
        return EFFECT_ABORT;
    size->W = static_cast<uint32_t>(picture->biWidth);
    size->H = static_cast<uint32_t>(picture->biHeight);
    status->bitmap = DisplayPicture(status, picture.get());
    return status->bitmap ? 0 : EFFECT_ABORT;
}

bool PictureSize(const STATUS* status, EFFECTSIZE* size)
{
    GlobalLockGuard<BITMAPINFOHEADER> picture(status->picture);
    if (!picture)
        return false;
    size->W = static_cast<uint32_t>(picture->biWidth);
    size->H = static_cast<uint32_t>(picture->biHeight);
    return true;
}

int16_t PutAll(const STATUS* status, const EFFECTSIZE& size)
{
    PictureFrame frame(status);
    PictureSource source(status);
    if (!source)
        return EFFECT_ABORT;
    source.Put(0, 0, static_cast<int>(size.W), static_cast<int>(size.H), 0, 0);
    return EFFECT_DONE;
}

int16_t StandardWait(const STATUS* status) { return status->holdLeft == 0 ? EFFECT_DONE : 0; }

int16_t StandardClose(STATUS* status)
{
    DeleteBitmap(status);
    return EFFECT_DONE;
}

// A timed tick that records its steps in a map or writes pixels into
// memory draws nothing through a device context: the frame, source and
// fill of each of its thousands of calls make none.
bool DrawsInMemory(const STATUS* status) { return CanvasBands(status) != nullptr || CanvasTakesPixels(status); }

PictureFrame::PictureFrame(const STATUS* status) : dc_(DrawsInMemory(status) ? nullptr : status->dc)
{
    if (dc_ == nullptr)
        return;
    SaveDC(dc_);
    SetWindowOrgEx(dc_, -status->x, -status->y, nullptr);
}

PictureFrame::~PictureFrame()
{
    if (dc_)
        RestoreDC(dc_, -1);
}

PictureSource::PictureSource(const STATUS* status)
    : status_(status), target_(status->dc), memory_(DrawsInMemory(status))
{
    if (!memory_)
        Select();
}

void PictureSource::Select() const
{
    dc_.emplace(target_);
    select_.emplace(dc_->get(), status_->bitmap);
}

void PictureSource::Put(int x, int y, int w, int h, int toX, int toY) const
{
    // A timed slide's tick: into the map, straight into memory, or not at
    // all when a later call draws over it.
    if (BANDS* bands = CanvasBands(status_)) {
        bands->Put(x, y, w, h, toX, toY);
        return;
    }
    if (w == 1 && h == 1 && CanvasPutPixel(status_, x, y, toX, toY))
        return;
    if (status_->quietCall)
        return;
    // Anything else a tick in memory puts goes through a DC after all.
    if (!dc_)
        Select();
    BitBlt(target_, toX, toY, w, h, dc_->get(), x, y, SRCCOPY);
}

BackgroundFill::BackgroundFill(const STATUS* status) : status_(status), dc_(status->dc)
{
    // A timed tick's calls that go to the map select nothing.
    if (CanvasBands(status) == nullptr) {
        brush_.emplace(dc_, status->backgroundBrush);
        pen_.emplace(dc_, GetStockObject(NULL_PEN));
    }
}

void BackgroundFill::Fill(int left, int top, int right, int bottom) const
{
    // Rectangle with the null pen leaves out its right column and bottom row.
    if (BANDS* bands = CanvasBands(status_)) {
        bands->Fill(left, top, right - 1, bottom - 1);
        return;
    }
    Rectangle(dc_, left, top, right, bottom);
}

void CopyOnScreen(const STATUS* status, int x, int y, int w, int h, int toX, int toY)
{
    if (BANDS* bands = CanvasBands(status)) {
        bands->Copy(x, y, w, h, toX, toY);
        return;
    }
    BitBlt(status->dc, toX, toY, w, h, status->dc, x, y, SRCCOPY);
}

void PutPixel(const STATUS* status, int x, int y, COLORREF colour)
{
    if (!CanvasSetPixel(status, x, y, colour))
        SetPixel(status->dc, x, y, colour);
}

void DeleteBitmap(STATUS* status)
{
    if (status->bitmap && status->bitmap != status->displayPicture)
        DeleteObject(status->bitmap);
    status->bitmap = nullptr;
}

HBITMAP DisplayPicture(STATUS* status, const BITMAPINFOHEADER* picture)
{
    // Converting a large picture takes a visible while: once per block.
    if (status->displayPicture == nullptr)
        status->displayPicture = CreateDeviceBitmap(status->dc, picture);
    return status->displayPicture;
}
