// The graphics state and text: fonts, pens, brushes, colours, the current
// position and the drawing offset, print and paragraphs, the screen's
// figures, saving and restoring the state, and clearing the screen.
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "applet/drawing.h"
#include "applet/functions.h"
#include "show/format.h"
#include "show/limits.h"

namespace {

constexpr ARGSPEC PRINT{1, ANY_COUNT, "*"};
constexpr ARGSPEC SET_FONT{5, ANY_COUNT, "siiiii*"};
constexpr ARGSPEC TWO{2, 2, "i"};
constexpr ARGSPEC ONE{1, 1, "i"};
constexpr ARGSPEC THREE{3, 3, "i"};
constexpr ARGSPEC NONE{0, 0, ""};
constexpr ARGSPEC TEXT{1, 1, "s"};
constexpr ARGSPEC PARAGRAPH{5, 6, "siiiii"};
constexpr ARGSPEC OPTIONAL_COLOUR{0, 1, "i"};

constexpr int FONT_WEIGHT_NORMAL = 400;
constexpr int FONT_WEIGHT_BOLD = 700;
constexpr int DEFAULT_FONT_HEIGHT = 16;
// The face buffer holds 2052 bytes.
constexpr size_t FACE_BYTES = 2052;
constexpr int PEN_INSIDEFRAME = 6;
constexpr int TEXT_TRANSPARENT_MODE = 1;
constexpr int TEXT_OPAQUE_MODE = 2;
constexpr int SYSTEM_COLOUR_LAST = 24;
// DrawText's flags: word breaks, "&" as it is.
constexpr unsigned DT_WORDBREAK_FLAG = 0x10;
constexpr unsigned DT_NOPREFIX_FLAG = 0x800;
constexpr int PARAGRAPH_MIN_WIDTH = 10;
constexpr int PARAGRAPH_FIRST_HEIGHT = 10;

// The levels of the standard palette's colours.
constexpr int EIGHT_LEVELS[8] = {0, 36, 72, 108, 144, 180, 216, 255};
constexpr int FOUR_LEVELS[4] = {0, 85, 170, 255};

void Replace(HGDIOBJ* handle, HGDIOBJ created)
{
    if (*handle)
        appletHost->deleteObject(*handle);
    *handle = created;
}

// The text of a string up to its end marker, or nothing without one.
int MarkedLength(const char* text)
{
    const char* marker = std::strchr(text, TEXT_END_MARKER);
    return marker ? static_cast<int>(marker - text) : 0;
}

// The built-ins without arguments: given some, they record code 11 and do
// their work all the same.
template <typename Work>
int NoArguments(APPLET* applet, Work work)
{
    APPLETCALL call(applet, NONE);
    if (call.Failed())
        return call.Failed();
    call.Accepted();
    return call.Result(work(applet));
}

// One integer in, state changed, 1 out.
template <typename Work>
int Setter(APPLET* applet, Work work)
{
    APPLETCALL call(applet, ONE);
    if (call.Failed())
        return call.Failed();
    if (!call.Accepted())
        return call.Result(1);
    work(applet, call.Int(0));
    return call.Result(1);
}

// The width or height of a text measured as one line in the window's own
// font; 0 without a text.
int Measure(APPLET* applet, HWND window, bool depth)
{
    APPLETCALL call(applet, TEXT);
    if (call.Failed())
        return call.Failed();
    if (!call.Accepted())
        return call.Result(0);
    const char* text = call.Str(0);
    if (text == nullptr)
        return call.Result(0);
    int width = 0, height = 0;
    appletHost->measure(window, text, static_cast<int>(APPLETGetStringLength(text)), &width, &height);
    return call.Result(depth ? height : width);
}

}  // namespace

