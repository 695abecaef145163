/*
 * Records, for a rectangle of pixels, where each part of its image comes from: the screen as it
 * was, a picture, or the background. The rectangle is cut across one axis into bands, kept sorted
 * and touching, and each band holds runs along the other axis naming a source kind, the source
 * position along the axis and an offset across it. Copy, Put and Fill first split bands at the
 * edges of their rectangle through Range and SplitAt. They then rewrite each band it covers with
 * Write, which keeps what lies outside the written span and merges runs that continue one another.
 * Render turns every run into a destination rectangle with its source corner.
 */
#include "effects/bands.h"

#include <algorithm>

namespace {

// Each point of a screen run starts out taken from its own position: sourceAlong equals from and
// the across offset is 0.
BANDRUN Screen(int32_t from, int32_t to) { return BANDRUN{from, to, BAND_SCREEN, from, 0}; }

}  // namespace

BANDS::BANDS(bool vertical, int32_t alongFrom, int32_t alongTo, int32_t acrossFrom, int32_t acrossTo)
    : vertical_(vertical), alongFrom_(alongFrom), alongTo_(std::max(alongFrom, alongTo))
{
    // An empty or reversed across range leaves no bands, so Range then yields an empty span and
    // Copy, Put and Fill change nothing.
    if (acrossTo > acrossFrom)
        bands_.push_back(BAND{acrossFrom, acrossTo, {Screen(alongFrom_, alongTo_)}});
}

// Returns the index of the band that starts at `at`, cutting the band that strictly contains it in
// two with both halves keeping the same runs; for bands [0,10), SplitAt(4) leaves [0,4),[4,10) and
// returns 1.
size_t BANDS::SplitAt(int32_t at)
{
    for (size_t i = 0; i < bands_.size(); ++i) {
        if (bands_[i].from == at)
            return i;
        if (bands_[i].from < at && at < bands_[i].to) {
            BAND upper = bands_[i];
            upper.from = at;
            bands_[i].to = at;
            bands_.insert(bands_.begin() + static_cast<std::ptrdiff_t>(i) + 1, upper);
            return i + 1;
        }
    }
    // Reached when `at` is the end of the last band, so callers get one past the last index.
    return bands_.size();
}

// Splitting at `from` before `to` matters: a split at `from` can insert a band and shift later
// indexes, and `to` is found after it. For band [0,10), Range(2,5) gives [0,2),[2,5),[5,10) with
// first 1 and last 2.
void BANDS::Range(int32_t from, int32_t to, size_t* first, size_t* last)
{
    *first = *last = 0;
    if (bands_.empty())
        return;
    from = std::max(from, bands_.front().from);
    to = std::min(to, bands_.back().to);
    if (from >= to)
        return;
    *first = SplitAt(from);
    *last = SplitAt(to);
}

std::vector<BANDRUN> BANDS::Read(const BAND& band, int32_t from, int32_t to)
{
    std::vector<BANDRUN> out;
    for (const BANDRUN& r : band.runs) {
        const int32_t a = std::max(r.from, from), b = std::min(r.to, to);
        if (a >= b)
            continue;
        BANDRUN piece = r;
        piece.from = a;
        piece.to = b;
        // Clipping the start also moves the source, so each point keeps its own source: run
        // [10,20) at sourceAlong 30, read over [14,18), becomes [14,18) at 34.
        piece.sourceAlong = r.sourceAlong + (a - r.from);
        out.push_back(piece);
    }
    return out;
}

void BANDS::Merge(std::vector<BANDRUN>& runs)
{
    std::vector<BANDRUN> merged;
    for (const BANDRUN& r : runs) {
        if (r.from >= r.to)
            continue;
        if (!merged.empty()) {
            BANDRUN& last = merged.back();
            // Neighbours join only when they touch, share a kind and, unless they are background,
            // have the same across offset and continuing source positions; [0,5) at 10 and [5,8)
            // at 15 become [0,8) at 10. Background runs join whatever their other fields hold.
            const bool joins = last.to == r.from && last.source == r.source &&
                               (r.source == BAND_BACKGROUND ||
                                (last.acrossShift == r.acrossShift && last.sourceAlong + (last.to - last.from) == r.sourceAlong));
            if (joins) {
                last.to = r.to;
                continue;
            }
        }
        merged.push_back(r);
    }
    runs.swap(merged);
}

