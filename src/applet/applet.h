// The applet interpreter: the one APPLET record, its values, and the routines
// that start a script, run it one line at a time and free it. The built-ins
// are in the family files beside this one (see functions.h); docs/applet-
// language.md describes the language for authors.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/kernel.h"
#include "platform/layout.h"
#include "show/block.h"

// The flags of a VALUE's type word.
constexpr uint32_t VALUE_INT = 0x1;           // value: a signed 32-bit integer
constexpr uint32_t VALUE_STRING = 0x2;        // value: text ending at the end marker or a zero byte
constexpr uint32_t VALUE_LABEL = 0x4;         // value: a line index (record) or a packed name (reference)
constexpr uint32_t VALUE_FRAME = 0x8;         // value: the number of arguments of a call
constexpr uint32_t VALUE_RETURN = 0x10;       // value: the line gosub returns to
constexpr uint32_t VALUE_INTREF = 0x20;       // value: packed name of an integer variable
constexpr uint32_t VALUE_STRINGREF = 0x40;    // value: packed name, or a string variable's buffer
constexpr uint32_t VALUE_DO = 0x80;           // value: the line after a do
constexpr uint32_t VALUE_ARRAY = 0x100;       // value: packed name, or an array's elements
constexpr uint32_t VALUE_GSTATE = 0x200;      // value: a saved graphics state
constexpr uint32_t VALUE_OWNED = 0x8000;      // value is a heap block the record owns
constexpr uint32_t VALUE_GDIOBJECT = 0x10000; // value is a GDI object the record owns

// Whole type words of variable records.
constexpr uint32_t VALUE_STRING_VARIABLE = VALUE_OWNED | VALUE_STRINGREF;  // 0x8040
constexpr uint32_t VALUE_STARTUP_STRING = VALUE_OWNED | VALUE_STRING;      // 0x8002
constexpr uint32_t VALUE_ARRAY_VARIABLE = VALUE_OWNED | VALUE_ARRAY;       // 0x8100, plus length << 16

// Ends the text of a string: the cleaner writes it for a closing quote.
constexpr char TEXT_END_MARKER = '\x01';

// A datum of the language: three words, the value pointer-sized so that it
// can hold a pointer on 64-bit builds too.
struct VALUE {
    uint32_t type;
    intptr_t value;
    uint32_t name;     // packed name of a variable or label record, else 0
};
// Three 32-bit words in the 32-bit player.
static_assert(sizeof(VALUE) == SizeFor(12, 24), "VALUE changed its layout");

// The result of the last literal, reference or built-in evaluated.
extern VALUE returnvalue;

// Error codes; APPLETError gives their texts.
enum AppletCode : int32_t {
    APPLET_STOP = -1,              // not an error: end, or past the last line
    APPLET_OK = 0,
    APPLET_STACK_OVERFLOW = 1,
    APPLET_NO_MEMORY = 2,
    APPLET_DECLARED = 3,
    APPLET_BAD_VALUE = 4,
    APPLET_SYNTAX = 5,
    APPLET_TERMINATED = 6,
    APPLET_STACK_CORRUPTED = 7,
    APPLET_NO_FUNCTION = 8,
    APPLET_NOT_DECLARED = 9,
    APPLET_BAD_ASSIGNMENT = 10,
    APPLET_ARGUMENT_COUNT = 11,
    APPLET_DIVIDE_BY_ZERO = 12,
    APPLET_LABEL_DECLARED = 13,
    APPLET_NO_LABEL = 14,
    APPLET_WHILE_BEFORE_DO = 15,
    APPLET_NOT_FOUND = 16,
    APPLET_TOO_MANY_ANIMATIONS = 17,
};

// A raw line holds at most this many bytes; a longer run of text without a
// line feed goes on as the next line.
constexpr int APPLET_LINE_BYTES = 2048;

// The interpreter record. There is one, which the sequencer owns; it is all
// zeros before an applet starts and after it is freed.
struct APPLET {
    HWND window;
    // Graphics state: the handles belong to the record.
    HFONT font;
    HBRUSH brush;
    HBRUSH backbrush;
    HPEN pen;
    int32_t xpos, ypos;
    COLORREF textforecolour;
    COLORREF textbackcolour;
    int32_t textmode;          // 1 transparent, 2 opaque
    // The value stack, the variables and the labels, on the heap.
    VALUE* stack;
    int32_t stackdepth;
    int32_t stackcapacity;
    VALUE* variables;
    int32_t variablecount;
    VALUE* labels;
    int32_t labelcount;
    int32_t screenwide, screendeep;
    HGLOBAL script;            // the block's payload: borrowed
    int32_t nextline;
    int32_t errorline;
    int32_t errorcode;
    int32_t* lineoffsets;
    int32_t linecount;
    HGLOBAL pictures;          // the block's object lists: borrowed
    int32_t picturecount;
    HGLOBAL sounds;
    int32_t soundcount;
    COLORREF savercolour;
    int32_t xoffset, yoffset;
    // Kept by the interpreter beyond the language's fields: the line being
    // run (for errorline), the room of the tables, the bytes the variables
    // hold, and the graphics states and screen areas saved on the stack
    // (each against its limit in show/limits.h).
    int32_t runningline;
    int32_t variableroom;
    int32_t labelroom;
    uint64_t heldbytes;
    int32_t savedstates;
    int32_t savedareas;
    uint64_t savedpixels;
};
static_assert(sizeof(APPLET) == SizeFor(168, 240), "APPLET changed its layout");