// print(anything...): each argument drawn after the one before from the
// current position, which moves along; the characters drawn.
int APPLETFunctionPrint(APPLET* applet, HWND window)
{
    APPLETCALL call(applet, PRINT);
    if (call.Failed())
        return call.Failed();
    if (!call.Accepted())
        return call.Result(0);
    std::vector<std::string> numbers(static_cast<size_t>(call.Count()));
    std::vector<APPLETTEXTPIECE> pieces(static_cast<size_t>(call.Count()));
    int drawn = 0;
    for (int i = 0; i < call.Count(); ++i) {
        const VALUE& v = call.Arg(i);
        APPLETTEXTPIECE& piece = pieces[static_cast<size_t>(i)];
        piece = APPLETTEXTPIECE{"", 0};
        if (v.type & (VALUE_STRING | VALUE_STRINGREF)) {
            if (const char* text = call.Str(i))
                piece = APPLETTEXTPIECE{text, MarkedLength(text)};
        } else if (v.type & (VALUE_INT | VALUE_INTREF)) {
            VALUE variable = v;
            if ((v.type & VALUE_INTREF) &&
                APPLETFindVariable(applet, &variable, static_cast<uint32_t>(v.value)) != APPLET_OK)
                continue;
            numbers[static_cast<size_t>(i)] = std::to_string(APPLETGetIntFromValue(&variable));
            piece = APPLETTEXTPIECE{numbers[static_cast<size_t>(i)].c_str(),
                                    static_cast<int>(numbers[static_cast<size_t>(i)].size())};
        } else {
            APPLETRecord(applet, APPLET_BAD_VALUE);
        }
        drawn += piece.length;
    }
    const APPLETTEXTSTYLE style = TextStyle(applet);
    std::vector<POINT> ends(pieces.size());
    appletHost->print(window, &style, OffsetX(applet, applet->xpos), OffsetY(applet, applet->ypos), pieces.data(),
                      static_cast<int>(pieces.size()), ends.data());
    if (!ends.empty()) {
        applet->xpos = Coordinate(static_cast<int64_t>(ends.back().x) - applet->xoffset);
        applet->ypos = Coordinate(static_cast<int64_t>(ends.back().y) - applet->yoffset);
    }
    return call.Result(drawn);
}

// setfont(name, height, bold, italic, underline[, angle]): a new font; the
// face is "ARIAL" when the name is not a text, the angle in degrees.
int APPLETSetFont(APPLET* applet, HWND)
{
    APPLETCALL call(applet, SET_FONT);
    if (call.Failed())
        return call.Failed();
    if (!call.Accepted())
        return call.Result(1);
    char face[FACE_BYTES] = "ARIAL";
    if (const char* name = call.Str(0))
        APPLETGetStringFromString(face, sizeof face, name);
    const int32_t height = call.Int(1, DEFAULT_FONT_HEIGHT);
    const int32_t bold = call.Int(2);
    const int32_t italic = call.Int(3);
    const int32_t underline = call.Int(4);
    const int32_t escapement =
        call.Count() > 5 ? static_cast<int32_t>(static_cast<uint32_t>(call.Int(5)) * 10u) : 0;
    Replace(reinterpret_cast<HGDIOBJ*>(&applet->font),
            appletHost->createFont(height, escapement, bold ? FONT_WEIGHT_BOLD : FONT_WEIGHT_NORMAL, italic,
                                   underline, face));
    return call.Result(1);
}

int APPLETSetPosition(APPLET* applet, HWND)
{
    APPLETCALL call(applet, TWO);
    if (call.Failed())
        return call.Failed();
    if (!call.Accepted())
        return call.Result(1);
    const int32_t x = call.Int(0);
    const int32_t y = call.Int(1);
    applet->xpos = x;
    applet->ypos = y;
    return call.Result(1);
}

int APPLETSetTextForeColour(APPLET* applet, HWND)
{
    return Setter(applet, [](APPLET* a, int32_t colour) { a->textforecolour = static_cast<COLORREF>(colour); });
}

int APPLETSetTextBackColour(APPLET* applet, HWND)
{
    return Setter(applet, [](APPLET* a, int32_t colour) { a->textbackcolour = static_cast<COLORREF>(colour); });
}

int APPLETSetTextTransparent(APPLET* applet, HWND)
{
    return Setter(applet, [](APPLET* a, int32_t flag) { a->textmode = flag ? TEXT_TRANSPARENT_MODE : TEXT_OPAQUE_MODE; });
}

