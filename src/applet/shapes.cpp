// Shapes: rectangles, ellipses, rounded rectangles, lines, pixels, edges,
// polygons and Bezier curves from arrays, arcs and pies, and gradients.
// Framed shapes draw with the pen and a null brush, filled ones with the
// brush and a null pen; every coordinate gets the drawing offset.
#include <cmath>

#include "applet/drawing.h"
#include "applet/functions.h"
#include "platform/guards.h"

namespace {

constexpr ARGSPEC POINTS{2, 2, "&i"};
constexpr ARGSPEC GRADIENT{7, 7, "i"};

constexpr int GRADIENT_BANDS = 256;
// Multiplying by ONE_BAND divides by the band count.
constexpr double ONE_BAND = 0.00390625;  // 1 / 256

// The arguments of a built-in that takes only integers (at most eight),
// converted in order.
struct INTEGERS {
    int32_t v[8];
};

INTEGERS Integers(APPLETCALL& call)
{
    INTEGERS values{};
    // At most eight arguments are converted, in order; any slot past the count stays 0.
    for (int i = 0; i < call.Count() && i < 8; ++i)
        values.v[i] = call.Int(i);
    return values;
}

// A shape on a box: left, top, right, bottom (and corner sizes passed as
// they are).
int32_t BoxShape(APPLETCALL& call, HWND window, AppletShapeKind kind, bool filled)
{
    APPLET* applet = call.applet();
    const INTEGERS in = Integers(call);
    const int32_t* v = in.v;
    // Both pen and brush go with the shape; the filled flag tells the host which one draws.
    APPLETSHAPE shape{kind, filled, applet->pen, applet->brush, {}, nullptr, 0};
    shape.coords[0] = OffsetX(applet, v[0]);
    shape.coords[1] = OffsetY(applet, v[1]);
    shape.coords[2] = OffsetX(applet, v[2]);
    shape.coords[3] = OffsetY(applet, v[3]);
    // The corner sizes are copied only when given, without the offset: fillroundrect(0, 0, 100,
    // 50, 10, 10) gives 10 and 10 in coords 4 and 5.
    if (call.Count() > 4) {
        shape.coords[4] = v[4];
        shape.coords[5] = v[5];
    }
    appletHost->shape(window, &shape);
    return 1;
}

// A polygon or a Bezier curve through the points of an array: element 2i is
// the x and 2i + 1 the y of point i. The result is the number of points
// taken, also when there were too few to draw.
int32_t PointShape(APPLETCALL& call, HWND window, AppletShapeKind kind, bool filled, int minimum)
{
    APPLET* applet = call.applet();
    const uint32_t name = call.Ref(0, VALUE_ARRAY);
    const int32_t requested = call.Int(1);
    VALUE array;
    // An unknown name draws nothing and answers with the count that was asked for.
    if (APPLETFindVariable(applet, &array, name) != APPLET_OK)
        return requested;
    // The element count of an array variable; anything else holds none.
    const int32_t elements =
        (array.type & VALUE_ARRAY) && (array.type & VALUE_OWNED) ? static_cast<int32_t>(array.type >> 16) : 0;
    // n is the smaller of the count asked for and the whole pairs held. With 7 elements and 5
    // asked for, n is 3 and the odd last element is ignored; a negative count falls below the
    // minimum.
    const int32_t n = requested < elements / 2 ? requested : elements / 2;
    // Polygons need 2 points and Bezier curves 4; when there are fewer, the count is still
    // returned.
    if (n < minimum) {
        APPLETRecord(applet, APPLET_BAD_VALUE);
        return n;
    }
    // The guard frees the points when the function returns, after the host has drawn them.
    HeapGuard memory(HeapAllocZeroed(static_cast<size_t>(n) * sizeof(POINT)));
    auto* points = static_cast<POINT*>(memory.get());
    if (points == nullptr) {
        APPLETRecord(applet, APPLET_NO_MEMORY);
        return n;
    }
    const auto* element = reinterpret_cast<const int32_t*>(array.value);
    for (int32_t i = 0; i < n; ++i)
        points[i] = POINT{OffsetX(applet, element[2 * i]), OffsetY(applet, element[2 * i + 1])};
    APPLETSHAPE shape{kind, filled, applet->pen, applet->brush, {}, points, n};
    appletHost->shape(window, &shape);
    return n;
}

// The point on the box's edge in the direction of an angle (0 to 359,
// counter-clockwise from 3 o'clock), the slope within a quarter taken as
// b / (90 - b) for b degrees from the horizontal.
POINT RadialPoint(int64_t left, int64_t right, int64_t cx, int64_t cy, int64_t r, int angle)
{
    // reach is r times b / (90 - b), truncated and kept within ±4e18 so the conversion to int64
    // cannot overflow. Callers pass b from 0 to 89, so the divisor is at least 1; b 45 reaches r
    // and b 60 reaches 2r.
    auto reach = [r](int b) {
        const double t = static_cast<double>(b) / (90 - b);
        const double d = std::trunc(static_cast<double>(r) * t);
        return static_cast<int64_t>(d > 4e18 ? 4e18 : d < -4e18 ? -4e18 : d);
    };
    int64_t px, py;
    // y grows downward, so the upper two quarters subtract from cy: with r 50, angle 45 gives
    // (right, cy - 50).
    if (angle < 90) {
        px = right;
        py = cy - reach(angle);
    } else if (angle == 90) {
        px = cx;
        py = cy - r;
    } else if (angle < 180) {
        px = left;
        py = cy - reach(180 - angle);
    } else if (angle < 270) {
        px = left;
        py = cy + reach(angle - 180);
    } else if (angle == 270) {
        px = cx;
        py = cy + r;
    } else {
        px = right;
        py = cy + reach(360 - angle);
    }
    return POINT{Coordinate(px), Coordinate(py)};
}

int32_t Radial(APPLETCALL& call, HWND window, AppletShapeKind kind, bool filled)
{
    APPLET* applet = call.applet();
    const INTEGERS in = Integers(call);
    const int32_t* v = in.v;
    // Kept in 64 bits so that differences and sums of extreme coordinates do not overflow.
    const int64_t left = v[0], top = v[1], right = v[2], bottom = v[3];
    // Out-of-range angles are clamped, not wrapped: 400 becomes 359 and -10 becomes 0.
    auto angle = [](int32_t a) { return a < 0 ? 0 : a > 359 ? 359 : static_cast<int>(a); };
    const int64_t cx = left + (right - left) / 2;
    const int64_t cy = top + (bottom - top) / 2;
    // The larger half-size: the box 0, 0, 100, 40 gives centre (50, 20) and r 50.
    const int64_t r = right - cx > bottom - cy ? right - cx : bottom - cy;
    const POINT start = RadialPoint(left, right, cx, cy, r, angle(v[4]));
    const POINT end = RadialPoint(left, right, cx, cy, r, angle(v[5]));
    APPLETSHAPE shape{kind, filled, applet->pen, applet->brush, {}, nullptr, 0};
    // The end points are found without the offset; then each of the eight values gets it, x at
    // even indexes and y at odd ones.
    const int64_t points[8] = {left, top, right, bottom, start.x, start.y, end.x, end.y};
    for (int i = 0; i < 8; ++i)
        shape.coords[i] = i % 2 ? OffsetY(applet, points[i]) : OffsetX(applet, points[i]);
    appletHost->shape(window, &shape);
    return 1;
}

}  // namespace

