// "Chaos and Order": the picture shows as a scrambled mosaic of square
// blocks, each drawn point-mirrored through the padded picture's centre, and
// is sorted into place, one pass of neighbour swaps a tick. Each tick draws
// the places whose block changed since the tick before: the screen ends up
// as if every block were drawn every tick. On full-colour displays a tick
// is composed in memory and put on the screen at once: at 4K it would
// otherwise take tens of thousands of small copies.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "effects/effect.h"
#include "effects/families.h"
#include "effects/memory.h"
#include "effects/steps.h"
#include "imaging/composite_gdi.h"
#include "imaging/display.h"
#include "platform/gdi_guards.h"
#include "platform/guards.h"

namespace {

uint32_t Columns(const SCRAMBLESTATE& scramble) { return scramble.PW / scramble.B; }

// After the order and shown tables of a composed table: the place of each
// block (one tick's scratch), the picture's blocks one after the other
// (B x B each, rows top-down; place j's block holds the picture at place
// j's corner), then the padded area as the screen shows it (PW x PH).
int32_t* ScramblePlaces(SCRAMBLETABLE* table) { return ScrambleShown(table) + table->N; }

uint32_t* ScrambleTiles(SCRAMBLETABLE* table) { return reinterpret_cast<uint32_t*>(ScramblePlaces(table) + table->N); }

uint32_t* ScrambleCanvas(const SCRAMBLESTATE& scramble, SCRAMBLETABLE* table)
{
    return ScrambleTiles(table) + static_cast<size_t>(scramble.PW) * scramble.PH;
}

BITMAPINFO TopDown(uint32_t width, uint32_t height)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = static_cast<LONG>(width);
    info.bmiHeader.biHeight = -static_cast<LONG>(height);
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    return info;
}

