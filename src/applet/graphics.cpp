// The graphics state and text: fonts, pens, brushes, colours, the current
// position and the drawing offset, print and paragraphs, the screen's
// figures, saving and restoring the state, and clearing the screen.
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "applet/drawing.h"
#include "applet/functions.h"
#include "platform/guards.h"
#include "platform/limits.h"
#include "show/format.h"

namespace {

// One or more arguments of any kind, each printed in turn.
constexpr ARGSPEC PRINT{1, ANY_COUNT, "*"};
// Name, height, bold, italic and underline are required, and the angle is sixth. Any further
// arguments are accepted but never read.
constexpr ARGSPEC SET_FONT{5, ANY_COUNT, "siiiii*"};
constexpr ARGSPEC TEXT{1, 1, "s"};
// The sixth argument, the margin, may be left out.
constexpr ARGSPEC PARAGRAPH{5, 6, "siiiii"};
// With no argument, Int(0, ...) in clearscreen falls back to the saver colour.
constexpr ARGSPEC OPTIONAL_COLOUR{0, 1, "i"};

// A non-zero bold argument picks 700; otherwise the weight is 400.
constexpr int FONT_WEIGHT_NORMAL = 400;
constexpr int FONT_WEIGHT_BOLD = 700;
// Used only when the height argument cannot be read, since a call with fewer than five arguments
// never reaches the handler.
constexpr int DEFAULT_FONT_HEIGHT = 16;
// The face buffer holds 2052 bytes.
constexpr size_t FACE_BYTES = 2052;
constexpr int PEN_INSIDEFRAME = 6;
// settexttransparent stores 1 for a non-zero flag and 2 otherwise; paragraphtext fills the margin
// unless the mode is 1.
constexpr int TEXT_TRANSPARENT_MODE = 1;
constexpr int TEXT_OPAQUE_MODE = 2;
// getsyscolor lowers indexes above this value to it; negative indexes pass through unchanged.
constexpr int SYSTEM_COLOUR_LAST = 24;
// DrawText's flags: word breaks, "&" as it is.
constexpr unsigned DT_WORDBREAK_FLAG = 0x10;
constexpr unsigned DT_NOPREFIX_FLAG = 0x800;
// paragraphtext widens narrower boxes to 10. The box passed to layoutText starts 10 high, and the
// height returned is whatever the box holds afterwards.
constexpr int PARAGRAPH_MIN_WIDTH = 10;
constexpr int PARAGRAPH_FIRST_HEIGHT = 10;

// The levels of the standard palette's colours.
constexpr int EIGHT_LEVELS[8] = {0, 36, 72, 108, 144, 180, 216, 255};
// Red and green take eight levels and blue four, so 8 * 8 * 4 = 256 entries, one per index.
constexpr int FOUR_LEVELS[4] = {0, 85, 170, 255};

void Replace(HGDIOBJ* handle, HGDIOBJ created)
{
    // The old object is deleted only when there is one, and the new handle is stored even if
    // creation gave null.
    if (*handle)
        appletHost->deleteObject(*handle);
    *handle = created;
}

// The text of a string up to its end marker, or nothing without one.
int MarkedLength(const char* text)
{
    // Only the bytes before the first marker count.
    const char* marker = std::strchr(text, TEXT_END_MARKER);
    return marker ? static_cast<int>(marker - text) : 0;
}

// The width or height of a text measured as one line in the window's own
// font; 0 without a text.
int32_t Measure(APPLETCALL& call, HWND window, bool depth)
{
    const char* text = call.Str(0);
    // A wrong kind records APPLET_BAD_VALUE inside Str and gives 0 here, just as no text does.
    if (text == nullptr)
        return 0;
    int width = 0, height = 0;
    appletHost->measure(window, text, static_cast<int>(APPLETGetStringLength(text)), &width, &height);
    return depth ? height : width;
}

// The decimal text of an integer argument.
struct NUMBERTEXT {
    // Sixteen bytes hold the longest int, "-2147483648": eleven characters plus the terminator.
    char digits[16];
};

}  // namespace

