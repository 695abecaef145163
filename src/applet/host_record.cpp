/*
 * Implements the recording host: each callback that notes a call appends a HOSTCALL with its name,
 * integer arguments and any text to one shared state, while keepCalls is set. Fonts, brushes,
 * pens, copies and captured bitmaps are numbered handles kept in a live set. Deleting removes a
 * handle from that set, and deleting or using a handle that is not in it adds a misuse string.
 * Answers such as screen depth, text sizes, the drawText result, capture failure and abort timing
 * come from the state's fields. RecordingHostProblems reports what is left, and ResetRecordingHost
 * starts the state afresh.
 */
#include "applet/host_record.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace {

// The one state that every callback and the three public functions share; it outlives any applet,
// so a test sees what earlier runs left unless it resets.
RECORDINGHOST state;

// The arguments arrive by value and are moved into the record; when keepCalls is false the call is
// dropped, but callers have already changed the live set, counters and misuses.
void Note(const char* op, std::vector<long> args, std::string text = {})
{
    if (state.keepCalls)
        state.calls.push_back(HOSTCALL{op, std::move(args), std::move(text)});
}

// A handle's address read as a number, the key of the live set and the form every handle takes in
// a record's arguments.
long Handle(const void* object) { return static_cast<long>(reinterpret_cast<uintptr_t>(object)); }

std::string HandleText(long handle)
{
    // 24 bytes hold "0x", the hex digits of an unsigned long and the terminating zero.
    char text[24];
    std::snprintf(text, sizeof text, "0x%lx", static_cast<unsigned long>(handle));
    return text;
}

template <typename T>
T NewObject()
{
    // The counter is incremented before use, so the first object is 0x1001, the next 0x1002, and
    // no handle is ever null; only ResetRecordingHost starts the numbering again.
    const T object = reinterpret_cast<T>(static_cast<uintptr_t>(0x1000 + ++state.created));
    state.live.insert(Handle(object));
    return object;
}

// An object handed to the host to draw with or put back: none, or a live one.
void Uses(const char* op, const void* object)
{
    // A null object counts as none and passes; a non-null handle that is not live, such as 0x1003
    // after deleteObject(0x1003), adds "print 0x1003" for a print call.
    if (object != nullptr && !state.live.count(Handle(object)))
        state.misuses.push_back(std::string(op) + " " + HandleText(Handle(object)));
}

HFONT RecordCreateFont(int height, int escapement, int weight, int italic, int underline, const char* face)
{
    HFONT font = NewObject<HFONT>();
    // The new handle comes last in the arguments, and a null face is recorded as empty text.
    Note("createFont", {height, escapement, weight, italic, underline, Handle(font)}, face ? face : "");
    return font;
}

HBRUSH RecordCreateBrush(COLORREF colour)
{
    HBRUSH brush = NewObject<HBRUSH>();
    Note("createBrush", {static_cast<long>(colour), Handle(brush)});
    return brush;
}

HPEN RecordCreatePen(int style, int width, COLORREF colour)
{
    HPEN pen = NewObject<HPEN>();
    Note("createPen", {style, width, static_cast<long>(colour), Handle(pen)});
    return pen;
}

HGDIOBJ RecordCopyObject(HGDIOBJ object)
{
    // The source is checked but the copy is made anyway; the copy is a new live handle of its own,
    // so source and copy each need a deleteObject.
    Uses("copyObject", object);
    HGDIOBJ copy = NewObject<HGDIOBJ>();
    Note("copyObject", {Handle(object), Handle(copy)});
    return copy;
}

void RecordDeleteObject(HGDIOBJ object)
{
    // erase answers 0 for a handle that was never made, was already deleted or is null, so
    // deleting twice gives a misuse; the call is noted either way.
    if (state.live.erase(Handle(object)) == 0)
        state.misuses.push_back("deleteObject " + HandleText(Handle(object)));
    Note("deleteObject", {Handle(object)});
}

int RecordScreenBits(HWND) { return state.screenBits; }

COLORREF RecordSysColour(int index)
{
    Note("sysColour", {index});
    // A grey ramp: each of the three colour bytes is the low byte of the index, so index 5 gives
    // 0x050505 and index 261 gives the same.
    return static_cast<COLORREF>(0x010101 * static_cast<unsigned>(index & 0xFF));
}

