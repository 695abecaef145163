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

// With at most 32767 elements the length fits in 15 bits, so shifted left by 16 it stays clear of
// the type word's top bit; 32767 elements take 131068 held bytes.
constexpr int32_t ARRAY_MAX_LENGTH = 32767;

// The length sits in the type's top 16 bits, as APPLETDeclareArray stores it; a record lacking
// either the array or the owned bit reads as length 0, so Element refuses every index into it.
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
    // Negative indexes are refused before the unsigned comparison; an array of length 5 accepts 0
    // to 4 and index 5 records APPLET_BAD_VALUE.
    if (index < 0 || static_cast<uint32_t>(index) >= ArrayLength(array)) {
        APPLETRecord(applet, APPLET_BAD_VALUE);
        return nullptr;
    }
    // The elements live in the held buffer from APPLETAllocHeld, which starts out zeroed.
    return reinterpret_cast<int32_t*>(array.value) + index;
}

// inc and dec: the variable changes by `sign` times the step when it is an
// integer; an undeclared one is left alone and the result is 0 plus the
// change.
int32_t Step(APPLETCALL& call, int sign)
{
    APPLET* applet = call.applet();
    const uint32_t name = call.Ref(0, VALUE_INTREF);
    const int32_t step = call.Int(1, 1);
    // The change is worked in unsigned arithmetic so that negating any step, INT32_MIN included,
    // and adding it wraps instead of overflowing: dec(@v, 3) gives 0xFFFFFFFD, which adds as minus
    // 3.
    const uint32_t change = sign > 0 ? static_cast<uint32_t>(step) : 0u - static_cast<uint32_t>(step);
    // The look-up also fails while an error is recorded, and that case returns quietly too.
    const int index = APPLETLookUpVariable(applet, name);
    if (index < 0)
        return static_cast<int32_t>(change);
    VALUE variable;
    APPLETGetVariable(applet, &variable, index);
    if (!(variable.type & VALUE_INT)) {
        APPLETRecord(applet, APPLET_BAD_ASSIGNMENT);
        return static_cast<int32_t>(change);
    }
    // 2147483647 increased by 1 wraps to -2147483648.
    const auto updated = static_cast<int32_t>(static_cast<uint32_t>(APPLETGetIntFromValue(&variable)) + change);
    variable.value = updated;
    APPLETPutVariable(applet, &variable, index);
    return updated;
}

}  // namespace

int32_t APPLETDeclareIntVariable(APPLETCALL& call, HWND)
{
    const uint32_t name = call.Ref(0, VALUE_INTREF);
    const int32_t initial = call.Int(1, 0);
    VALUE variable;
    APPLETMakeValue(&variable, VALUE_INT, initial, name);
    // The result is the initial value even when the name was already declared or the table is
    // full; the failure shows only as the recorded code.
    APPLETAddVariable(call.applet(), &variable);
    return initial;
}

// The new variable holds a copy of the initial's bytes up to its zero byte.
int32_t APPLETDeclareString(APPLETCALL& call, HWND)
{
    APPLET* applet = call.applet();
    const uint32_t name = call.Ref(0, VALUE_STRINGREF);
    // With a second argument that yields no string, nothing is declared.
    const char* initial = call.Count() > 1 ? call.Str(1) : nullptr;
    if (call.Count() > 1 && initial == nullptr)
        return 1;
    const size_t length = initial ? std::strlen(initial) : 0;
    // The 16 spare bytes stay zero from the allocation, so the copy is always followed by a zero
    // byte: "abc" takes 19 bytes, bytes 3 to 18 zero.
    auto* buffer = static_cast<char*>(APPLETAllocHeld(applet, length + 16));
    if (buffer == nullptr)
        return 1;
    if (length)
        std::memcpy(buffer, initial, length);
    VALUE variable;
    APPLETMakeValue(&variable, VALUE_STRING_VARIABLE, reinterpret_cast<intptr_t>(buffer), name);
    // A refused declaration, such as a duplicate name, hands the buffer back so the applet's held
    // byte count falls again.
    if (APPLETAddVariable(applet, &variable) != APPLET_OK)
        APPLETReleaseHeld(applet, buffer);
    return 1;
}

int32_t APPLETDeclareArray(APPLETCALL& call, HWND)
{
    APPLET* applet = call.applet();
    const uint32_t name = call.Ref(0, VALUE_ARRAY);
    int32_t length = call.Int(1, 0);
    // Lengths are forced into 1 to 32767: 40000 becomes 32767, and 0 or -5 become 1.
    if (length > ARRAY_MAX_LENGTH)
        length = ARRAY_MAX_LENGTH;
    if (length <= 0)
        length = 1;
    void* elements = APPLETAllocHeld(applet, static_cast<size_t>(length) * sizeof(int32_t));
    // When the buffer cannot be had, the error is recorded, nothing is declared, and the clamped
    // length is still the result.
    if (elements == nullptr)
        return length;
    VALUE variable;
    APPLETMakeValue(&variable, VALUE_ARRAY_VARIABLE | (static_cast<uint32_t>(length) << 16),
                    reinterpret_cast<intptr_t>(elements), name);
    if (APPLETAddVariable(applet, &variable) != APPLET_OK)
        APPLETReleaseHeld(applet, elements);
    return length;
}

int32_t APPLETGetArrayValue(APPLETCALL& call, HWND)
{
    const int32_t index = call.Int(1, 0);
    const int32_t* element = Element(call, index);
    // A missing array or an index out of range gives 0, with the error recorded by Element.
    return element ? *element : 0;
}

int32_t APPLETSetArrayValue(APPLETCALL& call, HWND)
{
    const int32_t index = call.Int(1, 0);
    const int32_t value = call.Int(2, 0);
    if (int32_t* element = Element(call, index))
        *element = value;
    // The value is the result whether or not it was stored.
    return value;
}

int32_t APPLETInc(APPLETCALL& call, HWND) { return Step(call, +1); }
int32_t APPLETDec(APPLETCALL& call, HWND) { return Step(call, -1); }

namespace {

// The three declaring built-ins carry BUILTIN_DECLARES; the other four only read or update
// variables that already exist.
const APPLETFUNCTION rows[] = {
    Builtin("declareint", APPLETDeclareIntVariable, DECLARE_INT, 0,
            "declareint(@v[, initial]): a new integer variable; the result is its value", BUILTIN_DECLARES),
    Builtin("declarestring", APPLETDeclareString, DECLARE_STRING, 0,
            "declarestring($s[, initial]): a new string variable, empty or holding a copy of the initial",
            BUILTIN_DECLARES),
    Builtin("declarearray", APPLETDeclareArray, DECLARE_ARRAY, 0,
            "declarearray(&a, length): a new array of 1 to 32767 zeros; the result is its length", BUILTIN_DECLARES),
    Builtin("getarrayvalue", APPLETGetArrayValue, GET_ELEMENT, 0, "getarrayvalue(&a, index): the element, or 0"),
    Builtin("setarrayvalue", APPLETSetArrayValue, SET_ELEMENT, 0,
            "setarrayvalue(&a, index, value): stores the value; the result is the value"),
    Builtin("inc", APPLETInc, STEP, 0, "inc(@v[, step]): adds the step (1) to the variable; the result is its value"),
    Builtin("dec", APPLETDec, STEP, 0, "dec(@v[, step]): takes the step (1) from the variable; the result is its value"),
};

}  // namespace

const APPLETFAMILY appletVariableFunctions = {rows, sizeof rows / sizeof rows[0]};
