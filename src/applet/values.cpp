// Values, names, the variable table, the value stack and expressions.
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "applet/applet.h"
#include "applet/host.h"
#include "platform/limits.h"
#include "platform/memory.h"

VALUE returnvalue;

namespace {

// Held buffers start with their size, kept apart from the bytes the
// language sees.
constexpr size_t HELD_HEADER = 16;
static_assert(HELD_HEADER >= sizeof(size_t) && HELD_HEADER % alignof(std::max_align_t) == 0);

bool IsDelimiter(char c) { return c == ',' || c == ')' || c == '\0'; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The table routines report success as the current error code, and a search
// counts a record as a match only when reading it reported 0: while an error
// is recorded, searches find nothing.
bool Readable(const APPLET* applet) { return applet->errorcode == APPLET_OK; }

// Grows a table of VALUE records to hold one more. Room grows by doubling;
// the table itself grows by exactly one record per addition.
bool Grow(VALUE** table, int32_t* room, int32_t count)
{
    if (count < *room)
        return true;
    const int32_t wanted = *room ? *room * 2 : 8;
    auto* grown = static_cast<VALUE*>(HeapReAlloc(*table, static_cast<size_t>(wanted) * sizeof(VALUE)));
    if (grown == nullptr)
        return false;
    std::memset(grown + count, 0, static_cast<size_t>(wanted - count) * sizeof(VALUE));
    *table = grown;
    *room = wanted;
    return true;
}

// The number at `text`, read as atol reads it: a minus sign, then digits
// up to the first byte that is not one. Numbers beyond 32 bits stop at the
// nearest end of the range.
int32_t ReadNumber(const char* text)
{
    bool negative = false;
    if (*text == '-') {
        negative = true;
        ++text;
    }
    int64_t n = 0;
    for (; IsDigit(*text); ++text) {
        n = n * 10 + (*text - '0');
        if (n > INT64_C(0x80000000))
            n = INT64_C(0x80000000);
    }
    if (negative)
        n = -n;
    if (n > INT32_MAX)
        n = INT32_MAX;
    return static_cast<int32_t>(n);
}

const char* EvaluateCall(APPLET* applet, HWND window, const char* text);

}  // namespace

void APPLETMakeValue(VALUE* v, uint32_t type, intptr_t value, uint32_t name)
{
    v->type = type;
    v->value = value;
    v->name = name;
}

uint32_t APPLETMakeVariableName(const char* name, size_t length)
{
    uint32_t packed = 0;
    for (size_t i = 0; i < 4 && i < length && name[i]; ++i)
        packed |= static_cast<uint32_t>(static_cast<unsigned char>(name[i])) << (8 * i);
    return packed;
}

uint32_t APPLETMakeVariableName(const char* name) { return APPLETMakeVariableName(name, std::strlen(name)); }

int APPLETGetIntFromValue(const VALUE* v) { return static_cast<int32_t>(static_cast<uint32_t>(v->value)); }

int APPLETRecord(APPLET* applet, int code)
{
    applet->errorcode = code;
    applet->errorline = applet->runningline;
    return code;
}

void* APPLETAllocHeld(APPLET* applet, size_t bytes)
{
    if (bytes > APPLET_MAX_HELD_BYTES || applet->heldbytes + bytes > APPLET_MAX_HELD_BYTES) {
        APPLETRecord(applet, APPLET_NO_MEMORY);
        return nullptr;
    }
    auto* block = static_cast<unsigned char*>(HeapAllocZeroed(HELD_HEADER + bytes));
    if (block == nullptr) {
        APPLETRecord(applet, APPLET_NO_MEMORY);
        return nullptr;
    }
    std::memcpy(block, &bytes, sizeof bytes);
    applet->heldbytes += bytes;
    return block + HELD_HEADER;
}

size_t APPLETHeldSize(const void* buffer)
{
    size_t bytes = 0;
    std::memcpy(&bytes, static_cast<const unsigned char*>(buffer) - HELD_HEADER, sizeof bytes);
    return bytes;
}

void APPLETReleaseHeld(APPLET* applet, void* buffer)
{
    if (buffer == nullptr)
        return;
    const size_t bytes = APPLETHeldSize(buffer);
    applet->heldbytes -= bytes <= applet->heldbytes ? bytes : applet->heldbytes;
    HeapRelease(static_cast<unsigned char*>(buffer) - HELD_HEADER);
}

void APPLETReleaseValue(APPLET* applet, const VALUE* v)
{
    // Values on the stack carry no array length, so the area's flag cannot
    // be a length's bits here.
    if (v->type & VALUE_GSTATE) {
        // A saved state owns its objects as well as its record: they would
        // outlive the applet otherwise.
        if (const auto* state = reinterpret_cast<const GRAPHICSTATE*>(v->value)) {
            for (HGDIOBJ object : {static_cast<HGDIOBJ>(state->font), static_cast<HGDIOBJ>(state->pen),
                                   static_cast<HGDIOBJ>(state->brush)})
                if (object)
                    appletHost->deleteObject(object);
        }
        --applet->savedstates;
    }
    if ((v->type & VALUE_OWNED) && v->value)
        APPLETReleaseHeld(applet, reinterpret_cast<void*>(v->value));
    if (v->type & VALUE_GDIOBJECT) {
        if (v->value)
            appletHost->deleteObject(reinterpret_cast<HGDIOBJ>(v->value));
        // The area's pixels are kept in its name word.
        --applet->savedareas;
        applet->savedpixels -= v->name <= applet->savedpixels ? v->name : applet->savedpixels;
    }
}

int APPLETAddVariable(APPLET* applet, const VALUE* variable)
{
    if (variable->name == 0)
        return APPLETRecord(applet, APPLET_BAD_VALUE);
    if (!Readable(applet))
        return applet->errorcode;
    for (int i = 0; i < applet->variablecount; ++i)
        if (applet->variables[i].name == variable->name)
            return APPLETRecord(applet, APPLET_DECLARED);
    if (applet->variablecount >= APPLET_MAX_VARIABLES ||
        !Grow(&applet->variables, &applet->variableroom, applet->variablecount))
        return APPLETRecord(applet, APPLET_NO_MEMORY);
    applet->variables[applet->variablecount++] = *variable;
    return applet->errorcode;
}

int APPLETGetVariable(APPLET* applet, VALUE* out, int index)
{
    if (index < 0 || index >= applet->variablecount)
        return APPLETRecord(applet, APPLET_BAD_VALUE);
    *out = applet->variables[index];
    return applet->errorcode;
}

int APPLETPutVariable(APPLET* applet, const VALUE* variable, int index)
{
    if (index < 0 || index >= applet->variablecount)
        return APPLETRecord(applet, APPLET_BAD_VALUE);
    applet->variables[index] = *variable;
    return applet->errorcode;
}

int APPLETLookUpVariable(APPLET* applet, uint32_t name)
{
    if (!Readable(applet))
        return -1;
    for (int i = 0; i < applet->variablecount; ++i)
        if (applet->variables[i].name == name)
            return i;
    return -1;
}

int APPLETFindVariable(APPLET* applet, VALUE* out, uint32_t name)
{
    const int index = APPLETLookUpVariable(applet, name);
    if (index < 0)
        return APPLETRecord(applet, APPLET_NOT_DECLARED);
    *out = applet->variables[index];
    return APPLET_OK;
}

int APPLETAssignVariable(APPLET* applet, uint32_t name, const VALUE* value)
{
    const int index = APPLETLookUpVariable(applet, name);
    if (index < 0)
        return APPLETRecord(applet, APPLET_NOT_DECLARED);
    VALUE& target = applet->variables[index];
    // A value that owns its memory is never shared: two records owning one
    // buffer would free it twice.
    if (target.type != value->type || (value->type & (VALUE_OWNED | VALUE_GDIOBJECT)))
        return APPLETRecord(applet, APPLET_BAD_ASSIGNMENT);
    target.value = value->value;
    return applet->errorcode;
}

int APPLETPush(APPLET* applet, const VALUE* v)
{
    if (applet->stackdepth + 1 >= applet->stackcapacity || applet->stack == nullptr)
        return APPLETRecord(applet, APPLET_STACK_OVERFLOW);
    applet->stack[applet->stackdepth++] = *v;
    return applet->errorcode;
}

int APPLETPop(APPLET* applet, VALUE* out)
{
    if (applet->stackdepth <= 0 || applet->stack == nullptr)
        return APPLETRecord(applet, APPLET_STACK_OVERFLOW);
    *out = applet->stack[--applet->stackdepth];
    return applet->errorcode;
}

bool APPLETPopSaved(APPLET* applet, VALUE* out)
{
    const int32_t depth = applet->stackdepth;
    APPLETPop(applet, out);
    return applet->stackdepth != depth;
}

const char* APPLETGetArgument(char* out, const char* text)
{
    size_t n = 0;
    while (!IsDelimiter(text[n]) && n < static_cast<size_t>(APPLET_LINE_BYTES)) {
        out[n] = text[n];
        ++n;
    }
    out[n] = '\0';
    return text + n;
}

size_t APPLETGetStringLength(const char* text)
{
    size_t n = 0;
    while (text[n] && text[n] != TEXT_END_MARKER)
        ++n;
    return n;
}

int APPLETGetStringFromString(char* out, size_t size, const char* text)
{
    if (size == 0)
        return 0;
    size_t n = APPLETGetStringLength(text);
    if (n > size - 1)
        n = size - 1;
    std::memcpy(out, text, n);
    out[n] = '\0';
    return 0;
}

const char* APPLETEvaluateExpression(APPLET* applet, HWND window, const char* text)
{
    const char first = *text;
    if (first == '\0')
        return text;
    if (first == '"') {
        const char* end = std::strchr(text + 1, TEXT_END_MARKER);
        if (end == nullptr) {
            APPLETRecord(applet, APPLET_SYNTAX);
            return nullptr;
        }
        APPLETMakeValue(&returnvalue, VALUE_STRING, reinterpret_cast<intptr_t>(text + 1), 0);
        return end + 1;
    }
    if (first == '$' || first == '@' || first == '&' || first == ':') {
        const char* end = text + 1;
        while (!IsDelimiter(*end))
            ++end;
        const uint32_t type = first == '$'   ? VALUE_STRINGREF
                              : first == '@' ? VALUE_INTREF
                              : first == '&' ? VALUE_ARRAY
                                             : VALUE_LABEL;
        APPLETMakeValue(&returnvalue, type, APPLETMakeVariableName(text + 1, static_cast<size_t>(end - text - 1)), 0);
        return end;
    }
    if (first == '-' || IsDigit(first)) {
        const char* end = text;
        while (!IsDelimiter(*end))
            ++end;
        APPLETMakeValue(&returnvalue, VALUE_INT, ReadNumber(text), 0);
        return end;
    }
    return EvaluateCall(applet, window, text);
}

namespace {

// A call: the name up to the first "(", its arguments one after the other
// (each evaluated completely, nested calls included) pushed on the stack,
// then a frame with their count, then the built-in. The recursion is as
// deep as the calls nest, which the line's length bounds.
const char* EvaluateCall(APPLET* applet, HWND window, const char* text)
{
    const char* open = std::strchr(text, '(');
    if (open == nullptr) {
        APPLETRecord(applet, APPLET_SYNTAX);
        return nullptr;
    }
    const char* at = open + 1;
    int count = 0;
    while (*at != ')') {
        at = APPLETEvaluateExpression(applet, window, at);
        if (at == nullptr)
            return nullptr;
        if (APPLETPush(applet, &returnvalue) != APPLET_OK)
            return nullptr;
        if (!IsWindow(window))
            APPLETRecord(applet, APPLET_TERMINATED);
        if (applet->errorcode != APPLET_OK) {
            APPLETRecord(applet, applet->errorcode);
            return nullptr;
        }
        ++count;
        if (*at == '\0') {
            APPLETRecord(applet, APPLET_SYNTAX);
            return nullptr;
        }
        if (*at == ',')
            ++at;
    }
    VALUE frame;
    APPLETMakeValue(&frame, VALUE_FRAME, count, 0);
    if (APPLETPush(applet, &frame) != APPLET_OK)
        return nullptr;
    const int result = APPLETExecuteFunctionNamed(applet, window, text, static_cast<size_t>(open - text));
    if (result != APPLET_OK) {
        APPLETRecord(applet, result);
        return nullptr;
    }
    return at + 1;
}

}  // namespace