// Always 32 by 32; no state field changes it.
void RecordIconSize(int* width, int* height) { *width = *height = 32; }

void RecordPrint(HWND, const APPLETTEXTSTYLE* style, int x, int y, const APPLETTEXTPIECE* pieces, int count, POINT* ends)
{
    Uses("print", style->font);
    std::vector<long> args{x, y, Handle(style->font), static_cast<long>(style->fore), static_cast<long>(style->back),
                           style->mode};
    std::string text;
    // Each piece moves x on by textWidth times its length, and ends[i] is x after piece i: with x
    // 10, width 8 and lengths 3 and 2, ends are 34 and 50. The text records each piece followed by
    // '|', so "ab" and "c" give "ab|c|".
    for (int i = 0; i < count; ++i) {
        // Saturates as a device's coordinates do, far out on the plane.
        const int64_t end = static_cast<int64_t>(x) + static_cast<int64_t>(state.textWidth) * pieces[i].length;
        x = static_cast<int>(std::clamp<int64_t>(end, INT32_MIN, INT32_MAX));
        ends[i] = POINT{x, y};
        text.append(pieces[i].text, static_cast<size_t>(pieces[i].length));
        text += '|';
    }
    Note("print", args, text);
}

void RecordMeasure(HWND, const char* text, int length, int* width, int* height)
{
    // Width is textWidth per character and height is always textHeight; with the defaults, 5
    // characters measure 40 by 16.
    Note("measure", {length}, std::string(text, static_cast<size_t>(length)));
    *width = state.textWidth * length;
    *height = state.textHeight;
}

int RecordLayoutText(HWND, HFONT font, RECT* box, unsigned flags, const char* text, int length)
{
    Uses("layoutText", font);
    // One line of text height for every 40 characters.
    const int lines = length > 0 ? 1 + (length - 1) / 40 : 0;
    // The caller's box is changed: with the default height 16, 41 characters give 2 lines and a
    // bottom 32 below the top, while length 0 gives bottom equal to top and a result of 0.
    box->bottom = box->top + state.textHeight * lines;
    Note("layoutText", {Handle(font), box->left, box->top, box->right, box->bottom, static_cast<long>(flags)},
         std::string(text, static_cast<size_t>(length)));
    return box->bottom - box->top;
}

int RecordDrawText(HWND, const APPLETTEXTSTYLE* style, const RECT* box, unsigned flags, const char* text, int length)
{
    Uses("drawText", style->font);
    Note("drawText",
         {box->left, box->top, box->right, box->bottom, static_cast<long>(flags), Handle(style->font),
          static_cast<long>(style->fore), static_cast<long>(style->back), style->mode},
         std::string(text, static_cast<size_t>(length)));
    // Comes from drawTextResult (1 unless a test sets it), so a test can make drawing text fail.
    return state.drawTextResult;
}

void RecordFill(HWND, const RECT* rect, COLORREF colour, bool nearest)
{
    // A null rect stands for the whole client area and is recorded as colour and nearest flag
    // only, with the text "client".
    if (rect)
        Note("fill", {rect->left, rect->top, rect->right, rect->bottom, static_cast<long>(colour), nearest ? 1 : 0});
    else
        Note("fill", {static_cast<long>(colour), nearest ? 1 : 0}, "client");
}

void RecordShape(HWND, const APPLETSHAPE* shape)
{
    // Only the object the shape draws with is checked: the brush when filled, the pen otherwise,
    // so the other one may be anything.
    Uses("shape", shape->filled ? static_cast<const void*>(shape->brush) : static_cast<const void*>(shape->pen));
    std::vector<long> args{shape->kind, shape->filled ? 1 : 0, Handle(shape->pen), Handle(shape->brush)};
    // Every slot of coords is recorded whatever the shape's kind, followed by the x and y of each
    // point.
    for (int32_t c : shape->coords)
        args.push_back(c);
    for (int i = 0; i < shape->count; ++i) {
        args.push_back(shape->points[i].x);
        args.push_back(shape->points[i].y);
    }
    Note("shape", args);
}

COLORREF RecordSetPixelTo(HWND, int x, int y, COLORREF colour)
{
    Note("setPixel", {x, y, static_cast<long>(colour)});
    return colour;
}