// Each argument drawn after the one before from the current position, which
// moves along; the result is the characters drawn.
int32_t APPLETFunctionPrint(APPLETCALL& call, HWND window)
{
    APPLET* applet = call.applet();
    // count is at least 1 here, because PRINT refuses zero arguments and print's row lacks
    // BUILTIN_WORKS_WHEN_REFUSED.
    const size_t count = static_cast<size_t>(call.Count());
    // Three parallel arrays with one slot per argument: the piece to draw, the digits of a number,
    // and where each piece ends on screen.
    HeapGuard pieceMemory(HeapAllocZeroed(count * sizeof(APPLETTEXTPIECE)));
    HeapGuard numberMemory(HeapAllocZeroed(count * sizeof(NUMBERTEXT)));
    HeapGuard endMemory(HeapAllocZeroed(count * sizeof(POINT)));
    auto* pieces = static_cast<APPLETTEXTPIECE*>(pieceMemory.get());
    auto* numbers = static_cast<NUMBERTEXT*>(numberMemory.get());
    auto* ends = static_cast<POINT*>(endMemory.get());
    if (pieces == nullptr || numbers == nullptr || ends == nullptr) {
        APPLETRecord(applet, APPLET_NO_MEMORY);
        return 0;
    }
    int drawn = 0;
    for (int i = 0; i < call.Count(); ++i) {
        const VALUE& v = call.Arg(i);
        APPLETTEXTPIECE& piece = pieces[i];
        // Each slot starts empty, so an argument that fails to convert still holds its place in
        // the list and draws nothing.
        piece = APPLETTEXTPIECE{"", 0};
        if (v.type & (VALUE_STRING | VALUE_STRINGREF)) {
            if (const char* text = call.Str(i))
                piece = APPLETTEXTPIECE{text, MarkedLength(text)};
        } else if (v.type & (VALUE_INT | VALUE_INTREF)) {
            // A copy of the argument stands in for a literal, and for @name it is replaced by the
            // variable found. An unknown variable skips the rest of the step, leaving the empty
            // piece and adding nothing to drawn.
            VALUE variable = v;
            if ((v.type & VALUE_INTREF) &&
                APPLETFindVariable(applet, &variable, static_cast<uint32_t>(v.value)) != APPLET_OK)
                continue;
            char* digits = numbers[i].digits;
            // The digits go into this argument's own slot, which lives until print returns, so the
            // piece can point into it.
            std::snprintf(digits, sizeof numbers[i].digits, "%d", APPLETGetIntFromValue(&variable));
            piece = APPLETTEXTPIECE{digits, static_cast<int>(std::strlen(digits))};
        } else {
            // A label or array argument records APPLET_BAD_VALUE and prints nothing.
            APPLETRecord(applet, APPLET_BAD_VALUE);
        }
        // drawn counts the bytes handed to print: print("ab", 12) gives 2 + 2 = 4.
        drawn += piece.length;
    }
    const APPLETTEXTSTYLE style = TextStyle(applet);
    // Drawing starts at the current position with the offset added, and ends receives each piece's
    // end in window coordinates.
    appletHost->print(window, &style, OffsetX(applet, applet->xpos), OffsetY(applet, applet->ypos), pieces,
                      static_cast<int>(count), ends);
    if (count > 0) {
        // The last end, less the offset, becomes the new current position: with xoffset 100 and a
        // last end at x 250, xpos becomes 150. Coordinate clamps the 64-bit difference.
        applet->xpos = Coordinate(static_cast<int64_t>(ends[count - 1].x) - applet->xoffset);
        applet->ypos = Coordinate(static_cast<int64_t>(ends[count - 1].y) - applet->yoffset);
    }
    return drawn;
}

// The face is "ARIAL" when the name is not a text; the angle in degrees.
int32_t APPLETSetFont(APPLETCALL& call, HWND)
{
    APPLET* applet = call.applet();
    char face[FACE_BYTES] = "ARIAL";
    // A name that is not text leaves the default face in the buffer.
    if (const char* name = call.Str(0))
        APPLETGetStringFromString(face, sizeof face, name);
    const int32_t height = call.Int(1, DEFAULT_FONT_HEIGHT);
    const int32_t bold = call.Int(2);
    const int32_t italic = call.Int(3);
    const int32_t underline = call.Int(4);
    // The angle times 10, in unsigned arithmetic so that it wraps: 90 gives 900. Without a sixth
    // argument the angle is 0.
    const int32_t escapement =
        call.Count() > 5 ? static_cast<int32_t>(static_cast<uint32_t>(call.Int(5)) * 10u) : 0;
    // The old font is deleted before the new one is stored in its place.
    Replace(reinterpret_cast<HGDIOBJ*>(&applet->font),
            appletHost->createFont(height, escapement, bold ? FONT_WEIGHT_BOLD : FONT_WEIGHT_NORMAL, italic,
                                   underline, face));
    return 1;
}

