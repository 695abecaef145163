// What the applets need from the window system, as one record of operations
// (sound has a record of its own: applet/sound.h).
// The built-ins work out their arguments, defaults, clamps, point lists,
// gradient bands, radial points and layout requests themselves and hand the
// host only the final drawing acts, so that all of their logic builds and is
// tested natively. The saver installs the Windows host (GDI, USER, winmm);
// native tests install a recording host (host_record.h); until one is
// installed, a host that draws nothing answers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/kernel.h"

// The text settings of a drawing act: font, colours and background mode
// (1 transparent, 2 opaque).
struct APPLETTEXTSTYLE {
    HFONT font;
    COLORREF fore;
    COLORREF back;
    int mode;
};

// One piece of a print: its text and length.
struct APPLETTEXTPIECE {
    const char* text;
    int length;
};

enum AppletShapeKind {
    SHAPE_RECTANGLE,     // coords: left, top, right, bottom
    SHAPE_ELLIPSE,       // coords: the bounding box
    SHAPE_ROUNDRECT,     // coords: the box, corner width and height
    SHAPE_LINE,          // coords: from x, y to x, y; the pen only
    SHAPE_ARC,           // coords: the box, then the two radial points
    SHAPE_PIE,           // coords: as arc
    SHAPE_POLYGON,       // points
    SHAPE_BEZIER,        // points
};

// One shape: drawn with the pen and a null brush (framed), or with the
// brush and a null pen (filled).
struct APPLETSHAPE {
    AppletShapeKind kind;
    bool filled;
    HPEN pen;
    HBRUSH brush;
    int32_t coords[8];
    const POINT* points;
    int count;
};

// One band of a gradient: its rectangle and colour.
struct APPLETBAND {
    RECT rect;
    COLORREF colour;
};

struct APPLETHOST {
    // Graphics objects.
    HFONT (*createFont)(int height, int escapement, int weight, int italic, int underline, const char* face);
    HBRUSH (*createBrush)(COLORREF colour);
    HPEN (*createPen)(int style, int width, COLORREF colour);
    // An independent copy of a font, pen or brush.
    HGDIOBJ (*copyObject)(HGDIOBJ object);
    void (*deleteObject)(HGDIOBJ object);

    // The display.
    int (*screenBits)(HWND window);
    COLORREF (*sysColour)(int index);
    void (*iconSize)(int* width, int* height);

    // Text. print draws the pieces one after the other from (x, y), each
    // starting where the one before ended, and stores where each ended.
    void (*print)(HWND window, const APPLETTEXTSTYLE* style, int x, int y, const APPLETTEXTPIECE* pieces, int count,
                  POINT* ends);
    // Width and height of the text as one line in the window's default font.
    void (*measure)(HWND window, const char* text, int length, int* width, int* height);
    // Lays word-wrapped text out in `box` with the font: its bottom is set to
    // fit the text, nothing is drawn. The height, 0 for failure.
    int (*layoutText)(HWND window, HFONT font, RECT* box, unsigned flags, const char* text, int length);
    // Draws the text into the box; the drawing call's result, 0 for failure.
    int (*drawText)(HWND window, const APPLETTEXTSTYLE* style, const RECT* box, unsigned flags, const char* text,
                    int length);
    // Fills a rectangle, or the whole client area (`rect` none), with a
    // colour: the nearest the standard palette shows when `nearest`.
    void (*fill)(HWND window, const RECT* rect, COLORREF colour, bool nearest);

    // Shapes and pixels.
    void (*shape)(HWND window, const APPLETSHAPE* shape);
    COLORREF (*setPixel)(HWND window, int x, int y, COLORREF colour);
    COLORREF (*getPixel)(HWND window, int x, int y);
    void (*edge)(HWND window, RECT rect, unsigned edge, unsigned flags);
    void (*bands)(HWND window, const APPLETBAND* bands, int count);

    // Pictures and screen areas. drawIcon: 0 when the icon cannot be
    // loaded. drawDib: 0 when the picture cannot be locked.
    int (*drawIcon)(HWND window, int id, int x, int y);
    int (*drawDib)(HWND window, HGLOBAL dib, int x, int y, bool transparent, COLORREF colour);
    // A copy of the window area (clipped to the screen); none when empty.
    HBITMAP (*captureArea)(HWND window, RECT rect);
    // Draws the bitmap with its top-left at (x, y); the copy's result.
    int (*putArea)(HWND window, HBITMAP bitmap, int x, int y);

    // The window side.
    int (*checkAbort)(HWND window);
    void (*sleep)(unsigned milliseconds);
    void (*beep)(unsigned type);
    void (*endAnimations)(HWND window, unsigned long mask);
};

// The host the applets use now.
extern const APPLETHOST* appletHost;
// The host that draws nothing, plays nothing and never sees input.
extern const APPLETHOST nullAppletHost;