// makecolor(red, green, blue): each masked to 8 bits.
int APPLETMakeColour(APPLET* applet, HWND)
{
    APPLETCALL call(applet, THREE);
    if (call.Failed())
        return call.Failed();
    if (!call.Accepted())
        return call.Result(0);
    const int32_t red = call.Int(0);
    const int32_t green = call.Int(1);
    const int32_t blue = call.Int(2);
    return call.Result((red & 255) | (green & 255) << 8 | (blue & 255) << 16);
}

// getfixedcolor(index): entry index (0 to 255) of the standard palette.
int APPLETGetFixedColour(APPLET* applet, HWND)
{
    APPLETCALL call(applet, ONE);
    if (call.Failed())
        return call.Failed();
    if (!call.Accepted())
        return call.Result(0);
    int32_t index = call.Int(0);
    index = index < 0 ? 0 : index > 255 ? 255 : index;
    const int red = EIGHT_LEVELS[index / 32], green = EIGHT_LEVELS[(index / 4) % 8], blue = FOUR_LEVELS[index % 4];
    return call.Result(red | green << 8 | blue << 16);
}

// getsyscolor(index): the system's colour; indexes above 24 take 24.
int APPLETGetSysColour(APPLET* applet, HWND)
{
    APPLETCALL call(applet, ONE);
    if (call.Failed())
        return call.Failed();
    if (!call.Accepted())
        return call.Result(0);
    const int32_t index = call.Int(0);
    return call.Result(static_cast<int32_t>(appletHost->sysColour(index > SYSTEM_COLOUR_LAST ? SYSTEM_COLOUR_LAST : index)));
}

int APPLETGetSaverColour(APPLET* applet, HWND)
{
    return NoArguments(applet, [](APPLET* a) { return static_cast<int32_t>(a->savercolour); });
}

int APPLETGetScreenWide(APPLET* applet, HWND)
{
    return NoArguments(applet, [](APPLET*) { return GetSystemMetrics(SM_CXSCREEN); });
}

int APPLETGetScreenDeep(APPLET* applet, HWND)
{
    return NoArguments(applet, [](APPLET*) { return GetSystemMetrics(SM_CYSCREEN); });
}

int APPLETGetScreenBits(APPLET* applet, HWND window)
{
    return NoArguments(applet, [window](APPLET*) { return appletHost->screenBits(window); });
}

int APPLETGetHorizontalPosition(APPLET* applet, HWND)
{
    return NoArguments(applet, [](APPLET* a) { return a->xpos; });
}

int APPLETGetVerticalPosition(APPLET* applet, HWND)
{
    return NoArguments(applet, [](APPLET* a) { return a->ypos; });
}

int APPLETGetTextLength(APPLET* applet, HWND window) { return Measure(applet, window, false); }
int APPLETGetTextDepth(APPLET* applet, HWND window) { return Measure(applet, window, true); }

// paragraphtext(text, x, y, width, alignment[, margin]): the text wrapped in
// a box of the width, laid out, its margin filled (unless the text is
// transparent), then drawn; the height taken, margins included, or 0.
int APPLETParagraphText(APPLET* applet, HWND window)
{
    APPLETCALL call(applet, PARAGRAPH);
    if (call.Failed())
        return call.Failed();
    if (!call.Accepted())
        return call.Result(0);
    const char* text = call.Str(0);
    const int32_t x = call.Int(1);
    const int32_t y = call.Int(2);
    int32_t width = call.Int(3);
    const int32_t alignment = call.Int(4);
    const int32_t margin = call.Int(5, 0);
    if (text == nullptr)
        return call.Result(0);
    if (width < PARAGRAPH_MIN_WIDTH)
        width = PARAGRAPH_MIN_WIDTH;
    const unsigned flags = static_cast<unsigned>(alignment & 3) | DT_WORDBREAK_FLAG | DT_NOPREFIX_FLAG;
    const int length = static_cast<int>(APPLETGetStringLength(text));
    RECT box = AppletRect(applet, x, y, static_cast<int64_t>(x) + width, static_cast<int64_t>(y) + PARAGRAPH_FIRST_HEIGHT);
    appletHost->layoutText(window, applet->font, &box, flags, text, length);
    if (applet->textmode != TEXT_TRANSPARENT_MODE) {
        const RECT area{Coordinate(static_cast<int64_t>(box.left) - margin), Coordinate(static_cast<int64_t>(box.top) - margin),
                        Coordinate(static_cast<int64_t>(box.right) + margin),
                        Coordinate(static_cast<int64_t>(box.bottom) + margin)};
        appletHost->fill(window, &area, applet->textbackcolour, PaletteDisplay());
    }
    const APPLETTEXTSTYLE style = TextStyle(applet);
    if (!appletHost->drawText(window, &style, &box, flags, text, length))
        return call.Result(0);
    return call.Result(Coordinate(static_cast<int64_t>(box.bottom) - box.top + 2 * static_cast<int64_t>(margin)));
}