// A graphics state that savegraphicstate leaves on the stack (a VALUE of
// type VALUE_GSTATE | VALUE_OWNED): the objects and settings to go back to.
struct GRAPHICSTATE {
    HFONT font;
    HPEN pen;
    HBRUSH brush;
    int32_t xpos, ypos;
    COLORREF textforecolour;
    COLORREF textbackcolour;
    int32_t textmode;
    int32_t xoffset, yoffset;
};
static_assert(sizeof(GRAPHICSTATE) == SizeFor(40, 56), "GRAPHICSTATE changed its layout");

// Starts an applet on `block`: 1 when it is ready to run, 0 when it could not
// start (errorcode says why). `text` and `number` are not used.
int APPLETInitApplet(APPLET* applet, HWND window, BLOCK* block, char* text, int number, long savercolour,
                     long stackSize, HGLOBAL pictures, int picturecount, HGLOBAL sounds, int soundcount);
// Runs one line: -1 when there is none left (or end ran), 0 when it ran
// without error, else the error code.
int APPLETProcessLine(APPLET* applet, HWND window);
// Releases everything the record holds and clears what it released; 1.
int APPLETFreeApplet(APPLET* applet);
// The text of the record's error code.
const char* APPLETError(const APPLET* applet);
const char* APPLETErrorText(int code);

// Copies the raw line at `in` (at most APPLET_LINE_BYTES bytes, up to a line
// feed or the end of the text) into `out`, which holds at least
// APPLET_LINE_BYTES + 1 bytes; returns where the next line starts, or none
// when `in` is at the end of the text.
const char* APPLETGetLine(char* out, const char* in);
// Writes the cleaned line: comment cut, blanks outside strings dropped,
// escapes resolved, closing quotes turned into end markers. Never longer
// than the raw line. Returns 1.
int APPLETCleanLine(char* out, const char* raw);
// Runs a cleaned line; returns the errorcode after it.
int APPLETInterpretLine(APPLET* applet, HWND window, const char* line);
// Calls the built-in of that name (letter case does not count); 8 when
// there is none.
int APPLETExecuteFunction(APPLET* applet, HWND window, const char* name);
int APPLETExecuteFunctionNamed(APPLET* applet, HWND window, const char* name, size_t length);

// Records an error code with the line being run; returns the code.
int APPLETRecord(APPLET* applet, int code);

// Values, names and the tables.
void APPLETMakeValue(VALUE* v, uint32_t type, intptr_t value, uint32_t name);
uint32_t APPLETMakeVariableName(const char* name);
uint32_t APPLETMakeVariableName(const char* name, size_t length);
int APPLETGetIntFromValue(const VALUE* v);
int APPLETAddLabel(APPLET* applet, const VALUE* label);
int APPLETFindLabel(APPLET* applet, VALUE* out, uint32_t name);
int APPLETGetLabel(APPLET* applet, VALUE* out, int index);
int APPLETPutLabel(APPLET* applet, const VALUE* label, int index);
int APPLETAddVariable(APPLET* applet, const VALUE* variable);
int APPLETFindVariable(APPLET* applet, VALUE* out, uint32_t name);
// The index of the first variable of that name, or -1; records nothing (for
// the built-ins that leave an undeclared variable alone).
int APPLETLookUpVariable(APPLET* applet, uint32_t name);
int APPLETGetVariable(APPLET* applet, VALUE* out, int index);
int APPLETPutVariable(APPLET* applet, const VALUE* variable, int index);
int APPLETAssignVariable(APPLET* applet, uint32_t name, const VALUE* value);
int APPLETPush(APPLET* applet, const VALUE* v);
int APPLETPop(APPLET* applet, VALUE* out);
// Pops a value that a built-in left on the stack for a later line (a do
// or gosub marker, a saved graphics state or screen area): true when one
// came off, even when the line had recorded an error before (which the pop
// then reports). The caller owns what came off.
bool APPLETPopSaved(APPLET* applet, VALUE* out);
// Copies from `text` up to the first ',', ')' or the end of the line into
// `out` (at least APPLET_LINE_BYTES + 1 bytes); returns the delimiter's
// position.
const char* APPLETGetArgument(char* out, const char* text);
// Evaluates the expression at `text` into returnvalue; the position after
// it, or none after an error.
const char* APPLETEvaluateExpression(APPLET* applet, HWND window, const char* text);
// The offset of the first end marker, or the length up to the zero byte.
size_t APPLETGetStringLength(const char* text);
// Copies the text up to its end marker or zero byte into `out` (of `size`
// bytes, cut to fit) and terminates it; 0.
int APPLETGetStringFromString(char* out, size_t size, const char* text);

// Zero-filled heap buffers that a variable or saved state owns, counted
// against APPLET_MAX_HELD_BYTES: none (and code 2 recorded) when the applet
// may not hold more or memory runs out. APPLETReleaseHeld frees one (none is
// allowed) and gives its bytes back.
void* APPLETAllocHeld(APPLET* applet, size_t bytes);
void APPLETReleaseHeld(APPLET* applet, void* buffer);
// The bytes a held buffer was allocated with.
size_t APPLETHeldSize(const void* buffer);
// Releases what a value that left the stack still owns (a saved graphics
// state with its objects, a saved screen area); other values own nothing.
// The end of the applet releases what is left on the stack the same way.
void APPLETReleaseValue(APPLET* applet, const VALUE* v);