// Reads width x height pixels, 32-bit and top-down, into `out`: of
// `bitmap` from (0, 0), or, without one, of the status's DC at picture
// (0, 0).
bool ReadPixels(const STATUS* status, HBITMAP bitmap, uint32_t* out, uint32_t width, uint32_t height)
{
    const BITMAPINFO info = TopDown(width, height);
    void* bits = nullptr;
    GdiObjectGuard<HBITMAP> section(CreateDIBSection(status->dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    MemoryDcGuard into(status->dc);
    MemoryDcGuard from(status->dc);
    if (!section || !into || !from)
        return false;
    SelectGuard selectInto(into.get(), section.get());
    SelectGuard selectFrom(from.get(), bitmap);
    if (!selectInto || (bitmap && !selectFrom))
        return false;
    BitBlt(into.get(), 0, 0, static_cast<int>(width), static_cast<int>(height), bitmap ? from.get() : status->dc, 0, 0,
           SRCCOPY);
    GdiFlush();
    std::memcpy(out, bits, static_cast<size_t>(width) * height * sizeof(uint32_t));
    return true;
}

// The picture's blocks, from the bitmap made for the display.
bool ReadTiles(const STATUS* status, const SCRAMBLESTATE& scramble, SCRAMBLETABLE* table)
{
    const uint32_t W = scramble.W, H = scramble.H, B = scramble.B, C = Columns(scramble);
    std::vector<uint32_t> pixels;
    try {
        pixels.resize(static_cast<size_t>(W) * H);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (!ReadPixels(status, status->bitmap, pixels.data(), W, H))
        return false;
    uint32_t* tiles = ScrambleTiles(table);
    for (uint32_t j = 0; j < scramble.N; ++j) {
        const uint32_t x = (j % C) * B, y = (j / C) * B;
        const uint32_t w = std::min(B, W - x), h = std::min(B, H - y);
        for (uint32_t row = 0; row < h; ++row)
            std::memcpy(tiles + (static_cast<size_t>(j) * B + row) * B,
                        pixels.data() + static_cast<size_t>(y + row) * W + x, w * sizeof(uint32_t));
    }
    return true;
}

// Puts rows [top, bottom) of the composed area on the screen.
void PutRows(const STATUS* status, const SCRAMBLESTATE& scramble, const uint32_t* canvas, uint32_t top,
             uint32_t bottom)
{
    const uint32_t PW = scramble.PW, rows = bottom - top;
    const BITMAPINFO info = TopDown(PW, rows);
    StretchDIBits(status->dc, 0, static_cast<int>(top), static_cast<int>(PW), static_cast<int>(rows), 0, 0,
                  static_cast<int>(PW), static_cast<int>(rows), canvas + static_cast<size_t>(top) * PW, &info,
                  DIB_RGB_COLORS, SRCCOPY);
}

// Where block k goes and how much of place j's picture it takes: the copy
// of the picture's (x, y, w x h) at place j to (toX, toY).
struct BLOCKCOPY {
    uint32_t x, y, w, h, toX, toY;
};

BLOCKCOPY Copy(const SCRAMBLESTATE& scramble, uint32_t j, uint32_t k)
{
    const uint32_t B = scramble.B, C = Columns(scramble), W = scramble.W, H = scramble.H;
    const uint32_t PW = scramble.PW, PH = scramble.PH;
    const uint32_t sx = (k % C) * B, sy = (k / C) * B;
    const uint32_t Xp = PW - sx - std::min(B, W - sx), Yp = PH - sy - std::min(B, H - sy);
    return BLOCKCOPY{(j % C) * B, (j / C) * B, std::min(B, W - Xp), std::min(B, H - Yp), PW - B - sx, PH - B - sy};
}

template <uint32_t B>
void CopyRows(uint32_t* to, uint32_t stride, const uint32_t* from, uint32_t rows)
{
    for (uint32_t row = 0; row < rows; ++row)
        std::memcpy(to + static_cast<size_t>(row) * stride, from + static_cast<size_t>(row) * B, B * sizeof(uint32_t));
}

// The blocks whose place changed composed in memory, taken in the order of
// the rows they go to; the rows they touched join the table's rows to put.
void Compose(const SCRAMBLESTATE& scramble, SCRAMBLETABLE* table)
{
    const uint32_t N = scramble.N, B = scramble.B, W = scramble.W, H = scramble.H, PW = scramble.PW;
    const int32_t* order = ScrambleOrder(table);
    int32_t* shown = ScrambleShown(table);
    int32_t* places = ScramblePlaces(table);
    const uint32_t* tiles = ScrambleTiles(table);
    uint32_t* canvas = ScrambleCanvas(scramble, table);
    for (uint32_t j = 0; j < N; ++j)
        places[order[j]] = static_cast<int32_t>(j);
    uint32_t top = table->putTop, bottom = table->putBottom;
    // Block N - 1 goes to the top left, block 0 to the bottom right.
    for (uint32_t k = N; k-- > 0;) {
        const auto j = static_cast<uint32_t>(places[k]);
        if (shown[j] == static_cast<int32_t>(k))
            continue;
        shown[j] = static_cast<int32_t>(k);
        const BLOCKCOPY c = Copy(scramble, j, k);
        // As BitBlt does: only what lies within the picture is copied.
        const uint32_t w = std::min(c.w, W - c.x), h = std::min(c.h, H - c.y);
        const uint32_t* from = tiles + static_cast<size_t>(j) * B * B;
        uint32_t* to = canvas + static_cast<size_t>(c.toY) * PW + c.toX;
        // Whole rows of the two block sizes as copies of a known size, which
        // the compiler writes out in place of a call.
        if (w == 16)
            CopyRows<16>(to, PW, from, h);
        else if (w == 8)
            CopyRows<8>(to, PW, from, h);
        else
            for (uint32_t row = 0; row < h; ++row)
                std::copy_n(from + static_cast<size_t>(row) * B, w, to + static_cast<size_t>(row) * PW);
        top = std::min(top, c.toY);
        bottom = std::max(bottom, c.toY + h);
    }
    table->putTop = top;
    table->putBottom = bottom;
}

// A tick composed in memory: what changed composed, then every row composed
// since the last put put on the screen at once.
void ComposeTick(const STATUS* status, const SCRAMBLESTATE& scramble, SCRAMBLETABLE* table)
{
    Compose(scramble, table);
    if (table->putTop < table->putBottom)
        PutRows(status, scramble, ScrambleCanvas(scramble, table), table->putTop, table->putBottom);
    table->putTop = scramble.PH;
    table->putBottom = 0;
}

}  // namespace

int16_t SetupScramble(STATUS* status)
{
    SCRAMBLESTATE& scramble = FamilyMemory(status)->scramble;
    DeleteBitmap(status);
    FreeTable(&status->workA);
    GlobalLockGuard<BITMAPINFOHEADER> picture(status->picture);
    if (!picture)
        return EFFECT_ABORT;
    scramble.W = static_cast<uint32_t>(picture->biWidth);
    scramble.H = static_cast<uint32_t>(picture->biHeight);
    scramble.A = static_cast<uint64_t>(scramble.W) * scramble.H;
    scramble.B = scramble.A < 65535 ? 8 : 16;
    // Too small for this effect.
    if (scramble.B >= scramble.W || scramble.B >= scramble.H)
        return EFFECT_ABORT;
    const uint32_t B = scramble.B;
    scramble.PW = (scramble.W + B - 1) / B * B;
    scramble.PH = (scramble.H + B - 1) / B * B;
    scramble.N = Columns(scramble) * (scramble.PH / B);
    status->bitmap = DisplayPicture(status, picture.get());
    if (status->bitmap == nullptr)
        return EFFECT_ABORT;

    std::vector<int32_t> left;
    FreeTable(&status->workB);
    // The leaving families keep their tables in workA: this one stays out
    // of it.
    const bool composed = devicebits > 8;
    const size_t N = scramble.N;
    const size_t bytes = sizeof(SCRAMBLETABLE) + 2 * N * sizeof(int32_t) +
                         (composed ? N * sizeof(int32_t) + 2 * static_cast<size_t>(scramble.PW) * scramble.PH *
                                                               sizeof(uint32_t)
                                   : 0);
    auto* table = static_cast<SCRAMBLETABLE*>(HeapAllocZeroed(bytes));
    try {
        left.resize(N);
    } catch (const std::bad_alloc&) {
        HeapRelease(table);
        return EFFECT_ABORT;
    }
    if (table == nullptr)
        return EFFECT_ABORT;
    table->N = scramble.N;
    table->composed = composed ? 1 : 0;
    int32_t* order = ScrambleOrder(table);
    for (uint32_t i = 0; i < scramble.N; ++i)
        left[i] = static_cast<int32_t>(i);
    Reseed();
    // A random permutation: pick from what is left, swap-removing.
    for (uint32_t j = 0; !left.empty(); ++j) {
        const uint32_t r = RandomBelow(static_cast<uint32_t>(left.size()));
        order[j] = left[r];
        left[r] = left.back();
        left.pop_back();
    }
    std::fill(ScrambleShown(table), ScrambleShown(table) + N, -1);
    table->putTop = scramble.PH;
    table->putBottom = 0;
    if (composed) {
        // What the first tick shows is made now, before anything moves:
        // the screen under the padded picture, where that tick leaves
        // pixels of it (a picture of whole blocks, every common screen
        // size, has none), and the scrambled mosaic over it. The tick then
        // only puts it.
        const bool whole = scramble.W == scramble.PW && scramble.H == scramble.PH;
        if (!ReadTiles(status, scramble, table) ||
            (!whole && !ReadPixels(status, nullptr, ScrambleCanvas(scramble, table), scramble.PW, scramble.PH))) {
            HeapRelease(table);
            return EFFECT_ABORT;
        }
        Compose(scramble, table);
    }
    status->workB = table;
    return EFFECT_DONE;
}

int16_t AppearScramble(STATUS* status)
{
    SCRAMBLESTATE& scramble = FamilyMemory(status)->scramble;
    auto* table = static_cast<SCRAMBLETABLE*>(status->workB);
    // Without its table (the slide that built it has ended) there is
    // nothing to sort.
    if (table == nullptr)
        return EFFECT_DONE;
    int32_t* order = ScrambleOrder(table);
    const uint32_t N = scramble.N;
    // A timed slide's call that a later call of the tick draws over only
    // sorts.
    if (status->quietCall) {
    } else if (table->composed) {
        PictureFrame frame(status);
        ComposeTick(status, scramble, table);
    } else {
        PictureFrame frame(status);
        PictureSource source(status);
        if (!source)
            return EFFECT_ABORT;
        int32_t* shown = ScrambleShown(table);
        for (uint32_t j = 0; j < N; ++j) {
            if (shown[j] == order[j])
                continue;
            shown[j] = order[j];
            const BLOCKCOPY c = Copy(scramble, j, static_cast<uint32_t>(order[j]));
            source.Put(static_cast<int>(c.x), static_cast<int>(c.y), static_cast<int>(c.w), static_cast<int>(c.h),
                       static_cast<int>(c.toX), static_cast<int>(c.toY));
        }
    }
    // One pass of neighbour swaps towards descending order, the passes
    // alternating direction from call to call. A pass leaves everything
    // beyond its last swap in its final place, so the next one stops there;
    // the element a pass carries along stays in a register and the swaps
    // are selects, not branches: the same swaps as passes over the whole
    // order, five times as fast on a random one.
    bool swapped = false;
    const uint32_t lo = std::min(table->sortedFront, N - 1), hi = N - 1 - std::min(table->sortedBack, N - 1);
    if (scramble.D) {
        if (lo < hi) {
            uint32_t last = lo, any = 0;
            int32_t carried = order[lo];
            for (uint32_t i = lo; i < hi; ++i) {
                const int32_t next = order[i + 1];
                const uint32_t swap = carried < next;
                order[i] = swap ? next : carried;
                carried = swap ? carried : next;
                last = swap ? i : last;
                any |= swap;
            }
            order[hi] = carried;
            swapped = any != 0;
            table->sortedBack = N - 1 - last;
        }
        scramble.D = 0;
    } else {
        if (lo < hi) {
            uint32_t last = hi, any = 0;
            int32_t carried = order[hi];
            for (uint32_t i = hi; i > lo; --i) {
                const int32_t before = order[i - 1];
                const uint32_t swap = before < carried;
                order[i] = swap ? before : carried;
                carried = swap ? carried : before;
                last = swap ? i : last;
                any |= swap;
            }
            order[lo] = carried;
            swapped = any != 0;
            table->sortedFront = last;
        }
        scramble.D = 1;
    }
    if (!swapped) {
        FreeTable(&status->workB);
        return EFFECT_DONE;
    }
    return 0;
}

int16_t WaitScramble(STATUS* status) { return StandardWait(status); }

int16_t DisappearScramble(STATUS* status)
{
    EFFECTSIZE size;
    if (!PictureSize(status, &size))
        return EFFECT_ABORT;
    PictureFrame frame(status);
    BackgroundFill(status).Fill(0, 0, static_cast<int>(size.W) + 1, static_cast<int>(size.H) + 1);
    return EFFECT_DONE;
}

int16_t CloseScramble(STATUS* status)
{
    DeleteBitmap(status);
    FreeTable(&status->workB);
    return EFFECT_DONE;
}

// A sorting pass a call; a random order of N blocks takes N / 2 passes
// and one, give or take a few. The picture leaves at once.
uint32_t CallsScramble(const STATUS* status, bool appear)
{
    if (!appear)
        return 1;
    const uint64_t W = SlideWidth(status), H = SlideHeight(status);
    const uint64_t B = W * H < 65535 ? 8 : 16;
    return CallsFor(((W + B - 1) / B) * ((H + B - 1) / B), 2) + 1;
}