void BANDS::Write(BAND& band, int32_t from, int32_t to, const std::vector<BANDRUN>& runs)
{
    std::vector<BANDRUN> out;
    out.reserve(band.runs.size() + runs.size() + 2);
    // What lies before the written range, then the new runs, then what
    // lies after it.
    for (const BANDRUN& r : band.runs) {
        if (r.from < from) {
            BANDRUN keep = r;
            keep.to = std::min(r.to, from);
            out.push_back(keep);
        }
    }
    for (const BANDRUN& r : runs) {
        BANDRUN piece = r;
        const int32_t a = std::max(piece.from, from), b = std::min(piece.to, to);
        if (a >= b)
            continue;
        piece.sourceAlong += a - piece.from;
        piece.from = a;
        piece.to = b;
        out.push_back(piece);
    }
    for (const BANDRUN& r : band.runs) {
        if (r.to > to) {
            BANDRUN keep = r;
            const int32_t a = std::max(r.from, to);
            // The kept tail starts at `to`, so its source position advances by as much as its
            // start did.
            keep.sourceAlong += a - r.from;
            keep.from = a;
            out.push_back(keep);
        }
    }
    Merge(out);
    band.runs.swap(out);
}

bool BANDS::Copy(int32_t x, int32_t y, int32_t w, int32_t h, int32_t toX, int32_t toY)
{
    if (w <= 0 || h <= 0)
        return true;
    int32_t along = x, toAlong = toX, length = w, across = y, width = h;
    if (vertical_) {
        along = y, toAlong = toY, length = h, across = x, width = w;
        // Only moves along the bands' axis are recorded; a copy that also moves across them is
        // refused with false.
        if (toX != x)
            return false;
    } else if (toY != y) {
        return false;
    }
    size_t first = 0, last = 0;
    Range(across, across + width, &first, &last);
    const int32_t shift = toAlong - along;
    // As BitBlt does: what lies outside the area is not copied, and leaves
    // its destination as it was.
    const int32_t from = std::max(along, alongFrom_), to = std::min(along + length, alongTo_);
    if (from >= to)
        return true;
    for (size_t i = first; i < last; ++i) {
        // Each band's runs are read in full before that band is written, so overlapping source and
        // destination, as in a scroll, take the old content.
        std::vector<BANDRUN> moved = Read(bands_[i], from, to);
        for (BANDRUN& r : moved) {
            r.from += shift;
            r.to += shift;
        }
        // With area [0,100), x 10, w 20 and toX 15, the runs read over [10,30) are shifted by 5
        // and written over [15,35).
        Write(bands_[i], std::max(from + shift, alongFrom_), std::min(to + shift, alongTo_), moved);
    }
    return true;
}

void BANDS::Put(int32_t x, int32_t y, int32_t w, int32_t h, int32_t toX, int32_t toY)
{
    if (w <= 0 || h <= 0)
        return;
    BANDRUN run{0, 0, BAND_PICTURE, 0, 0};
    size_t first = 0, last = 0;
    if (vertical_) {
        // The across offset maps a band back to the picture's own rows: Render gives it source
        // across position band.from + (x - toX).
        run = BANDRUN{toY, toY + h, BAND_PICTURE, y, x - toX};
        Range(toX, toX + w, &first, &last);
    } else {
        // With toY 30 and y 0 the offset is -30, so a band starting at 35 draws picture row 5.
        run = BANDRUN{toX, toX + w, BAND_PICTURE, x, y - toY};
        Range(toY, toY + h, &first, &last);
    }
    for (size_t i = first; i < last; ++i)
        Write(bands_[i], std::max(run.from, alongFrom_), std::min(run.to, alongTo_), {run});
}

void BANDS::Fill(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    if (right <= left || bottom <= top)
        return;
    const int32_t from = vertical_ ? top : left, to = vertical_ ? bottom : right;
    size_t first = 0, last = 0;
    if (vertical_)
        Range(left, right, &first, &last);
    else
        Range(top, bottom, &first, &last);
    // Background runs carry no source position; Merge joins them on kind alone.
    const BANDRUN run{from, to, BAND_BACKGROUND, 0, 0};
    for (size_t i = first; i < last; ++i)
        Write(bands_[i], std::max(from, alongFrom_), std::min(to, alongTo_), {run});
}

std::vector<BANDPIECE> BANDS::Render() const
{
    std::vector<BANDPIECE> pieces;
    for (const BAND& band : bands_)
        for (const BANDRUN& r : band.runs) {
            BANDPIECE p{};
            p.source = r.source;
            if (vertical_) {
                p.x = band.from;
                p.w = band.to - band.from;
                p.y = r.from;
                p.h = r.to - r.from;
                // Vertical bands are columns: across is x and along is y, so the roles of the two
                // coordinates swap between the branches.
                p.sourceX = band.from + r.acrossShift;
                p.sourceY = r.sourceAlong;
            } else {
                p.x = r.from;
                p.w = r.to - r.from;
                p.y = band.from;
                p.h = band.to - band.from;
                p.sourceX = r.sourceAlong;
                p.sourceY = band.from + r.acrossShift;
            }
            pieces.push_back(p);
        }
    return pieces;
}

// Totals the runs of every band, each of which Render turns into one piece.
size_t BANDS::RunCount() const
{
    size_t n = 0;
    for (const BAND& band : bands_)
        n += band.runs.size();
    return n;
}
