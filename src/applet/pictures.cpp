// Pictures and screen areas: the applet's own pictures (by number) and the
// system's icons, their sizes, and window areas copied, saved on the stack
// and put back. Screen-area rectangles are inclusive: right and bottom are
// the last column and row.
#include <cstdint>

#include "applet/drawing.h"
#include "applet/functions.h"
#include "imaging/dib.h"
#include "imaging/palette.h"
#include "imaging/reduce.h"
#include "platform/limits.h"
#include "platform/memory.h"
#include "show/objects.h"

namespace {

constexpr ARGSPEC DRAW_PICTURE{3, 5, "iiiii"};
constexpr ARGSPEC DIMENSIONS{4, 4, "i@@@"};

// Numbers 32512 to 32517 name the system's icons, not applet pictures.
constexpr int32_t FIRST_SYSTEM_ICON = 32512;
constexpr int32_t LAST_SYSTEM_ICON = 32517;
constexpr int SYSTEM_ICON_BITS = 4;

bool IsSystemIcon(int32_t number) { return number >= FIRST_SYSTEM_ICON && number <= LAST_SYSTEM_ICON; }

// The picture numbered `number`, or none (code 16) when there is none.
HGLOBAL FindPicture(APPLET* applet, int32_t number)
{
    APPLETOBJECT object;
    if (number < 1 || !FindNumberedAppletObject(&object, applet->pictures, applet->picturecount, number)) {
        APPLETRecord(applet, APPLET_NOT_FOUND);
        return nullptr;
    }
    return object.data;
}

// The part of a rectangle on the screen: what a capture of it holds.
uint64_t ScreenPixels(const APPLET* applet, const RECT& r)
{
    const int64_t left = r.left < 0 ? 0 : r.left, top = r.top < 0 ? 0 : r.top;
    const int64_t right = r.right > applet->screenwide ? applet->screenwide : r.right;
    const int64_t bottom = r.bottom > applet->screendeep ? applet->screendeep : r.bottom;
    return right > left && bottom > top ? static_cast<uint64_t>((right - left) * (bottom - top)) : 0;
}

// left, top, right, bottom as an area one pixel past the last column and
// row, with the offset.
RECT InclusiveArea(const APPLET* applet, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    return AppletRect(applet, left, top, static_cast<int64_t>(right) + 1, static_cast<int64_t>(bottom) + 1);
}

}  // namespace

// With a colour, the picture's pixels of that colour are left out. On
// displays of 256 colours or fewer a copy reduced to the standard palette is
// drawn: by nearest colour when reduction is not 0, else by dithering.
int32_t APPLETDrawPicture(APPLETCALL& call, HWND window)
{
    APPLET* applet = call.applet();
    const int32_t number = call.Int(0);
    const int32_t x = OffsetX(applet, call.Int(1));
    const int32_t y = OffsetY(applet, call.Int(2));
    const int32_t reduction = call.Int(3, 0);
    const int32_t colour = call.Int(4, -1);
    if (IsSystemIcon(number)) {
        if (!appletHost->drawIcon(window, number, x, y))
            APPLETRecord(applet, APPLET_NO_MEMORY);
        return 1;
    }
    HGLOBAL picture = FindPicture(applet, number);
    if (picture == nullptr)
        return 1;
    HGLOBAL reduced = nullptr;
    if (PaletteDisplay()) {
        uint8_t palette[PALETTE_BYTES];
        int bits = 8;
        GetDefaultPalette(palette, &bits, PALETTE_STANDARD);
        reduced = reduction ? RemapDib(picture, palette, bits, 0) : DitherDib(picture, palette, bits, 0);
    }
    if (!appletHost->drawDib(window, reduced ? reduced : picture, x, y, call.Count() == 5,
                             static_cast<COLORREF>(colour)))
        APPLETRecord(applet, APPLET_NO_MEMORY);
    if (reduced)
        MovableFree(reduced);
    return 1;
}

// Icons give the system's icon size and 4 bits.
int32_t APPLETGetPictureDimensions(APPLETCALL& call, HWND)
{
    APPLET* applet = call.applet();
    const int32_t number = call.Int(0);
    const uint32_t widthName = call.Ref(1, VALUE_INTREF);
    const uint32_t heightName = call.Ref(2, VALUE_INTREF);
    const uint32_t bitsName = call.Ref(3, VALUE_INTREF);
    int width = 0, height = 0, bits = 0;
    if (IsSystemIcon(number)) {
        appletHost->iconSize(&width, &height);
        bits = SYSTEM_ICON_BITS;
    } else if (HGLOBAL picture = FindPicture(applet, number)) {
        GetBitmapDimensions(picture, &width, &height, &bits, nullptr);
    }
    // The first name that matches takes a variable; an error recorded on the
    // way means that no variable is read any more.
    for (int i = 0; i < applet->variablecount; ++i) {
        VALUE variable;
        if (APPLETGetVariable(applet, &variable, i) != APPLET_OK)
            break;
        const int32_t* value = variable.name == widthName    ? &width
                               : variable.name == heightName ? &height
                               : variable.name == bitsName   ? &bits
                                                             : nullptr;
        if (value == nullptr)
            continue;
        if (!(variable.type & VALUE_INT)) {
            APPLETRecord(applet, APPLET_BAD_ASSIGNMENT);
            break;
        }
        variable.value = *value;
        APPLETPutVariable(applet, &variable, i);
    }
    return 1;
}