int32_t APPLETSetPosition(APPLETCALL& call, HWND)
{
    const int32_t x = call.Int(0);
    const int32_t y = call.Int(1);
    // Stored without the offset; print and the other drawing calls add it when they draw.
    call.applet()->xpos = x;
    call.applet()->ypos = y;
    return 1;
}

int32_t APPLETSetTextForeColour(APPLETCALL& call, HWND)
{
    call.applet()->textforecolour = static_cast<COLORREF>(call.Int(0));
    return 1;
}

int32_t APPLETSetTextBackColour(APPLETCALL& call, HWND)
{
    call.applet()->textbackcolour = static_cast<COLORREF>(call.Int(0));
    return 1;
}

int32_t APPLETSetTextTransparent(APPLETCALL& call, HWND)
{
    call.applet()->textmode = call.Int(0) ? TEXT_TRANSPARENT_MODE : TEXT_OPAQUE_MODE;
    return 1;
}

int32_t APPLETMakeColour(APPLETCALL& call, HWND)
{
    const int32_t red = call.Int(0);
    const int32_t green = call.Int(1);
    const int32_t blue = call.Int(2);
    // Each part keeps its low 8 bits, red lowest and blue in bits 16 to 23: makecolor(300, 0, 0)
    // gives red 300 & 255 = 44.
    return (red & 255) | (green & 255) << 8 | (blue & 255) << 16;
}

int32_t APPLETGetFixedColour(APPLETCALL& call, HWND)
{
    int32_t index = call.Int(0);
    // The index is clamped to 0..255, then split into 3 bits of red, 3 of green and 2 of blue.
    // Index 200 gives red level 200/32 = 6 (216), green (200/4)%8 = 2 (72) and blue 200%4 = 0 (0).
    index = index < 0 ? 0 : index > 255 ? 255 : index;
    const int red = EIGHT_LEVELS[index / 32], green = EIGHT_LEVELS[(index / 4) % 8], blue = FOUR_LEVELS[index % 4];
    return red | green << 8 | blue << 16;
}

int32_t APPLETGetSysColour(APPLETCALL& call, HWND)
{
    const int32_t index = call.Int(0);
    return static_cast<int32_t>(appletHost->sysColour(index > SYSTEM_COLOUR_LAST ? SYSTEM_COLOUR_LAST : index));
}

// These readers never read their arguments. Their rows carry ANYWAY, so a stray argument records
// code 11 and the value still comes back.
int32_t APPLETGetSaverColour(APPLETCALL& call, HWND) { return static_cast<int32_t>(call.applet()->savercolour); }
int32_t APPLETGetScreenWide(APPLETCALL&, HWND) { return GetSystemMetrics(SM_CXSCREEN); }
int32_t APPLETGetScreenDeep(APPLETCALL&, HWND) { return GetSystemMetrics(SM_CYSCREEN); }
int32_t APPLETGetScreenBits(APPLETCALL&, HWND window) { return appletHost->screenBits(window); }
// The current position as stored, without the drawing offset.
int32_t APPLETGetHorizontalPosition(APPLETCALL& call, HWND) { return call.applet()->xpos; }
int32_t APPLETGetVerticalPosition(APPLETCALL& call, HWND) { return call.applet()->ypos; }
int32_t APPLETGetTextLength(APPLETCALL& call, HWND window) { return Measure(call, window, false); }
int32_t APPLETGetTextDepth(APPLETCALL& call, HWND window) { return Measure(call, window, true); }

