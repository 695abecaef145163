/*
 * Builds the one table of built-ins from the families, finds rows by name, and runs a built-in
 * through the argument protocol they all share. APPLETRunBuiltin constructs an APPLETCALL, which
 * pops the call frame and then the frame's arguments off the applet's value stack. A pop failure
 * or a bad frame ends the call with that code. The count is then checked against the row's
 * ARGSPEC, and Result stores either the refused result or the handler's result in returnvalue. The
 * destructor releases the popped arguments and any heap array once the handler is done.
 */
#include "applet/functions.h"

#include <cstring>

#include "platform/memory.h"

// Positions past the last letter reuse the last letter. With "siiiii*", index 9 gives '*'; with
// "il", index 5 gives 'l'. A null or empty kinds string gives 0.
char ArgumentKind(const ARGSPEC& spec, int index)
{
    const size_t n = spec.kinds ? std::strlen(spec.kinds) : 0;
    if (n == 0)
        return 0;
    return spec.kinds[static_cast<size_t>(index) < n ? static_cast<size_t>(index) : n - 1];
}

// A max of ANY_COUNT lifts the upper bound: PRINT's {1, -1} accepts 1 or 40 arguments but not 0.
bool ArgumentCountAccepted(const ARGSPEC& spec, int count)
{
    return count >= spec.min && (spec.max == ANY_COUNT || count <= spec.max);
}

const std::vector<APPLETFUNCTION>& AppletFunctions()
{
    // Built on the first call by appending each family's rows in the listed order. That order
    // decides which row a repeated name finds, since the lookup returns the first match.
    static const std::vector<APPLETFUNCTION> table = [] {
        std::vector<APPLETFUNCTION> rows;
        for (const APPLETFAMILY* family :
             {&appletFlowFunctions, &appletVariableFunctions, &appletArithmeticFunctions, &appletStringFunctions,
              &appletGraphicsFunctions, &appletShapeFunctions, &appletPictureFunctions, &appletSoundFunctions})
            rows.insert(rows.end(), family->rows, family->rows + family->count);
        return rows;
    }();
    return table;
}

const APPLETFUNCTION* FindAppletFunction(const char* name, size_t length)
{
    for (const APPLETFUNCTION& row : AppletFunctions()) {
        // Rows of another length are skipped before any letter is compared.
        if (row.length != length)
            continue;
        size_t i = 0;
        for (; i < length; ++i) {
            char a = row.name[i], b = name[i];
            // Only the given name is folded to lower case; the row's name is compared as stored,
            // so "AbS" finds "abs".
            if (b >= 'A' && b <= 'Z')
                b = static_cast<char>(b - 'A' + 'a');
            if (a != b)
                break;
        }
        if (i == length)
            return &row;
    }
    return nullptr;
}

int APPLETRunBuiltin(APPLET* applet, HWND window, const APPLETFUNCTION& row)
{
    APPLETCALL call(applet, row.args);
    // A failed call returns its code before Result runs, so returnvalue keeps its previous
    // contents.
    if (call.Failed())
        return call.Failed();
    // Accepted runs for every row, flagged ones included, so code 11 is recorded and CountAccepted
    // is set before any handler reads it.
    if (!call.Accepted() && !(row.flags & BUILTIN_WORKS_WHEN_REFUSED))
        return call.Result(row.refused);
    return call.Result(row.handler(call, window));
}

APPLETCALL::APPLETCALL(APPLET* applet, const ARGSPEC& spec) : applet_(applet), spec_(spec)
{
    VALUE frame;
    // The frame on top holds the argument count. The arguments lie beneath it, with the last one
    // nearest the top.
    if (const int code = APPLETPop(applet, &frame)) {
        failed_ = code;
        return;
    }
    if (frame.type != VALUE_FRAME) {
        failed_ = APPLET_STACK_CORRUPTED;
        return;
    }
    const int count = APPLETGetIntFromValue(&frame);
    if (count < 0) {
        failed_ = APPLET_STACK_CORRUPTED;
        return;
    }
    // Up to 8 arguments fit in the inline array; more take a zeroed heap block. On failure, args_
    // points back to inline_, so the destructor skips the heap release.
    if (count > INLINE_ARGUMENTS) {
        args_ = static_cast<VALUE*>(HeapAllocZeroed(static_cast<size_t>(count) * sizeof(VALUE)));
        if (args_ == nullptr) {
            args_ = inline_;
            failed_ = APPLET_NO_MEMORY;
            return;
        }
    }
    // Arguments are popped from last to first, so args_[0] is the first as written: for add(3, 4),
    // 4 comes off first into args_[1].
    for (int i = count - 1; i >= 0; --i)
        if (const int code = APPLETPop(applet, &args_[i])) {
            failed_ = code;
            return;
        }
    // Set only after every pop succeeds; on any failure, Count reports 0.
    count_ = count;
}

