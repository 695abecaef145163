// Shapes: rectangles, ellipses, rounded rectangles, lines, pixels, edges,
// polygons and Bezier curves from arrays, arcs and pies, and gradients.
// Framed shapes draw with the pen and a null brush, filled ones with the
// brush and a null pen; every coordinate gets the drawing offset.
#include <cmath>
#include <vector>

#include "applet/drawing.h"
#include "applet/functions.h"
#include "platform/guards.h"

namespace {

constexpr ARGSPEC FOUR{4, 4, "i"};
constexpr ARGSPEC SIX{6, 6, "i"};
constexpr ARGSPEC THREE{3, 3, "i"};
constexpr ARGSPEC TWO{2, 2, "i"};
constexpr ARGSPEC POINTS{2, 2, "&i"};
constexpr ARGSPEC GRADIENT{7, 7, "i"};

constexpr int GRADIENT_BANDS = 256;
constexpr double ONE_BAND = 0.00390625;  // 1 / 256

// The arguments of a built-in that takes only integers, converted in order.
std::vector<int32_t> Integers(APPLETCALL& call)
{
    std::vector<int32_t> values(static_cast<size_t>(call.Count()));
    for (int i = 0; i < call.Count(); ++i)
        values[static_cast<size_t>(i)] = call.Int(i);
    return values;
}

// A shape on a box: left, top, right, bottom (and corner sizes passed as
// they are).
int BoxShape(APPLET* applet, HWND window, const ARGSPEC& spec, AppletShapeKind kind, bool filled)
{
    APPLETCALL call(applet, spec);
    if (call.Failed())
        return call.Failed();
    if (!call.Accepted())
        return call.Result(1);
    const std::vector<int32_t> v = Integers(call);
    APPLETSHAPE shape{kind, filled, applet->pen, applet->brush, {}, nullptr, 0};
    shape.coords[0] = OffsetX(applet, v[0]);
    shape.coords[1] = OffsetY(applet, v[1]);
    shape.coords[2] = OffsetX(applet, v[2]);
    shape.coords[3] = OffsetY(applet, v[3]);
    if (v.size() > 4) {
        shape.coords[4] = v[4];
        shape.coords[5] = v[5];
    }
    appletHost->shape(window, &shape);
    return call.Result(1);
}

// A polygon or a Bezier curve through the points of an array: element 2i is
// the x and 2i + 1 the y of point i. The result is the number of points
// taken, also when there were too few to draw.
int PointShape(APPLET* applet, HWND window, AppletShapeKind kind, bool filled, int minimum)
{
    APPLETCALL call(applet, POINTS);
    if (call.Failed())
        return call.Failed();
    if (!call.Accepted())
        return call.Result(0);
    const uint32_t name = call.Ref(0, VALUE_ARRAY);
    const int32_t requested = call.Int(1);
    VALUE array;
    if (APPLETFindVariable(applet, &array, name) != APPLET_OK)
        return call.Result(requested);
    // The element count of an array variable; anything else holds none.
    const int32_t elements =
        (array.type & VALUE_ARRAY) && (array.type & VALUE_OWNED) ? static_cast<int32_t>(array.type >> 16) : 0;
    const int32_t n = requested < elements / 2 ? requested : elements / 2;
    if (n < minimum) {
        APPLETRecord(applet, APPLET_BAD_VALUE);
        return call.Result(n);
    }
    HeapGuard memory(HeapAllocZeroed(static_cast<size_t>(n) * sizeof(POINT)));
    auto* points = static_cast<POINT*>(memory.get());
    if (points == nullptr) {
        APPLETRecord(applet, APPLET_NO_MEMORY);
        return call.Result(n);
    }
    const auto* element = reinterpret_cast<const int32_t*>(array.value);
    for (int32_t i = 0; i < n; ++i)
        points[i] = POINT{OffsetX(applet, element[2 * i]), OffsetY(applet, element[2 * i + 1])};
    APPLETSHAPE shape{kind, filled, applet->pen, applet->brush, {}, points, n};
    appletHost->shape(window, &shape);
    return call.Result(n);
}

// The point on the box's edge in the direction of an angle (0 to 359,
// counter-clockwise from 3 o'clock), the slope within a quarter taken as
// b / (90 - b) for b degrees from the horizontal.
POINT RadialPoint(int64_t left, int64_t right, int64_t cx, int64_t cy, int64_t r, int angle)
{
    auto reach = [r](int b) {
        const double t = static_cast<double>(b) / (90 - b);
        const double d = std::trunc(static_cast<double>(r) * t);
        return static_cast<int64_t>(d > 4e18 ? 4e18 : d < -4e18 ? -4e18 : d);
    };
    int64_t px, py;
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

int Radial(APPLET* applet, HWND window, AppletShapeKind kind, bool filled)
{
    APPLETCALL call(applet, SIX);
    if (call.Failed())
        return call.Failed();
    if (!call.Accepted())
        return call.Result(1);
    const std::vector<int32_t> v = Integers(call);
    const int64_t left = v[0], top = v[1], right = v[2], bottom = v[3];
    auto angle = [](int32_t a) { return a < 0 ? 0 : a > 359 ? 359 : static_cast<int>(a); };
    const int64_t cx = left + (right - left) / 2;
    const int64_t cy = top + (bottom - top) / 2;
    const int64_t r = right - cx > bottom - cy ? right - cx : bottom - cy;
    const POINT start = RadialPoint(left, right, cx, cy, r, angle(v[4]));
    const POINT end = RadialPoint(left, right, cx, cy, r, angle(v[5]));
    APPLETSHAPE shape{kind, filled, applet->pen, applet->brush, {}, nullptr, 0};
    const int64_t points[8] = {left, top, right, bottom, start.x, start.y, end.x, end.y};
    for (int i = 0; i < 8; ++i)
        shape.coords[i] = i % 2 ? OffsetY(applet, points[i]) : OffsetX(applet, points[i]);
    appletHost->shape(window, &shape);
    return call.Result(1);
}

}  // namespace

int APPLETFillRect(APPLET* a, HWND w) { return BoxShape(a, w, FOUR, SHAPE_RECTANGLE, true); }
int APPLETFrameRect(APPLET* a, HWND w) { return BoxShape(a, w, FOUR, SHAPE_RECTANGLE, false); }
int APPLETFillEllipse(APPLET* a, HWND w) { return BoxShape(a, w, FOUR, SHAPE_ELLIPSE, true); }
int APPLETFrameEllipse(APPLET* a, HWND w) { return BoxShape(a, w, FOUR, SHAPE_ELLIPSE, false); }
int APPLETFillRoundRect(APPLET* a, HWND w) { return BoxShape(a, w, SIX, SHAPE_ROUNDRECT, true); }
int APPLETFrameRoundRect(APPLET* a, HWND w) { return BoxShape(a, w, SIX, SHAPE_ROUNDRECT, false); }

// line(x1, y1, x2, y2): with the pen; the current position moves to the end
// (without the offset).
int APPLETLine(APPLET* applet, HWND window)
{
    APPLETCALL call(applet, FOUR);
    if (call.Failed())
        return call.Failed();
    if (!call.Accepted())
        return call.Result(1);
    const std::vector<int32_t> v = Integers(call);
    APPLETSHAPE shape{SHAPE_LINE, false, applet->pen, applet->brush, {}, nullptr, 0};
    shape.coords[0] = OffsetX(applet, v[0]);
    shape.coords[1] = OffsetY(applet, v[1]);
    shape.coords[2] = OffsetX(applet, v[2]);
    shape.coords[3] = OffsetY(applet, v[3]);
    appletHost->shape(window, &shape);
    applet->xpos = v[2];
    applet->ypos = v[3];
    return call.Result(1);
}

// setpixel(x, y, colour): the colour is the result.
int APPLETSetPixel(APPLET* applet, HWND window)
{
    APPLETCALL call(applet, THREE);
    if (call.Failed())
        return call.Failed();
    if (!call.Accepted())
        return call.Result(0);
    const std::vector<int32_t> v = Integers(call);
    appletHost->setPixel(window, OffsetX(applet, v[0]), OffsetY(applet, v[1]), static_cast<COLORREF>(v[2]));
    return call.Result(v[2]);
}

// getpixel(x, y): the window's pixel there, CLR_INVALID off the screen.
int APPLETGetPixel(APPLET* applet, HWND window)
{
    APPLETCALL call(applet, TWO);
    if (call.Failed())
        return call.Failed();
    if (!call.Accepted())
        return call.Result(0);
    const std::vector<int32_t> v = Integers(call);
    return call.Result(static_cast<int32_t>(appletHost->getPixel(window, OffsetX(applet, v[0]), OffsetY(applet, v[1]))));
}

// drawedge(left, top, right, bottom, edge, flags): a three-dimensional edge;
// the kind and flags are passed as they are.
int APPLETDrawEdge(APPLET* applet, HWND window)
{
    APPLETCALL call(applet, SIX);
    if (call.Failed())
        return call.Failed();
    if (!call.Accepted())
        return call.Result(1);
    const std::vector<int32_t> v = Integers(call);
    appletHost->edge(window, AppletRect(applet, v[0], v[1], v[2], v[3]), static_cast<unsigned>(v[4]),
                     static_cast<unsigned>(v[5]));
    return call.Result(1);
}

int APPLETFramePolygon(APPLET* a, HWND w) { return PointShape(a, w, SHAPE_POLYGON, false, 2); }
int APPLETFillPolygon(APPLET* a, HWND w) { return PointShape(a, w, SHAPE_POLYGON, true, 2); }
int APPLETBezierCurve(APPLET* a, HWND w) { return PointShape(a, w, SHAPE_BEZIER, false, 4); }

int APPLETArc(APPLET* a, HWND w) { return Radial(a, w, SHAPE_ARC, false); }
int APPLETFramePie(APPLET* a, HWND w) { return Radial(a, w, SHAPE_PIE, false); }
int APPLETFillPie(APPLET* a, HWND w) { return Radial(a, w, SHAPE_PIE, true); }

// drawgradient(first, last, left, top, right, bottom, direction): 256 bands
// from the first colour towards the last, top to bottom when direction is
// not 0, else left to right; each band starts where the one before ended,
// rounded down, and ends rounded up.
int APPLETDrawGradient(APPLET* applet, HWND window)
{
    APPLETCALL call(applet, GRADIENT);
    if (call.Failed())
        return call.Failed();
    if (!call.Accepted())
        return call.Result(0);
    const std::vector<int32_t> v = Integers(call);
    const int64_t left = OffsetX(applet, v[2]), right = OffsetX(applet, v[4]);
    const int64_t top = OffsetY(applet, v[3]), bottom = OffsetY(applet, v[5]);
    const auto first = static_cast<uint32_t>(v[0]), last = static_cast<uint32_t>(v[1]);
    double colour[3], step[3];
    for (int c = 0; c < 3; ++c) {
        colour[c] = static_cast<double>((first >> (8 * c)) & 255);
        step[c] = (static_cast<double>((last >> (8 * c)) & 255) - colour[c]) * ONE_BAND;
    }
    const bool down = v[6] != 0;
    const double span = static_cast<double>(down ? bottom - top : right - left);
    const double size = span * ONE_BAND;
    std::vector<APPLETBAND> bands;
    bands.reserve(GRADIENT_BANDS);
    for (double p = 0.0; span > p && bands.size() < GRADIENT_BANDS; p += size) {
        const int64_t from = static_cast<int64_t>(std::trunc(p));
        const int64_t to = static_cast<int64_t>(std::trunc(std::ceil(p + size)));
        APPLETBAND band;
        band.rect = down ? RECT{Coordinate(left), Coordinate(top + from), Coordinate(right), Coordinate(top + to)}
                         : RECT{Coordinate(left + from), Coordinate(top), Coordinate(left + to), Coordinate(bottom)};
        band.colour = 0;
        for (int c = 0; c < 3; ++c) {
            band.colour |= static_cast<COLORREF>(static_cast<int64_t>(std::trunc(colour[c])) & 255) << (8 * c);
            colour[c] += step[c];
            colour[c] = colour[c] < 0 ? 0 : colour[c] >= 256 ? 256 : colour[c];
        }
        bands.push_back(band);
    }
    if (!bands.empty())
        appletHost->bands(window, bands.data(), static_cast<int>(bands.size()));
    return call.Result(0);
}

namespace {

const APPLETFUNCTION rows[] = {
    Builtin("fillrect", APPLETFillRect, FOUR),
    Builtin("framerect", APPLETFrameRect, FOUR),
    Builtin("fillellipse", APPLETFillEllipse, FOUR),
    Builtin("frameellipse", APPLETFrameEllipse, FOUR),
    Builtin("fillroundrect", APPLETFillRoundRect, SIX),
    Builtin("frameroundrect", APPLETFrameRoundRect, SIX),
    Builtin("line", APPLETLine, FOUR),
    Builtin("setpixel", APPLETSetPixel, THREE),
    Builtin("getpixel", APPLETGetPixel, TWO),
    Builtin("drawedge", APPLETDrawEdge, SIX),
    Builtin("framepolygon", APPLETFramePolygon, POINTS),
    Builtin("fillpolygon", APPLETFillPolygon, POINTS),
    Builtin("beziercurve", APPLETBezierCurve, POINTS),
    Builtin("arc", APPLETArc, SIX),
    Builtin("framepie", APPLETFramePie, SIX),
    Builtin("fillpie", APPLETFillPie, SIX),
    Builtin("drawgradient", APPLETDrawGradient, GRADIENT),
};

}  // namespace

const APPLETFAMILY appletShapeFunctions = {rows, sizeof rows / sizeof rows[0]};