// savegraphicstate(): the font, pen and brush go onto the stack with the
// settings; the applet draws on with copies of them.
int APPLETSaveGraphicState(APPLET* applet, HWND)
{
    APPLETCALL call(applet, NONE);
    if (call.Failed())
        return call.Failed();
    call.Accepted();
    if (applet->savedstates >= APPLET_MAX_SAVED_STATES) {
        APPLETRecord(applet, APPLET_NO_MEMORY);
        return call.Result(1);
    }
    auto* state = static_cast<GRAPHICSTATE*>(APPLETAllocHeld(applet, sizeof(GRAPHICSTATE)));
    if (state == nullptr)
        return call.Result(1);
    const APPLETHOST* host = appletHost;
    *state = GRAPHICSTATE{applet->font,           applet->pen,           applet->brush,
                          applet->xpos,           applet->ypos,          applet->textforecolour,
                          applet->textbackcolour, applet->textmode,      applet->xoffset,
                          applet->yoffset};
    applet->font = static_cast<HFONT>(host->copyObject(state->font));
    applet->pen = static_cast<HPEN>(host->copyObject(state->pen));
    applet->brush = static_cast<HBRUSH>(host->copyObject(state->brush));
    VALUE saved;
    APPLETMakeValue(&saved, VALUE_GSTATE | VALUE_OWNED, reinterpret_cast<intptr_t>(state), 0);
    // An error recorded earlier on the line makes the push report it even
    // though the value went onto the stack, which then owns it.
    const int32_t depth = applet->stackdepth;
    APPLETPush(applet, &saved);
    if (applet->stackdepth == depth) {
        // Nothing saved: the applet keeps its own objects.
        for (HGDIOBJ copy : {static_cast<HGDIOBJ>(applet->font), static_cast<HGDIOBJ>(applet->pen),
                             static_cast<HGDIOBJ>(applet->brush)})
            if (copy)
                host->deleteObject(copy);
        applet->font = state->font;
        applet->pen = state->pen;
        applet->brush = state->brush;
        APPLETReleaseHeld(applet, state);
        return call.Result(1);
    }
    ++applet->savedstates;
    return call.Result(1);
}

// restoregraphicstate(): the state on top of the stack comes back.
int APPLETRestoreGraphicState(APPLET* applet, HWND)
{
    APPLETCALL call(applet, NONE);
    if (call.Failed())
        return call.Failed();
    call.Accepted();
    VALUE saved;
    if (!APPLETTakeTop(applet, &saved))
        return call.Result(1);
    if (!(saved.type & VALUE_GSTATE)) {
        // The record is lost, and with it whatever it owned.
        APPLETRecord(applet, APPLET_STACK_CORRUPTED);
        APPLETReleaseValue(applet, &saved);
        return call.Result(1);
    }
    auto* state = reinterpret_cast<GRAPHICSTATE*>(saved.value);
    --applet->savedstates;
    if (state == nullptr) {
        APPLETRecord(applet, APPLET_NO_MEMORY);
        return call.Result(1);
    }
    const APPLETHOST* host = appletHost;
    auto take = [host](HGDIOBJ* current, HGDIOBJ saved) {
        if (*current && *current != saved)
            host->deleteObject(*current);
        *current = saved;
    };
    take(reinterpret_cast<HGDIOBJ*>(&applet->font), state->font);
    take(reinterpret_cast<HGDIOBJ*>(&applet->pen), state->pen);
    take(reinterpret_cast<HGDIOBJ*>(&applet->brush), state->brush);
    applet->xpos = state->xpos;
    applet->ypos = state->ypos;
    applet->textforecolour = state->textforecolour;
    applet->textbackcolour = state->textbackcolour;
    applet->textmode = state->textmode;
    applet->xoffset = state->xoffset;
    applet->yoffset = state->yoffset;
    APPLETReleaseHeld(applet, state);
    return call.Result(1);
}