COLORREF RecordGetPixelAt(HWND, int x, int y)
{
    Note("getPixel", {x, y});
    // A made-up pixel: the low byte is x's low byte and the next is y's, so (3, 258) reads
    // 0x000203.
    return static_cast<COLORREF>((x & 0xFF) | (y & 0xFF) << 8);
}

void RecordEdge(HWND, RECT rect, unsigned edge, unsigned flags)
{
    Note("edge", {rect.left, rect.top, rect.right, rect.bottom, static_cast<long>(edge), static_cast<long>(flags)});
}

void RecordBands(HWND, const APPLETBAND* bands, int count)
{
    std::vector<long> args;
    for (int i = 0; i < count; ++i) {
        const RECT& r = bands[i].rect;
        args.insert(args.end(), {r.left, r.top, r.right, r.bottom, static_cast<long>(bands[i].colour)});
    }
    Note("bands", args);
}

int RecordDrawIcon(HWND, int id, int x, int y)
{
    Note("drawIcon", {id, x, y});
    return 1;
}

int RecordDrawDib(HWND, HGLOBAL dib, int x, int y, bool transparent, COLORREF colour)
{
    Note("drawDib", {Handle(dib), x, y, transparent ? 1 : 0, static_cast<long>(colour)});
    return 1;
}

HBITMAP RecordCapture(HWND, RECT rect)
{
    // A refused capture (asked for, or right not past left, or bottom not past top) is still
    // noted, with 0 where the handle would be, and makes no object.
    if (state.failCapture || rect.right <= rect.left || rect.bottom <= rect.top) {
        Note("captureArea", {rect.left, rect.top, rect.right, rect.bottom, 0});
        return nullptr;
    }
    HBITMAP bitmap = NewObject<HBITMAP>();
    Note("captureArea", {rect.left, rect.top, rect.right, rect.bottom, Handle(bitmap)});
    return bitmap;
}

int RecordPutArea(HWND, HBITMAP bitmap, int x, int y)
{
    Uses("putArea", bitmap);
    Note("putArea", {Handle(bitmap), x, y});
    return 1;
}

int RecordCheckAbort(HWND)
{
    ++state.abortChecks;
    // Every call counts: with abortAfter 2, checks 1 and 2 answer 0 and check 3 and later answer
    // 1; abortAfter 0 aborts at the first check and -1 never does.
    return state.abortAfter >= 0 && state.abortChecks > state.abortAfter ? 1 : 0;
}

void RecordSleep(unsigned milliseconds)
{
    // Nothing waits; the total is kept even when calls are not.
    state.slept += milliseconds;
    Note("sleep", {static_cast<long>(milliseconds)});
}

void RecordBeep(unsigned type) { Note("beep", {static_cast<long>(type)}); }

void RecordEndAnimations(HWND, unsigned long mask) { Note("endAnimations", {static_cast<long>(mask)}); }

}  // namespace

// The same object the callbacks use, so a test can set answers before a run and read the record
// after it.
RECORDINGHOST& RecordingHost() { return state; }

std::string RecordingHostProblems()
{
    std::string text;
    // The live set is ordered, so leftovers read in ascending order, e.g. "2 objects left: 0x1001
    // 0x1002; deleteObject 0x1005 when it was not live".
    if (!state.live.empty()) {
        text = std::to_string(state.live.size()) + " objects left:";
        for (long handle : state.live)
            text += " " + HandleText(handle);
    }
    for (const std::string& misuse : state.misuses)
        text += (text.empty() ? "" : "; ") + misuse + " when it was not live";
    return text;
}

// Replaces everything, the handle counter included, so the next object is 0x1001 again.
void ResetRecordingHost() { state = RECORDINGHOST{}; }

// Aggregate initialisation: the callbacks fill APPLETHOST's members in declaration order, so their
// order here decides which member each one becomes.
const APPLETHOST recordingAppletHost = {
    RecordCreateFont, RecordCreateBrush, RecordCreatePen, RecordCopyObject, RecordDeleteObject,
    RecordScreenBits, RecordSysColour, RecordIconSize, RecordPrint, RecordMeasure, RecordLayoutText,
    RecordDrawText, RecordFill, RecordShape, RecordSetPixelTo, RecordGetPixelAt, RecordEdge, RecordBands, RecordDrawIcon,
    RecordDrawDib, RecordCapture, RecordPutArea, RecordCheckAbort, RecordSleep, RecordBeep,
    RecordEndAnimations,
};
