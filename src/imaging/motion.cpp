/*
 * Plans and plays the slow zoom and pan. MotionKindOf classes a picture by its shape beside the
 * screen's, and MotionSize and PlanMotion pick scales and a start and end view from that class.
 * TimeMotion fixes when the path runs, and MotionView interpolates the view at any moment.
 * MotionOverDib ties a 32-bit picture to a new path, MotionElapsed starts its clock at the first
 * frame, and DrawMotion warps the current view into the frame and lays the overlay over it.
 */
#include "imaging/motion.h"

#include <algorithm>
#include <cmath>

#include "imaging/blend.h"
#include "imaging/dib.h"

namespace {

// A fraction from 0 to 1 in thousandths.
double Fraction(MOTIONRANDOM random) { return random(1001) / 1000.0; }

// Clamped to at least 1 and within int32 before rounding, so a size never comes out zero or wraps.
int32_t Rounded(double value) { return static_cast<int32_t>(std::lround(std::clamp(value, 1.0, 2147483647.0))); }

struct SIZES {
    double w, h, W, H;
};

SIZES Sizes(int32_t width, int32_t height, int32_t screenWidth, int32_t screenHeight)
{
    return SIZES{static_cast<double>(std::max(1, width)), static_cast<double>(std::max(1, height)),
                 static_cast<double>(std::max(1, screenWidth)), static_cast<double>(std::max(1, screenHeight))};
}

// The view of a picture drawn at `scale` on the screen, its top left corner
// a fraction of the way across the room the picture leaves around it (or
// the view leaves around the picture, negative).
VIEWRECT ViewAt(const SIZES& s, double scale, double across, double down)
{
    // The view's size is in picture pixels: a 2000 x 1000 picture at scale 0.5 on a 1000 x 500
    // screen gives a 2000 x 1000 view, the whole picture.
    const double vw = s.W / scale, vh = s.H / scale;
    return VIEWRECT{across * (s.w - vw), down * (s.h - vh), vw, vh};
}

}  // namespace

MotionKind MotionKindOf(int32_t width, int32_t height, int32_t screenWidth, int32_t screenHeight)
{
    const SIZES s = Sizes(width, height, screenWidth, screenHeight);
    // The picture's aspect over the screen's. 3000 x 1000 on 1920 x 1080 gives 3 / 1.78 = 1.69, a
    // panorama. 1000 x 1500 gives 0.375, and 1 / 0.375 = 2.67 makes it fitted.
    const double wider = (s.w * s.H) / (s.h * s.W);
    if (wider >= MOTION_WIDE)
        return MOTION_PANORAMA;
    if (1 / wider >= MOTION_TALL)
        return MOTION_FITTED;
    return MOTION_FILLS;
}

void MotionSize(int32_t width, int32_t height, int32_t screenWidth, int32_t screenHeight, int32_t* sizedWidth,
                int32_t* sizedHeight)
{
    const SIZES s = Sizes(width, height, screenWidth, screenHeight);
    double scale = 1;
    switch (MotionKindOf(width, height, screenWidth, screenHeight)) {
    case MOTION_PANORAMA: scale = s.H / s.h; break;
    case MOTION_FITTED: scale = std::min(s.W / s.w, s.H / s.h); break;
    // Covering times the deepest zoom, so a path's closest view of the sized picture is at most
    // its own scale.
    default: scale = std::max(s.W / s.w, s.H / s.h) * (1 + MOTION_ZOOM_MOST); break;
    }
    *sizedWidth = Rounded(s.w * scale);
    *sizedHeight = Rounded(s.h * scale);
}

MOTIONPATH PlanMotion(int32_t width, int32_t height, int32_t screenWidth, int32_t screenHeight, MOTIONRANDOM random)
{
    const SIZES s = Sizes(width, height, screenWidth, screenHeight);
    MOTIONPATH path{};
    path.kind = MotionKindOf(width, height, screenWidth, screenHeight);
    // The random draws come in a fixed order: zoom, direction, then four positions for filling
    // pictures only.
    const double zoom = MOTION_ZOOM_LEAST + (MOTION_ZOOM_MOST - MOTION_ZOOM_LEAST) * Fraction(random);
    const bool zoomsIn = random(2) == 1;
    switch (path.kind) {
    case MOTION_PANORAMA: {
        const double scale = s.H / s.h;
        path.from = ViewAt(s, scale, 0, 0);
        // At the screen's height the view spans the picture's full height, so only `across` moves,
        // from the left end (0) to the right end (1).
        path.to = ViewAt(s, scale, 1, 0);
        break;
    }
    case MOTION_FITTED: {
        // At most fitted: the whole picture on the screen at every moment.
        const double fitted = std::min(s.W / s.w, s.H / s.h);
        const double closer = fitted, farther = fitted * (1 - zoom);
        // `farther` is the smaller scale, so its view is larger than the picture and ViewAt's
        // negative offset at 0.5 centres the picture in it.
        path.from = ViewAt(s, zoomsIn ? farther : closer, 0.5, 0.5);
        path.to = ViewAt(s, zoomsIn ? closer : farther, 0.5, 0.5);
        break;
    }
    default: {
        // At least covering: the picture all over the screen at every moment.
        const double covering = std::max(s.W / s.w, s.H / s.h);
        const double closer = covering * (1 + zoom), farther = covering;
        // The scale is at least covering, so the view is no larger than the picture and any
        // fraction keeps it within.
        const double x0 = Fraction(random), y0 = Fraction(random), x1 = Fraction(random), y1 = Fraction(random);
        path.from = ViewAt(s, zoomsIn ? farther : closer, x0, y0);
        path.to = ViewAt(s, zoomsIn ? closer : farther, x1, y1);
        break;
    }
    }
    return path;
}