int APPLETSetDrawingOffset(APPLET* applet, HWND)
{
    APPLETCALL call(applet, TWO);
    if (call.Failed())
        return call.Failed();
    if (!call.Accepted())
        return call.Result(1);
    const int32_t dx = call.Int(0);
    const int32_t dy = call.Int(1);
    applet->xoffset = dx;
    applet->yoffset = dy;
    return call.Result(1);
}

int APPLETSetBrushColour(APPLET* applet, HWND)
{
    return Setter(applet, [](APPLET* a, int32_t colour) {
        Replace(reinterpret_cast<HGDIOBJ*>(&a->brush), appletHost->createBrush(static_cast<COLORREF>(colour)));
    });
}

// setpencolor(colour, width): a new pen drawn inside the frame of a shape.
int APPLETSetPenColour(APPLET* applet, HWND)
{
    APPLETCALL call(applet, TWO);
    if (call.Failed())
        return call.Failed();
    if (!call.Accepted())
        return call.Result(1);
    const int32_t colour = call.Int(0);
    const int32_t width = call.Int(1, 1);
    Replace(reinterpret_cast<HGDIOBJ*>(&applet->pen),
            appletHost->createPen(PEN_INSIDEFRAME, width, static_cast<COLORREF>(colour)));
    return call.Result(1);
}

// clearscreen([colour]): the whole window in the colour (the saver's by
// default); the animations that end with their slide end.
int APPLETClearScreen(APPLET* applet, HWND window)
{
    APPLETCALL call(applet, OPTIONAL_COLOUR);
    if (call.Failed())
        return call.Failed();
    if (!call.Accepted())
        return call.Result(1);
    const auto colour = static_cast<COLORREF>(call.Int(0, static_cast<int32_t>(applet->savercolour)));
    appletHost->fill(window, nullptr, colour, PaletteDisplay());
    appletHost->endAnimations(window, ANIM_ENDS_WITH_SLIDE);
    return call.Result(1);
}

namespace {

const APPLETFUNCTION rows[] = {
    Builtin("print", APPLETFunctionPrint, PRINT),
    Builtin("setfont", APPLETSetFont, SET_FONT),
    Builtin("setposition", APPLETSetPosition, TWO),
    Builtin("settextforecolor", APPLETSetTextForeColour, ONE),
    Builtin("settextbackcolor", APPLETSetTextBackColour, ONE),
    Builtin("settexttransparent", APPLETSetTextTransparent, ONE),
    Builtin("makecolor", APPLETMakeColour, THREE),
    Builtin("getfixedcolor", APPLETGetFixedColour, ONE),
    Builtin("getsyscolor", APPLETGetSysColour, ONE),
    Builtin("getsavercolor", APPLETGetSaverColour, NONE),
    Builtin("getscreenwidth", APPLETGetScreenWide, NONE),
    Builtin("getscreendepth", APPLETGetScreenDeep, NONE),
    Builtin("getscreenbits", APPLETGetScreenBits, NONE),
    Builtin("gethorizontalpos", APPLETGetHorizontalPosition, NONE),
    Builtin("getverticalpos", APPLETGetVerticalPosition, NONE),
    Builtin("gettextlength", APPLETGetTextLength, TEXT),
    Builtin("gettextdepth", APPLETGetTextDepth, TEXT),
    Builtin("paragraphtext", APPLETParagraphText, PARAGRAPH),
    Builtin("savegraphicstate", APPLETSaveGraphicState, NONE),
    Builtin("restoregraphicstate", APPLETRestoreGraphicState, NONE),
    Builtin("setdrawingoffset", APPLETSetDrawingOffset, TWO),
    Builtin("setbrushcolor", APPLETSetBrushColour, ONE),
    Builtin("setpencolor", APPLETSetPenColour, TWO),
    Builtin("clearscreen", APPLETClearScreen, OPTIONAL_COLOUR),
};

}  // namespace

const APPLETFAMILY appletGraphicsFunctions = {rows, sizeof rows / sizeof rows[0]};