APPLETCALL::~APPLETCALL()
{
    // The arguments left the stack: a saved state or area among them
    // (a nested save's result position) would be lost otherwise.
    for (int i = 0; i < count_; ++i)
        APPLETReleaseValue(applet_, &args_[i]);
    if (args_ != inline_)
        HeapRelease(args_);
}

bool APPLETCALL::Accepted()
{
    accepted_ = ArgumentCountAccepted(spec_, count_);
    if (!accepted_)
        APPLETRecord(applet_, APPLET_ARGUMENT_COUNT);
    return accepted_;
}

// An index past the count gives fallback without recording anything, which is how optional
// arguments such as paragraphtext's margin default. An @name reads the variable's current value,
// and an unknown variable gives fallback.
int32_t APPLETCALL::Int(int index, int32_t fallback)
{
    if (index >= count_)
        return fallback;
    const VALUE& v = args_[index];
    if (v.type & VALUE_INT)
        return APPLETGetIntFromValue(&v);
    if (v.type & VALUE_INTREF) {
        VALUE variable;
        if (APPLETFindVariable(applet_, &variable, static_cast<uint32_t>(v.value)) != APPLET_OK)
            return fallback;
        return APPLETGetIntFromValue(&variable);
    }
    APPLETRecord(applet_, APPLET_BAD_VALUE);
    return fallback;
}

// Past the count it gives null, with nothing recorded. A literal's text is the value itself, while
// a $name is looked up first.
const char* APPLETCALL::Str(int index)
{
    if (index >= count_)
        return nullptr;
    const VALUE& v = args_[index];
    if (v.type & VALUE_STRING)
        return reinterpret_cast<const char*>(v.value);
    if (v.type & VALUE_STRINGREF) {
        VALUE variable;
        if (APPLETFindVariable(applet_, &variable, static_cast<uint32_t>(v.value)) != APPLET_OK)
            return nullptr;
        // Only a string variable or a start-up string holds text: the value
        // of an integer or an array is no text to read.
        if (!(variable.type & (VALUE_STRINGREF | VALUE_STRING)) || variable.value == 0) {
            APPLETRecord(applet_, APPLET_BAD_VALUE);
            return nullptr;
        }
        return reinterpret_cast<const char*>(variable.value);
    }
    APPLETRecord(applet_, APPLET_BAD_VALUE);
    return nullptr;
}

uint32_t APPLETCALL::Label(int index)
{
    if (index >= count_)
        return 0;
    const VALUE& v = args_[index];
    // A label carries its packed name in value; any other kind records APPLET_BAD_VALUE and gives
    // 0.
    if (v.type & VALUE_LABEL)
        return static_cast<uint32_t>(v.value);
    APPLETRecord(applet_, APPLET_BAD_VALUE);
    return 0;
}

uint32_t APPLETCALL::Ref(int index, uint32_t kind)
{
    if (index >= count_)
        return 0;
    const VALUE& v = args_[index];
    // kind is a mask: any bit it shares with the argument's type accepts the argument.
    if (v.type & kind)
        return static_cast<uint32_t>(v.value);
    APPLETRecord(applet_, APPLET_BAD_VALUE);
    return 0;
}

int APPLETCALL::Result(int32_t result)
{
    APPLETMakeValue(&returnvalue, VALUE_INT, result, 0);
    // The code returned includes anything that the conversions or the handler recorded during this
    // call.
    return applet_->errorcode;
}