int32_t APPLETFillRect(APPLETCALL& c, HWND w) { return BoxShape(c, w, SHAPE_RECTANGLE, true); }
int32_t APPLETFrameRect(APPLETCALL& c, HWND w) { return BoxShape(c, w, SHAPE_RECTANGLE, false); }
int32_t APPLETFillEllipse(APPLETCALL& c, HWND w) { return BoxShape(c, w, SHAPE_ELLIPSE, true); }
int32_t APPLETFrameEllipse(APPLETCALL& c, HWND w) { return BoxShape(c, w, SHAPE_ELLIPSE, false); }
int32_t APPLETFillRoundRect(APPLETCALL& c, HWND w) { return BoxShape(c, w, SHAPE_ROUNDRECT, true); }
int32_t APPLETFrameRoundRect(APPLETCALL& c, HWND w) { return BoxShape(c, w, SHAPE_ROUNDRECT, false); }

// The current position moves to the end (without the offset).
int32_t APPLETLine(APPLETCALL& call, HWND window)
{
    APPLET* applet = call.applet();
    const INTEGERS in = Integers(call);
    const int32_t* v = in.v;
    APPLETSHAPE shape{SHAPE_LINE, false, applet->pen, applet->brush, {}, nullptr, 0};
    shape.coords[0] = OffsetX(applet, v[0]);
    shape.coords[1] = OffsetY(applet, v[1]);
    shape.coords[2] = OffsetX(applet, v[2]);
    shape.coords[3] = OffsetY(applet, v[3]);
    appletHost->shape(window, &shape);
    // The current position keeps the end as given, without the offset.
    applet->xpos = v[2];
    applet->ypos = v[3];
    return 1;
}

