// Declarations, arrays and in-place updates of integer variables.
#include <cstring>

#include "applet/functions.h"

namespace {

constexpr ARGSPEC DECLARE_INT{1, 2, "@i"};
constexpr ARGSPEC DECLARE_STRING{1, 2, "$s"};
constexpr ARGSPEC DECLARE_ARRAY{2, 2, "&i"};
constexpr ARGSPEC GET_ELEMENT{2, 2, "&i"};
constexpr ARGSPEC SET_ELEMENT{3, 3, "&ii"};
constexpr ARGSPEC STEP{1, 2, "@i"};

constexpr int32_t ARRAY_MAX_LENGTH = 32767;

uint32_t ArrayLength(const VALUE& variable)
{
    return (variable.type & VALUE_ARRAY) && (variable.type & VALUE_OWNED) ? variable.type >> 16 : 0;
}

// The element `index` of the array named by argument 0; none (with code 9 or
// 4 recorded) when there is no such variable or element.
int32_t* Element(APPLETCALL& call, int32_t index)
{
    APPLET* applet = call.applet();
    const uint32_t name = call.Ref(0, VALUE_ARRAY);
    VALUE array;
    if (APPLETFindVariable(applet, &array, name) != APPLET_OK)
        return nullptr;
    if (index < 0 || static_cast<uint32_t>(index) >= ArrayLength(array)) {
        APPLETRecord(applet, APPLET_BAD_VALUE);
        return nullptr;
    }
    return reinterpret_cast<int32_t*>(array.value) + index;
}

// inc and dec: the variable changes by `sign` times the step when it is an
// integer; an undeclared one is left alone and the result is 0 plus the
// change.
int Step(APPLET* applet, int sign)
{
    APPLETCALL call(applet, STEP);
    if (call.Failed())
        return call.Failed();
    if (!call.Accepted())
        return call.Result(0);
    const uint32_t name = call.Ref(0, VALUE_INTREF);
    const int32_t step = call.Int(1, 1);
    const uint32_t change = sign > 0 ? static_cast<uint32_t>(step) : 0u - static_cast<uint32_t>(step);
    const int index = APPLETLookUpVariable(applet, name);
    if (index < 0)
        return call.Result(static_cast<int32_t>(change));
    VALUE variable;
    APPLETGetVariable(applet, &variable, index);
    if (!(variable.type & VALUE_INT)) {
        APPLETRecord(applet, APPLET_BAD_ASSIGNMENT);
        return call.Result(static_cast<int32_t>(change));
    }
    const auto updated = static_cast<int32_t>(static_cast<uint32_t>(APPLETGetIntFromValue(&variable)) + change);
    variable.value = updated;
    APPLETPutVariable(applet, &variable, index);
    return call.Result(updated);
}

}  // namespace

// declareint(@v[, initial]): a new integer variable.
int APPLETDeclareIntVariable(APPLET* applet, HWND)
{
    APPLETCALL call(applet, DECLARE_INT);
    if (call.Failed())
        return call.Failed();
    if (!call.Accepted())
        return call.Result(0);
    const uint32_t name = call.Ref(0, VALUE_INTREF);
    const int32_t initial = call.Int(1, 0);
    VALUE variable;
    APPLETMakeValue(&variable, VALUE_INT, initial, name);
    APPLETAddVariable(applet, &variable);
    return call.Result(initial);
}

// declarestring($s[, initial]): a new string variable holding a copy of the
// initial's bytes up to its zero byte (none: the empty string).
int APPLETDeclareString(APPLET* applet, HWND)
{
    APPLETCALL call(applet, DECLARE_STRING);
    if (call.Failed())
        return call.Failed();
    if (!call.Accepted())
        return call.Result(0);
    const uint32_t name = call.Ref(0, VALUE_STRINGREF);
    const char* initial = call.Count() > 1 ? call.Str(1) : nullptr;
    if (call.Count() > 1 && initial == nullptr)
        return call.Result(1);
    const size_t length = initial ? std::strlen(initial) : 0;
    auto* buffer = static_cast<char*>(APPLETAllocHeld(applet, length + 16));
    if (buffer == nullptr)
        return call.Result(1);
    if (length)
        std::memcpy(buffer, initial, length);
    VALUE variable;
    APPLETMakeValue(&variable, VALUE_STRING_VARIABLE, reinterpret_cast<intptr_t>(buffer), name);
    if (APPLETAddVariable(applet, &variable) != APPLET_OK)
        APPLETReleaseHeld(applet, buffer);
    return call.Result(1);
}

// declarearray(&a, length): a new array of 1 to 32767 zeros.
int APPLETDeclareArray(APPLET* applet, HWND)
{
    APPLETCALL call(applet, DECLARE_ARRAY);
    if (call.Failed())
        return call.Failed();
    if (!call.Accepted())
        return call.Result(0);
    const uint32_t name = call.Ref(0, VALUE_ARRAY);
    int32_t length = call.Int(1, 0);
    if (length > ARRAY_MAX_LENGTH)
        length = ARRAY_MAX_LENGTH;
    if (length <= 0)
        length = 1;
    void* elements = APPLETAllocHeld(applet, static_cast<size_t>(length) * sizeof(int32_t));
    if (elements == nullptr)
        return call.Result(length);
    VALUE variable;
    APPLETMakeValue(&variable, VALUE_ARRAY_VARIABLE | (static_cast<uint32_t>(length) << 16),
                    reinterpret_cast<intptr_t>(elements), name);
    if (APPLETAddVariable(applet, &variable) != APPLET_OK)
        APPLETReleaseHeld(applet, elements);
    return call.Result(length);
}

// getarrayvalue(&a, index): the element, or 0.
int APPLETGetArrayValue(APPLET* applet, HWND)
{
    APPLETCALL call(applet, GET_ELEMENT);
    if (call.Failed())
        return call.Failed();
    if (!call.Accepted())
        return call.Result(0);
    const int32_t index = call.Int(1, 0);
    const int32_t* element = Element(call, index);
    return call.Result(element ? *element : 0);
}

// setarrayvalue(&a, index, value): stores the value; the result is the value.
int APPLETSetArrayValue(APPLET* applet, HWND)
{
    APPLETCALL call(applet, SET_ELEMENT);
    if (call.Failed())
        return call.Failed();
    if (!call.Accepted())
        return call.Result(0);
    const int32_t index = call.Int(1, 0);
    const int32_t value = call.Int(2, 0);
    if (int32_t* element = Element(call, index))
        *element = value;
    return call.Result(value);
}

// inc(@v[, step]) and dec(@v[, step]).
int APPLETInc(APPLET* applet, HWND) { return Step(applet, +1); }
int APPLETDec(APPLET* applet, HWND) { return Step(applet, -1); }

namespace {

const APPLETFUNCTION rows[] = {
    Builtin("declareint", APPLETDeclareIntVariable, DECLARE_INT),
    Builtin("declarestring", APPLETDeclareString, DECLARE_STRING),
    Builtin("declarearray", APPLETDeclareArray, DECLARE_ARRAY),
    Builtin("getarrayvalue", APPLETGetArrayValue, GET_ELEMENT),
    Builtin("setarrayvalue", APPLETSetArrayValue, SET_ELEMENT),
    Builtin("inc", APPLETInc, STEP),
    Builtin("dec", APPLETDec, STEP),
};

}  // namespace

const APPLETFAMILY appletVariableFunctions = {rows, sizeof rows / sizeof rows[0]};