// The area has the offset; (x, y) is in plain window pixels, a negative x or
// y becoming 0.
int32_t APPLETCopyScreenArea(APPLETCALL& call, HWND window)
{
    APPLET* applet = call.applet();
    const int32_t toX = call.Int(0);
    const int32_t toY = call.Int(1);
    const int32_t left = call.Int(2);
    const int32_t top = call.Int(3);
    const int32_t right = call.Int(4);
    const int32_t bottom = call.Int(5);
    HBITMAP copy = appletHost->captureArea(window, InclusiveArea(applet, left, top, right, bottom));
    if (copy == nullptr)
        return 0;
    const int copied = appletHost->putArea(window, copy, toX < 0 ? 0 : toX, toY < 0 ? 0 : toY);
    appletHost->deleteObject(copy);
    return copied;
}

// Even an empty area goes onto the stack, as none.
int32_t APPLETSaveScreenArea(APPLETCALL& call, HWND window)
{
    APPLET* applet = call.applet();
    const int32_t left = call.Int(0);
    const int32_t top = call.Int(1);
    const int32_t right = call.Int(2);
    const int32_t bottom = call.Int(3);
    const RECT area = InclusiveArea(applet, left, top, right, bottom);
    const uint64_t pixels = ScreenPixels(applet, area);
    if (applet->savedareas >= APPLET_MAX_SAVED_AREAS || applet->savedpixels + pixels > APPLET_MAX_SAVED_PIXELS) {
        APPLETRecord(applet, APPLET_NO_MEMORY);
        return 1;
    }
    HBITMAP copy = appletHost->captureArea(window, area);
    // The area's pixels ride in the record's name word, for the limit.
    VALUE saved;
    APPLETMakeValue(&saved, VALUE_GDIOBJECT, reinterpret_cast<intptr_t>(copy), static_cast<uint32_t>(pixels));
    // An error recorded earlier on the line makes the push report it even
    // though the value went onto the stack, which then owns it.
    const int32_t depth = applet->stackdepth;
    APPLETPush(applet, &saved);
    if (applet->stackdepth == depth) {
        if (copy)
            appletHost->deleteObject(copy);
        return 1;
    }
    ++applet->savedareas;
    applet->savedpixels += pixels;
    return 1;
}

// (x, y) has the offset.
int32_t APPLETRestoreScreenArea(APPLETCALL& call, HWND window)
{
    APPLET* applet = call.applet();
    const int32_t x = OffsetX(applet, call.Int(0));
    const int32_t y = OffsetY(applet, call.Int(1));
    VALUE saved;
    if (!APPLETPopSaved(applet, &saved))
        return 1;
    if (!(saved.type & VALUE_GDIOBJECT)) {
        // The record is lost, and with it whatever it owned.
        APPLETRecord(applet, APPLET_STACK_CORRUPTED);
        APPLETReleaseValue(applet, &saved);
        return 1;
    }
    if (saved.value)
        appletHost->putArea(window, reinterpret_cast<HBITMAP>(saved.value), x, y);
    APPLETReleaseValue(applet, &saved);
    return 1;
}

namespace {

const APPLETFUNCTION rows[] = {
    Builtin("drawpicture", APPLETDrawPicture, DRAW_PICTURE, 1,
            "drawpicture(number, x, y[, reduction[, colour]]): the applet's picture or a system icon at (x, y)"),
    Builtin("getpicturedimensions", APPLETGetPictureDimensions, DIMENSIONS, 1,
            "getpicturedimensions(number, @width, @height, @bits): the picture's size and depth into the variables"),
    Builtin("copyscreenarea", APPLETCopyScreenArea, SIX_INTEGERS, 0,
            "copyscreenarea(x, y, left, top, right, bottom): the area copied to (x, y); non-zero when copied"),
    Builtin("savescreenarea", APPLETSaveScreenArea, FOUR_INTEGERS, 1,
            "savescreenarea(left, top, right, bottom): a copy of the area goes onto the stack"),
    Builtin("restorescreenarea", APPLETRestoreScreenArea, TWO_INTEGERS, 1,
            "restorescreenarea(x, y): the area saved last is drawn at (x, y), and goes"),
};

}  // namespace

const APPLETFAMILY appletPictureFunctions = {rows, sizeof rows / sizeof rows[0]};