int32_t APPLETSetPixel(APPLETCALL& call, HWND window)
{
    APPLET* applet = call.applet();
    const INTEGERS in = Integers(call);
    const int32_t* v = in.v;
    appletHost->setPixel(window, OffsetX(applet, v[0]), OffsetY(applet, v[1]), static_cast<COLORREF>(v[2]));
    // The colour passed in is returned, not anything the host answers.
    return v[2];
}

int32_t APPLETGetPixel(APPLETCALL& call, HWND window)
{
    APPLET* applet = call.applet();
    const INTEGERS in = Integers(call);
    const int32_t* v = in.v;
    return static_cast<int32_t>(appletHost->getPixel(window, OffsetX(applet, v[0]), OffsetY(applet, v[1])));
}

// The kind of edge and its flags are passed as they are.
int32_t APPLETDrawEdge(APPLETCALL& call, HWND window)
{
    const INTEGERS in = Integers(call);
    const int32_t* v = in.v;
    // The box goes through AppletRect, with the offset; edge and flags are not checked.
    appletHost->edge(window, AppletRect(call.applet(), v[0], v[1], v[2], v[3]), static_cast<unsigned>(v[4]),
                     static_cast<unsigned>(v[5]));
    return 1;
}

int32_t APPLETFramePolygon(APPLETCALL& c, HWND w) { return PointShape(c, w, SHAPE_POLYGON, false, 2); }
int32_t APPLETFillPolygon(APPLETCALL& c, HWND w) { return PointShape(c, w, SHAPE_POLYGON, true, 2); }
int32_t APPLETBezierCurve(APPLETCALL& c, HWND w) { return PointShape(c, w, SHAPE_BEZIER, false, 4); }

int32_t APPLETArc(APPLETCALL& c, HWND w) { return Radial(c, w, SHAPE_ARC, false); }
int32_t APPLETFramePie(APPLETCALL& c, HWND w) { return Radial(c, w, SHAPE_PIE, false); }
int32_t APPLETFillPie(APPLETCALL& c, HWND w) { return Radial(c, w, SHAPE_PIE, true); }

// 256 bands from the first colour towards the last, top to bottom when
// direction is not 0, else left to right; each band starts where the one
// before ended, rounded down, and ends rounded up.
int32_t APPLETDrawGradient(APPLETCALL& call, HWND window)
{
    APPLET* applet = call.applet();
    const INTEGERS in = Integers(call);
    const int32_t* v = in.v;
    // The offset is applied before the span is measured.
    const int64_t left = OffsetX(applet, v[2]), right = OffsetX(applet, v[4]);
    const int64_t top = OffsetY(applet, v[3]), bottom = OffsetY(applet, v[5]);
    const auto first = static_cast<uint32_t>(v[0]), last = static_cast<uint32_t>(v[1]);
    double colour[3], step[3];
    for (int c = 0; c < 3; ++c) {
        // Byte c of each colour, the lowest first; the step is a 256th of the difference. For red
        // 0 to 255 the step is 0.99609375, and band 255 gets trunc(254.00390625), that is 254.
        colour[c] = static_cast<double>((first >> (8 * c)) & 255);
        step[c] = (static_cast<double>((last >> (8 * c)) & 255) - colour[c]) * ONE_BAND;
    }
    const bool down = v[6] != 0;
    // A span of zero or less draws no band, and the result is still 0.
    const double span = static_cast<double>(down ? bottom - top : right - left);
    const double size = span * ONE_BAND;
    APPLETBAND bands[GRADIENT_BANDS];
    int count = 0;
    // Each band is a 256th of the span, starting at the truncated p and ending at the ceiling of p
    // + size. With span 100 (size 0.390625), bands 0 and 1 both run from 0 to 1. The count check
    // stops a 257th band that rounding in p could add.
    for (double p = 0.0; span > p && count < GRADIENT_BANDS; p += size) {
        const int64_t from = static_cast<int64_t>(std::trunc(p));
        const int64_t to = static_cast<int64_t>(std::trunc(std::ceil(p + size)));
        APPLETBAND& band = bands[count++];
        band.rect = down ? RECT{Coordinate(left), Coordinate(top + from), Coordinate(right), Coordinate(top + to)}
                         : RECT{Coordinate(left + from), Coordinate(top), Coordinate(left + to), Coordinate(bottom)};
        band.colour = 0;
        for (int c = 0; c < 3; ++c) {
            band.colour |= static_cast<COLORREF>(static_cast<int64_t>(std::trunc(colour[c])) & 255) << (8 * c);
            colour[c] += step[c];
            colour[c] = colour[c] < 0 ? 0 : colour[c] >= 256 ? 256 : colour[c];
        }
    }
    // The bands go to the host in one call, first colour first.
    if (count > 0)
        appletHost->bands(window, bands, count);
    return 0;
}