void TimeMotion(MOTIONPATH* path, uint32_t appearMs, uint32_t holdMs, uint32_t leaveMs)
{
    const uint64_t appear = appearMs, hold = holdMs, leave = leaveMs;
    // Sums are taken in 64 bits and clamped back to 32. A panorama runs over the hold alone,
    // standing at its left end while it appears and at its right end while it leaves.
    const uint64_t begin = path->kind == MOTION_PANORAMA ? appear : 0;
    const uint64_t end = path->kind == MOTION_PANORAMA ? appear + hold : appear + hold + leave;
    path->beginMs = static_cast<uint32_t>(std::min<uint64_t>(begin, UINT32_MAX));
    path->endMs = static_cast<uint32_t>(std::min<uint64_t>(end, UINT32_MAX));
}

VIEWRECT MotionView(const MOTIONPATH& path, uint32_t elapsedMs)
{
    if (elapsedMs <= path.beginMs || path.endMs <= path.beginMs)
        return elapsedMs > path.beginMs ? path.to : path.from;
    if (elapsedMs >= path.endMs)
        return path.to;
    const double p = static_cast<double>(elapsedMs - path.beginMs) / (path.endMs - path.beginMs);
    const auto mix = [p](double a, double b) { return a + (b - a) * p; };
    return VIEWRECT{mix(path.from.x, path.to.x), mix(path.from.y, path.to.y), mix(path.from.width, path.to.width),
                    mix(path.from.height, path.to.height)};
}

bool MotionOverDib(const BITMAPINFOHEADER* dib, uint64_t bytes, int32_t screenWidth, int32_t screenHeight,
                   const uint32_t times[3], MOTIONRANDOM random, MOTION* motion)
{
    if (dib == nullptr || screenWidth <= 0 || screenHeight <= 0 || !DibIsValid(dib, bytes) || dib->biBitCount != 32 ||
        dib->biHeight <= 0)
        return false;
    const int32_t w = dib->biWidth, h = dib->biHeight;
    const auto* rows = reinterpret_cast<const uint32_t*>(DibPixels(dib));
    MOTION made{};
    // Starts at the last stored row, the top as seen, and steps back w pixels per row, so the
    // plane reads top down. 32-bit rows need no padding.
    made.picture = PIXELPLANE{rows + static_cast<ptrdiff_t>(h - 1) * w, -static_cast<ptrdiff_t>(w), w, h};
    made.frameWidth = screenWidth;
    made.frameHeight = screenHeight;
    made.path = PlanMotion(w, h, screenWidth, screenHeight, random);
    TimeMotion(&made.path, times[0], times[1], times[2]);
    *motion = made;
    return true;
}

uint32_t MotionElapsed(MOTION* motion, DWORD now)
{
    if (!motion->started) {
        motion->start = now;
        motion->started = 1;
    }
    // Unsigned subtraction, so a tick count that wraps between start and now still gives the right
    // difference.
    return static_cast<uint32_t>(now - motion->start);
}

void DrawMotion(const MOTION& motion, uint32_t elapsedMs, uint32_t* frame, int32_t frameWidth, int32_t frameHeight,
                size_t frameStride)
{
    const size_t stride = frameStride ? frameStride : static_cast<size_t>(frameWidth);
    WarpView(motion.picture, MotionView(motion.path, elapsedMs), motion.background, frame, frameWidth, frameHeight,
             stride);
    if (motion.overlay == nullptr)
        return;
    const RECT& r = motion.overlayRect;
    const int32_t across = r.right - r.left;
    // The overlay is clipped to the frame while its rows stay `across` pixels apart. For example,
    // a rect from -10 to 90 on an 80-wide frame copies 80 pixels starting at overlay column 10.
    const LONG left = std::max<LONG>(r.left, 0), right = std::min<LONG>(r.right, frameWidth);
    for (LONG y = std::max<LONG>(r.top, 0); y < std::min<LONG>(r.bottom, frameHeight) && left < right; ++y) {
        const uint32_t* over = motion.overlay + static_cast<size_t>(y - r.top) * static_cast<size_t>(across) +
                               static_cast<size_t>(left - r.left);
        OverlayPixels(over, frame + static_cast<size_t>(y) * stride + static_cast<size_t>(left),
                      static_cast<size_t>(right - left));
    }
}