// The text is laid out in a box of the width, its margin filled (unless the
// text is transparent), then drawn.
int32_t APPLETParagraphText(APPLETCALL& call, HWND window)
{
    APPLET* applet = call.applet();
    const char* text = call.Str(0);
    const int32_t x = call.Int(1);
    const int32_t y = call.Int(2);
    int32_t width = call.Int(3);
    const int32_t alignment = call.Int(4);
    // With the margin left out, Int gives 0.
    const int32_t margin = call.Int(5, 0);
    // Every argument is converted before the text is checked, so a bad integer records its code
    // even when there is no text.
    if (text == nullptr)
        return 0;
    if (width < PARAGRAPH_MIN_WIDTH)
        width = PARAGRAPH_MIN_WIDTH;
    // The low two bits of alignment go into the flags as they are; word breaking and a literal "&"
    // are always on.
    const unsigned flags = static_cast<unsigned>(alignment & 3) | DT_WORDBREAK_FLAG | DT_NOPREFIX_FLAG;
    const int length = static_cast<int>(APPLETGetStringLength(text));
    // The right edge and the first bottom are summed in 64 bits before the offset is added, so an
    // x near INT32_MAX clamps instead of wrapping.
    RECT box = AppletRect(applet, x, y, static_cast<int64_t>(x) + width, static_cast<int64_t>(y) + PARAGRAPH_FIRST_HEIGHT);
    appletHost->layoutText(window, applet->font, &box, flags, text, length);
    // Opaque text first gets the laid-out box filled, grown by the margin on every side, with each
    // edge clamped.
    if (applet->textmode != TEXT_TRANSPARENT_MODE) {
        const RECT area{Coordinate(static_cast<int64_t>(box.left) - margin), Coordinate(static_cast<int64_t>(box.top) - margin),
                        Coordinate(static_cast<int64_t>(box.right) + margin),
                        Coordinate(static_cast<int64_t>(box.bottom) + margin)};
        appletHost->fill(window, &area, applet->textbackcolour, PaletteDisplay());
    }
    const APPLETTEXTSTYLE style = TextStyle(applet);
    // A failed draw gives 0, even though the margin fill has already happened.
    if (!appletHost->drawText(window, &style, &box, flags, text, length))
        return 0;
    // The box's height plus both margins: a box from 40 to 96 with margin 4 gives 56 + 8 = 64.
    return Coordinate(static_cast<int64_t>(box.bottom) - box.top + 2 * static_cast<int64_t>(margin));
}

// The applet draws on with copies of the objects it saved.
int32_t APPLETSaveGraphicState(APPLETCALL& call, HWND)
{
    APPLET* applet = call.applet();
    // At the limit, APPLET_NO_MEMORY is recorded and nothing is pushed.
    if (applet->savedstates >= APPLET_MAX_SAVED_STATES) {
        APPLETRecord(applet, APPLET_NO_MEMORY);
        return 1;
    }
    auto* state = static_cast<GRAPHICSTATE*>(APPLETAllocHeld(applet, sizeof(GRAPHICSTATE)));
    // A failed allocation returns with the applet's objects untouched.
    if (state == nullptr)
        return 1;
    const APPLETHOST* host = appletHost;
    *state = GRAPHICSTATE{applet->font,           applet->pen,           applet->brush,
                          applet->xpos,           applet->ypos,          applet->textforecolour,
                          applet->textbackcolour, applet->textmode,      applet->xoffset,
                          applet->yoffset};
    // The state keeps the original handles. Later Replace calls therefore delete only the copies,
    // and a restore brings the originals back.
    applet->font = static_cast<HFONT>(host->copyObject(state->font));
    applet->pen = static_cast<HPEN>(host->copyObject(state->pen));
    applet->brush = static_cast<HBRUSH>(host->copyObject(state->brush));
    VALUE saved;
    APPLETMakeValue(&saved, VALUE_GSTATE | VALUE_OWNED, reinterpret_cast<intptr_t>(state), 0);
    // An error recorded earlier on the line makes the push report it even
    // though the value went onto the stack, which then owns it.
    const int32_t depth = applet->stackdepth;
    APPLETPush(applet, &saved);
    // The push is judged by the stack depth: if the depth is unchanged, the value did not go on,
    // whatever the push reported.
    if (applet->stackdepth == depth) {
        // Nothing saved: the applet keeps its own objects.
        for (HGDIOBJ copy : {static_cast<HGDIOBJ>(applet->font), static_cast<HGDIOBJ>(applet->pen),
                             static_cast<HGDIOBJ>(applet->brush)})
            if (copy)
                host->deleteObject(copy);
        // The originals come back from the state before its memory is released.
        applet->font = state->font;
        applet->pen = state->pen;
        applet->brush = state->brush;
        APPLETReleaseHeld(applet, state);
        return 1;
    }
    // Counted only once the stack holds the state; a restore takes the count back down.
    ++applet->savedstates;
    return 1;
}