namespace {

const APPLETFUNCTION rows[] = {
    Builtin("fillrect", APPLETFillRect, FOUR_INTEGERS, 1, "fillrect(left, top, right, bottom): a rectangle in the brush"),
    Builtin("framerect", APPLETFrameRect, FOUR_INTEGERS, 1, "framerect(left, top, right, bottom): a rectangle's frame in the pen"),
    Builtin("fillellipse", APPLETFillEllipse, FOUR_INTEGERS, 1, "fillellipse(left, top, right, bottom): an ellipse in the brush"),
    Builtin("frameellipse", APPLETFrameEllipse, FOUR_INTEGERS, 1,
            "frameellipse(left, top, right, bottom): an ellipse's outline in the pen"),
    Builtin("fillroundrect", APPLETFillRoundRect, SIX_INTEGERS, 1,
            "fillroundrect(left, top, right, bottom, w, h): a rounded rectangle in the brush"),
    Builtin("frameroundrect", APPLETFrameRoundRect, SIX_INTEGERS, 1,
            "frameroundrect(left, top, right, bottom, w, h): a rounded rectangle's frame in the pen"),
    Builtin("line", APPLETLine, FOUR_INTEGERS, 1, "line(x1, y1, x2, y2): a line in the pen; the current position moves to its end"),
    Builtin("setpixel", APPLETSetPixel, THREE_INTEGERS, 0, "setpixel(x, y, colour): one pixel; the result is the colour"),
    Builtin("getpixel", APPLETGetPixel, TWO_INTEGERS, 0, "getpixel(x, y): the window's pixel there, CLR_INVALID off the screen"),
    Builtin("drawedge", APPLETDrawEdge, SIX_INTEGERS, 1, "drawedge(left, top, right, bottom, edge, flags): a three-dimensional edge"),
    Builtin("framepolygon", APPLETFramePolygon, POINTS, 0,
            "framepolygon(&a, n): the outline through n points of the array; the result is the points taken"),
    Builtin("fillpolygon", APPLETFillPolygon, POINTS, 0,
            "fillpolygon(&a, n): the polygon through n points of the array, filled"),
    Builtin("beziercurve", APPLETBezierCurve, POINTS, 0, "beziercurve(&a, n): a Bezier curve through n points of the array"),
    Builtin("arc", APPLETArc, SIX_INTEGERS, 1, "arc(left, top, right, bottom, from, to): an arc between two angles in degrees"),
    Builtin("framepie", APPLETFramePie, SIX_INTEGERS, 1, "framepie(left, top, right, bottom, from, to): a pie's outline"),
    Builtin("fillpie", APPLETFillPie, SIX_INTEGERS, 1, "fillpie(left, top, right, bottom, from, to): a pie, filled"),
    Builtin("drawgradient", APPLETDrawGradient, GRADIENT, 0,
            "drawgradient(first, last, left, top, right, bottom, direction): 256 bands of colour from first to last"),
};

}  // namespace

// The count comes from the array, so a row added to the table needs no other change here.
const APPLETFAMILY appletShapeFunctions = {rows, sizeof rows / sizeof rows[0]};
