// The host that answers until the saver installs its own: it creates no
// objects, draws nothing and never sees input.
#include "applet/host.h"

namespace {

// Null handles give callers nothing to free; `Nothing` accepts them when they are deleted anyway.
HFONT NoFont(int, int, int, int, int, const char*) { return nullptr; }
HBRUSH NoBrush(COLORREF) { return nullptr; }
HPEN NoPen(int, int, COLORREF) { return nullptr; }
HGDIOBJ NoCopy(HGDIOBJ) { return nullptr; }
void Nothing(HGDIOBJ) {}
// Reports a 24-bit display and 32 by 32 icons, so sizing logic gets usable numbers.
int NoBits(HWND) { return 24; }
COLORREF NoColour(int) { return 0; }
void NoIcon(int* width, int* height) { *width = *height = 32; }
// Every piece ends at the start point, as if all text had no width.
void NoPrint(HWND, const APPLETTEXTSTYLE*, int x, int y, const APPLETTEXTPIECE*, int count, POINT* ends)
{
    for (int i = 0; i < count; ++i)
        ends[i] = POINT{x, y};
}
void NoMeasure(HWND, const char*, int, int* width, int* height) { *width = *height = 0; }
int NoLayout(HWND, HFONT, RECT*, unsigned, const char*, int) { return 0; }
int NoDrawText(HWND, const APPLETTEXTSTYLE*, const RECT*, unsigned, const char*, int) { return 0; }
void NoFill(HWND, const RECT*, COLORREF, bool) {}
void NoShape(HWND, const APPLETSHAPE*) {}
// Answers as if the exact colour had been set.
COLORREF NoSetPixel(HWND, int, int, COLORREF colour) { return colour; }
// The same value GDI's GetPixel gives for a point it cannot read.
COLORREF NoGetPixel(HWND, int, int) { return 0xFFFFFFFF; }
void NoEdge(HWND, RECT, unsigned, unsigned) {}
void NoBands(HWND, const APPLETBAND*, int) {}
// Icons and pictures report success although nothing is drawn.
int NoDrawIcon(HWND, int, int, int) { return 1; }
int NoDrawDib(HWND, HGLOBAL, int, int, bool, COLORREF) { return 1; }
HBITMAP NoCapture(HWND, RECT) { return nullptr; }
int NoPut(HWND, HBITMAP, int, int) { return 0; }
int NoAbort(HWND) { return 0; }
void NoSleep(unsigned) {}
void NoBeep(unsigned) {}
void NoAnimations(HWND, unsigned long) {}

}  // namespace

const APPLETHOST nullAppletHost = {
    NoFont,     NoBrush,    NoPen,     NoCopy,      Nothing,     NoBits,     NoColour,  NoIcon,
    NoPrint,    NoMeasure,  NoLayout,  NoDrawText,  NoFill,      NoShape,    NoSetPixel, NoGetPixel, NoEdge,
    NoBands,    NoDrawIcon, NoDrawDib, NoCapture,   NoPut,       NoAbort,    NoSleep,   NoBeep,
    NoAnimations,
};

// Applets read the host through this pointer; installing a host means pointing it elsewhere.
const APPLETHOST* appletHost = &nullAppletHost;