int32_t APPLETRestoreGraphicState(APPLETCALL& call, HWND)
{
    APPLET* applet = call.applet();
    VALUE saved;
    // When nothing is popped, the current state stays as it is.
    if (!APPLETPopSaved(applet, &saved))
        return 1;
    if (!(saved.type & VALUE_GSTATE)) {
        // The record is lost, and with it whatever it owned.
        APPLETRecord(applet, APPLET_STACK_CORRUPTED);
        APPLETReleaseValue(applet, &saved);
        return 1;
    }
    auto* state = reinterpret_cast<GRAPHICSTATE*>(saved.value);
    // Decremented before the null check, since the record has left the stack either way.
    --applet->savedstates;
    if (state == nullptr) {
        APPLETRecord(applet, APPLET_NO_MEMORY);
        return 1;
    }
    const APPLETHOST* host = appletHost;
    // Deletes the current object unless it is the saved one itself, then takes the saved handle,
    // so the copy made at save time, or whatever later replaced it, is deleted.
    auto take = [host](HGDIOBJ* current, HGDIOBJ saved) {
        if (*current && *current != saved)
            host->deleteObject(*current);
        *current = saved;
    };
    take(reinterpret_cast<HGDIOBJ*>(&applet->font), state->font);
    take(reinterpret_cast<HGDIOBJ*>(&applet->pen), state->pen);
    take(reinterpret_cast<HGDIOBJ*>(&applet->brush), state->brush);
    // Position, colours, text mode and offset come back by value.
    applet->xpos = state->xpos;
    applet->ypos = state->ypos;
    applet->textforecolour = state->textforecolour;
    applet->textbackcolour = state->textbackcolour;
    applet->textmode = state->textmode;
    applet->xoffset = state->xoffset;
    applet->yoffset = state->yoffset;
    // Only the state's memory is freed; its handles now belong to the applet.
    APPLETReleaseHeld(applet, state);
    return 1;
}

int32_t APPLETSetDrawingOffset(APPLETCALL& call, HWND)
{
    const int32_t dx = call.Int(0);
    const int32_t dy = call.Int(1);
    // Replaces the offset rather than adding to it; a saved state keeps the offset it had.
    call.applet()->xoffset = dx;
    call.applet()->yoffset = dy;
    return 1;
}

int32_t APPLETSetBrushColour(APPLETCALL& call, HWND)
{
    // The colour bits are used as Int gives them, with no masking.
    const auto colour = static_cast<COLORREF>(call.Int(0));
    Replace(reinterpret_cast<HGDIOBJ*>(&call.applet()->brush), appletHost->createBrush(colour));
    return 1;
}

// The pen draws inside the frame of a shape.
int32_t APPLETSetPenColour(APPLETCALL& call, HWND)
{
    const int32_t colour = call.Int(0);
    // The width defaults to 1 only when it cannot be read, since the row requires two arguments.
    const int32_t width = call.Int(1, 1);
    Replace(reinterpret_cast<HGDIOBJ*>(&call.applet()->pen),
            appletHost->createPen(PEN_INSIDEFRAME, width, static_cast<COLORREF>(colour)));
    return 1;
}

// The animations that end with their slide end too.
int32_t APPLETClearScreen(APPLETCALL& call, HWND window)
{
    APPLET* applet = call.applet();
    // Without an argument the saver colour is used, so clearscreen() fills with the value
    // getsavercolor() gives.
    const auto colour = static_cast<COLORREF>(call.Int(0, static_cast<int32_t>(applet->savercolour)));
    // A null rectangle is passed for the whole window, and PaletteDisplay tells fill whether the
    // display has 256 colours or fewer.
    appletHost->fill(window, nullptr, colour, PaletteDisplay());
    // Animations flagged to end with the slide are stopped after the fill.
    appletHost->endAnimations(window, ANIM_ENDS_WITH_SLIDE);
    return 1;
}

