// The built-in table `function`: one row per built-in, the one description
// of it: its script name, its handler, the argument counts and kinds it
// accepts, its result when the count is refused, and what it does. The rows
// come from one file per family; the interpreter and the linter read the same
// table, and the dispatcher runs the argument protocol for every row, so that
// a handler does only its own work.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "applet/applet.h"

class APPLETCALL;

// A built-in's own work on arguments the protocol has taken: the result it
// gives (returnvalue), with any error recorded in the applet.
using APPLETHANDLER = int32_t (*)(APPLETCALL& call, HWND window);

// The kinds of argument, one letter per position; positions beyond the last
// letter take the last one.
//   i  integer: a number, a call, or @name (the variable's value)
//   s  string: a literal, or $name (the variable's text)
//   l  label: :name
//   @  integer variable: @name, the variable itself
//   $  string variable: $name, the variable itself
//   &  array: &name
//   *  anything: a string, an integer or a reference
struct ARGSPEC {
    int16_t min;
    int16_t max;           // -1: no upper bound
    const char* kinds;
};

constexpr int16_t ANY_COUNT = -1;

// The argument lists that several families share.
constexpr ARGSPEC NO_ARGUMENTS{0, 0, ""};
constexpr ARGSPEC ONE_INTEGER{1, 1, "i"};
constexpr ARGSPEC TWO_INTEGERS{2, 2, "i"};
constexpr ARGSPEC THREE_INTEGERS{3, 3, "i"};
constexpr ARGSPEC FOUR_INTEGERS{4, 4, "i"};
constexpr ARGSPEC SIX_INTEGERS{6, 6, "i"};

// The kind of argument `index` (0 for a spec without kinds).
char ArgumentKind(const ARGSPEC& spec, int index);
// True when the row accepts `count` arguments.
bool ArgumentCountAccepted(const ARGSPEC& spec, int count);

// How a row meets a count it does not accept: code 11 is recorded either
// way; the built-in then skips its work and gives its `refused` result, or,
// with this flag, does its work all the same (the handler can ask
// APPLETCALL::CountAccepted).
constexpr uint32_t BUILTIN_WORKS_WHEN_REFUSED = 0x1;
// What a built-in does to the flow of a script, which the linter reads:
// the first argument is the variable it declares; it jumps to its label
// (and, with BUILTIN_RETURNS_HERE, comes back after the line); it opens a
// loop (do), closes one (while), goes back to a gosub (return); the line
// after it does not follow it (end, goto); the line can end a loop that
// waits on nothing else (a wait, a jump out, the end).
constexpr uint32_t BUILTIN_DECLARES = 0x2;
constexpr uint32_t BUILTIN_JUMPS = 0x4;
constexpr uint32_t BUILTIN_RETURNS_HERE = 0x8;
constexpr uint32_t BUILTIN_OPENS_LOOP = 0x10;
constexpr uint32_t BUILTIN_CLOSES_LOOP = 0x20;
constexpr uint32_t BUILTIN_RETURNS = 0x40;
constexpr uint32_t BUILTIN_STOPS = 0x80;
constexpr uint32_t BUILTIN_ENDS_LOOP = 0x100;

struct APPLETFUNCTION {
    const char* name;
    size_t length;
    APPLETHANDLER handler;
    ARGSPEC args;
    int32_t refused;       // the result when the count is refused
    uint32_t flags;        // BUILTIN_*
    const char* summary;   // what it does, in one line
};

constexpr size_t NameLength(const char* name)
{
    size_t n = 0;
    while (name[n])
        ++n;
    return n;
}

constexpr APPLETFUNCTION Builtin(const char* name, APPLETHANDLER handler, ARGSPEC args, int32_t refused,
                                 const char* summary, uint32_t flags = 0)
{
    return APPLETFUNCTION{name, NameLength(name), handler, args, refused, flags, summary};
}

// The rows of one family.
struct APPLETFAMILY {
    const APPLETFUNCTION* rows;
    size_t count;
};

extern const APPLETFAMILY appletFlowFunctions;
extern const APPLETFAMILY appletVariableFunctions;
extern const APPLETFAMILY appletArithmeticFunctions;
extern const APPLETFAMILY appletStringFunctions;
extern const APPLETFAMILY appletGraphicsFunctions;
extern const APPLETFAMILY appletShapeFunctions;
extern const APPLETFAMILY appletPictureFunctions;
extern const APPLETFAMILY appletSoundFunctions;

// The whole table, family by family. Lookups scan it in order, ignoring the
// letter case of the name.
const std::vector<APPLETFUNCTION>& AppletFunctions();
// The row of that name, or none.
const APPLETFUNCTION* FindAppletFunction(const char* name, size_t length);
// Runs one built-in by its row: the argument protocol, the handler, the
// result; returns the code the evaluator records.
int APPLETRunBuiltin(APPLET* applet, HWND window, const APPLETFUNCTION& row);

// The arguments of one call, taken by the protocol every built-in shares:
// the call frame is popped first, then its arguments, so that Arg(0) is the
// first as written. Conversions record code 4 (the wrong kind) or 9 (an
// undeclared variable) and give the default; the built-in carries on.
class APPLETCALL {
public:
    APPLETCALL(APPLET* applet, const ARGSPEC& spec);
    ~APPLETCALL();
    APPLETCALL(const APPLETCALL&) = delete;
    APPLETCALL& operator=(const APPLETCALL&) = delete;

    // Non-zero when the arguments could not be taken: the code the built-in
    // returns at once, leaving returnvalue as it was (7 when the top of the
    // stack is not a call frame, 1 when a pop fails, 2 without memory).
    int Failed() const { return failed_; }
    int Count() const { return count_; }
    // Records code 11 when the count is not one the built-in accepts.
    bool Accepted();
    // What the last Accepted said.
    bool CountAccepted() const { return accepted_; }
    const VALUE& Arg(int index) const { return args_[index]; }

    int32_t Int(int index, int32_t fallback = 0);
    // The text, or none.
    const char* Str(int index);
    // The packed name of a label, or 0.
    uint32_t Label(int index);
    // The packed name of a reference of that kind (VALUE_INTREF,
    // VALUE_STRINGREF, VALUE_ARRAY), or 0.
    uint32_t Ref(int index, uint32_t kind);

    // Sets returnvalue to the integer result and returns the errorcode.
    int Result(int32_t result);

    APPLET* applet() const { return applet_; }

private:
    static constexpr int INLINE_ARGUMENTS = 8;
    APPLET* applet_;
    const ARGSPEC& spec_;
    int failed_ = 0;
    int count_ = 0;
    bool accepted_ = false;
    VALUE inline_[INLINE_ARGUMENTS];
    VALUE* args_ = inline_;
};