namespace {

// Built-ins without arguments, given some, record code 11 and do their work
// all the same.
constexpr uint32_t ANYWAY = BUILTIN_WORKS_WHEN_REFUSED;

// Each row's refused value is what a wrong count gives: 1 for the setters and the state built-ins,
// 0 for the readers, print and paragraphtext.
const APPLETFUNCTION rows[] = {
    Builtin("print", APPLETFunctionPrint, PRINT, 0,
            "print(anything...): each argument drawn from the current position, which moves along"),
    Builtin("setfont", APPLETSetFont, SET_FONT, 1, "setfont(name, height, bold, italic, underline[, angle]): a new font"),
    Builtin("setposition", APPLETSetPosition, TWO_INTEGERS, 1, "setposition(x, y): the current position"),
    Builtin("settextforecolor", APPLETSetTextForeColour, ONE_INTEGER, 1, "settextforecolor(colour): the colour of text"),
    Builtin("settextbackcolor", APPLETSetTextBackColour, ONE_INTEGER, 1, "settextbackcolor(colour): the colour behind text"),
    Builtin("settexttransparent", APPLETSetTextTransparent, ONE_INTEGER, 1,
            "settexttransparent(flag): text drawn without its background when the flag is not 0"),
    Builtin("makecolor", APPLETMakeColour, THREE_INTEGERS, 0, "makecolor(red, green, blue): the colour, each part masked to 8 bits"),
    Builtin("getfixedcolor", APPLETGetFixedColour, ONE_INTEGER, 0, "getfixedcolor(index): entry 0 to 255 of the standard palette"),
    Builtin("getsyscolor", APPLETGetSysColour, ONE_INTEGER, 0, "getsyscolor(index): the system's colour; indexes above 24 take 24"),
    Builtin("getsavercolor", APPLETGetSaverColour, NO_ARGUMENTS, 0, "getsavercolor(): the show's background colour", ANYWAY),
    Builtin("getscreenwidth", APPLETGetScreenWide, NO_ARGUMENTS, 0, "getscreenwidth(): the screen's width in pixels", ANYWAY),
    Builtin("getscreendepth", APPLETGetScreenDeep, NO_ARGUMENTS, 0, "getscreendepth(): the screen's height in pixels", ANYWAY),
    Builtin("getscreenbits", APPLETGetScreenBits, NO_ARGUMENTS, 0, "getscreenbits(): the display's bits per pixel", ANYWAY),
    Builtin("gethorizontalpos", APPLETGetHorizontalPosition, NO_ARGUMENTS, 0, "gethorizontalpos(): the current x", ANYWAY),
    Builtin("getverticalpos", APPLETGetVerticalPosition, NO_ARGUMENTS, 0, "getverticalpos(): the current y", ANYWAY),
    Builtin("gettextlength", APPLETGetTextLength, TEXT, 0, "gettextlength(s): the text's width as one line"),
    Builtin("gettextdepth", APPLETGetTextDepth, TEXT, 0, "gettextdepth(s): the text's height as one line"),
    Builtin("paragraphtext", APPLETParagraphText, PARAGRAPH, 0,
            "paragraphtext(text, x, y, width, alignment[, margin]): wrapped text; the height taken, or 0"),
    Builtin("savegraphicstate", APPLETSaveGraphicState, NO_ARGUMENTS, 1,
            "savegraphicstate(): the font, pen, brush and settings go onto the stack", ANYWAY),
    Builtin("restoregraphicstate", APPLETRestoreGraphicState, NO_ARGUMENTS, 1,
            "restoregraphicstate(): the state on top of the stack comes back", ANYWAY),
    Builtin("setdrawingoffset", APPLETSetDrawingOffset, TWO_INTEGERS, 1, "setdrawingoffset(dx, dy): added to every coordinate"),
    Builtin("setbrushcolor", APPLETSetBrushColour, ONE_INTEGER, 1, "setbrushcolor(colour): a new brush for filled shapes"),
    Builtin("setpencolor", APPLETSetPenColour, TWO_INTEGERS, 1, "setpencolor(colour, width): a new pen for lines and frames"),
    Builtin("clearscreen", APPLETClearScreen, OPTIONAL_COLOUR, 1,
            "clearscreen([colour]): the whole window in the colour (the show's by default)"),
};

}  // namespace

// AppletFunctions appends this family fifth, after the string family.
const APPLETFAMILY appletGraphicsFunctions = {rows, sizeof rows / sizeof rows[0]};
