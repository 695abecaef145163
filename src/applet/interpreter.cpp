// Starting an applet, running it a line at a time, the label table, dispatch
// to the built-ins and freeing what the record holds.
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "applet/applet.h"
#include "applet/functions.h"
#include "applet/host.h"
#include "platform/guards.h"
#include "platform/limits.h"
#include "platform/machine.h"
#include "platform/memory.h"

namespace {

// Indexed by error code, the text at index N being code N's; a new text must go where its code's
// number puts it.
const char* const errorTexts[] = {
    "Ok",
    "Stack overflow",
    "Error allocating memory",
    "Variable previously declared",
    "Inappropriate value",
    "Syntax error",
    "Terminated",
    "Stack corrupted",
    "No function by that name",
    "Variable not declared",
    "Invalid assignment",
    "Incorrect number of arguments",
    "Attempt to divide by zero",
    "Label previously declared",
    "Label not declared",
    "While encountered before Do",
    "Sound or picture not found",
    "Too many animations running",
};

// A font of height 16, normal weight, in "ARIAL": the applet's first font.
constexpr int START_FONT_HEIGHT = 16;
constexpr int FONT_WEIGHT_NORMAL = 400;
constexpr COLORREF WHITE = 0xFFFFFF;
constexpr int PEN_SOLID = 0;
constexpr int TEXT_OPAQUE = 2;

// Only the ASCII digits '0' to '9', whatever the locale.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Adds a start-up string ("_OWN", "_ORG"): a copy of the text with its end
// marker, owned by the variable.
bool AddStartupString(APPLET* applet, const char* text, const char* name)
{
    const size_t length = std::strlen(text);
    // Room for the text, its end marker and spare bytes, held through the applet so that
    // APPLETReleaseHeld can give it back.
    auto* copy = static_cast<char*>(APPLETAllocHeld(applet, length + 16));
    if (copy == nullptr)
        return false;
    std::memcpy(copy, text, length);
    copy[length] = TEXT_END_MARKER;
    VALUE variable;
    APPLETMakeValue(&variable, VALUE_STARTUP_STRING, reinterpret_cast<intptr_t>(copy), APPLETMakeVariableName(name));
    // If the variable cannot be added, nothing else holds the copy, so it is released here before
    // failing.
    if (APPLETAddVariable(applet, &variable) != APPLET_OK) {
        APPLETReleaseHeld(applet, copy);
        return false;
    }
    return true;
}

// Counts the lines and collects the labels of the script text; false (with
// the error recorded) when the start cannot go on.
bool ReadScript(APPLET* applet, const char* text)
{
    char raw[APPLET_LINE_BYTES + 1];
    int32_t count = 0;
    // The first pass only counts lines; APPLETGetLine answers null at the terminating zero, so an
    // empty script counts 0 lines.
    for (const char* at = text; (at = APPLETGetLine(raw, at)) != nullptr;) {
        // Stops as soon as the limit is passed, reported as no memory, before any table is made.
        if (++count > APPLET_MAX_LINES) {
            APPLETRecord(applet, APPLET_NO_MEMORY);
            return false;
        }
    }
    applet->linecount = count;
    applet->lineoffsets = static_cast<int32_t*>(HeapAllocZeroed(static_cast<size_t>(count) * sizeof(int32_t)));
    if (applet->lineoffsets == nullptr) {
        APPLETRecord(applet, APPLET_NO_MEMORY);
        return false;
    }
    char cleaned[APPLET_LINE_BYTES + 1];
    const char* at = text;
    for (int32_t i = 0; i < count; ++i) {
        // Each line's start as an offset into the script, so APPLETProcessLine can lock the script
        // again later and read line i straight from it.
        applet->lineoffsets[i] = static_cast<int32_t>(at - text);
        applet->runningline = i;
        at = APPLETGetLine(raw, at);
        APPLETCleanLine(cleaned, raw);
        if (cleaned[0] == ':') {
            VALUE label;
            APPLETMakeValue(&label, VALUE_LABEL, i, APPLETMakeVariableName(cleaned + 1));
            if (APPLETAddLabel(applet, &label) != APPLET_OK)
                return false;
        }
    }
    // runningline named each line while labels were read and goes back to the first line before
    // the script runs.
    applet->runningline = 0;
    return true;
}

}  // namespace

const char* APPLETErrorText(int code)
{
    // A negative code or one past the table gives "Unknown error" instead of reading outside it.
    if (code < 0 || code >= static_cast<int>(sizeof errorTexts / sizeof errorTexts[0]))
        return "Unknown error";
    return errorTexts[code];
}

const char* APPLETError(const APPLET* applet) { return APPLETErrorText(applet->errorcode); }

int APPLETInitApplet(APPLET* applet, HWND window, BLOCK* block, char*, int, long savercolour, long stackSize,
                     HGLOBAL pictures, int picturecount, HGLOBAL sounds, int soundcount)
{
    // Every pointer starts null and every count at zero, so APPLETFreeApplet, called on any
    // failure below, releases only what was made.
    std::memset(applet, 0, sizeof *applet);
    // The block's stack size, raised to the minimum; a size beyond the limit
    // is kept as one more than the limit, which cannot be allocated.
    const long wanted = stackSize > APPLET_MIN_STACK ? stackSize : APPLET_MIN_STACK;
    // A stackSize of 0 becomes APPLET_MIN_STACK; one above APPLET_MAX_STACK becomes
    // APPLET_MAX_STACK + 1, which the check below refuses before allocating.
    applet->stackcapacity = static_cast<int32_t>(wanted > APPLET_MAX_STACK ? APPLET_MAX_STACK + 1 : wanted);
    applet->window = window;

    const APPLETHOST* host = appletHost;
    // These four host objects are made before anything can fail; every failure path below goes
    // through APPLETFreeApplet, which deletes them.
    applet->font = host->createFont(START_FONT_HEIGHT, 0, FONT_WEIGHT_NORMAL, 0, 0, "ARIAL");
    applet->brush = host->createBrush(WHITE);
    applet->backbrush = host->createBrush(static_cast<COLORREF>(savercolour));
    applet->savercolour = static_cast<COLORREF>(savercolour);
    applet->pen = host->createPen(PEN_SOLID, 1, WHITE);
    applet->textforecolour = WHITE;
    applet->textbackcolour = 0;
    applet->textmode = TEXT_OPAQUE;
    applet->pictures = pictures;
    applet->picturecount = picturecount;
    applet->sounds = sounds;
    applet->soundcount = soundcount;

    // The size check comes first, so an oversized stack is refused without an allocation; a stack
    // that is made starts zeroed.
    if (applet->stackcapacity > APPLET_MAX_STACK ||
        (applet->stack = static_cast<VALUE*>(
             HeapAllocZeroed(static_cast<size_t>(applet->stackcapacity) * sizeof(VALUE)))) == nullptr) {
        applet->errorcode = APPLET_NO_MEMORY;
        APPLETFreeApplet(applet);
        return 0;
    }
    applet->screenwide = GetSystemMetrics(SM_CXSCREEN);
    applet->screendeep = GetSystemMetrics(SM_CYSCREEN);

    // Without a block the script is null, the lock below fails, and the start ends as no memory.
    applet->script = block ? block->payload : nullptr;
    applet->nextline = 0;
    applet->errorline = -1;
    applet->errorcode = APPLET_OK;
    {
        // The script stays locked only inside this block; each later line locks it again in
        // APPLETProcessLine.
        GlobalLockGuard<const char> text(applet->script);
        // The loader ends the script with a zero byte inside its block; a
        // block that has none is not read.
        if (!text || std::memchr(text.get(), 0, GlobalSize(applet->script)) == nullptr) {
            applet->errorcode = APPLET_NO_MEMORY;
            APPLETFreeApplet(applet);
            return 0;
        }
        // ReadScript has already recorded its own error, so only the freeing is left here.
        if (!ReadScript(applet, text.get())) {
            APPLETFreeApplet(applet);
            return 0;
        }
    }

    char owner[MACHINE_NAME_SIZE], organisation[MACHINE_NAME_SIZE];
    GetMachineName(owner, organisation);
    // An empty owner or organisation becomes "UNKNOWN USER", so both start-up strings always hold
    // text.
    if (owner[0] == '\0')
        std::strcpy(owner, "UNKNOWN USER");
    if (organisation[0] == '\0')
        std::strcpy(organisation, "UNKNOWN USER");
    // If the first string fails the second is not tried; freeing then releases whatever the first
    // one left held.
    if (!AddStartupString(applet, owner, "_OWN") || !AddStartupString(applet, organisation, "_ORG")) {
        APPLETFreeApplet(applet);
        return 0;
    }
    return 1;
}

// Copies one line of at most APPLET_LINE_BYTES bytes into out, which needs one more byte for the
// zero, and returns where the next line starts. A longer line is split: its remaining bytes come
// back as the following line.
const char* APPLETGetLine(char* out, const char* in)
{
    if (*in == '\0')
        return nullptr;
    int n = 0;
    while (in[n] && in[n] != '\n' && n < APPLET_LINE_BYTES) {
        out[n] = in[n];
        ++n;
    }
    out[n] = '\0';
    // The '\n' is skipped; a last line without one returns the terminator, and the next call
    // returns null.
    return in[n] == '\n' ? in + n + 1 : in + n;
}

int APPLETCleanLine(char* out, const char* raw)
{
    // Outside quotes every byte of 32 or below (space, tab, CR, control bytes) is dropped, and
    // bytes above 127 are kept because the test is unsigned. A ';' ends the line even inside
    // quotes.
    bool quoted = false;
    const char* at = raw;
    while (*at && *at != ';') {
        const char c = *at;
        // Escapes are read only inside quotes. Each one writes no more bytes than it consumes, so
        // out never needs more room than raw.
        if (quoted && c == '\\') {
            const char next = at[1];
            // \n or \N becomes CR LF.
            if (next == 'n' || next == 'N') {
                *out++ = '\r';
                *out++ = '\n';
                at += 2;
            } else if (next == '\\') {
                *out++ = '\\';
                at += 2;
            } else if (IsDigit(next)) {
                // Exactly three digits give one byte in decimal: \065 gives 'A'. The values 0, 1
                // and anything above 255, such as \300, are consumed and write nothing.
                if (IsDigit(at[2]) && IsDigit(at[3])) {
                    const int d = (next - '0') * 100 + (at[2] - '0') * 10 + (at[3] - '0');
                    if (d > 1 && d <= 255)
                        *out++ = static_cast<char>(d);
                    at += 4;
                } else {
                    // With fewer than three digits only the backslash and first digit go: "\4x"
                    // leaves 'x'.
                    at += 2;
                }
            } else {
                // The backslash goes; the byte after it is taken as any
                // other (the end of the line ends it).
                ++at;
            }
            continue;
        }
        if (c == '"') {
            *out++ = quoted ? TEXT_END_MARKER : '"';
            quoted = !quoted;
        } else if (quoted || static_cast<unsigned char>(c) > 32) {
            *out++ = c;
        }
        ++at;
    }
    *out = '\0';
    return 1;
}

int APPLETProcessLine(APPLET* applet, HWND window)
{
    // Past the last line, or with no table of line starts, the applet has finished.
    if (applet->nextline >= applet->linecount || applet->lineoffsets == nullptr)
        return APPLET_STOP;
    GlobalLockGuard<const char> text(applet->script);
    if (!text)
        return APPLET_NO_MEMORY;
    char raw[APPLET_LINE_BYTES + 1];
    if (APPLETGetLine(raw, text.get() + applet->lineoffsets[applet->nextline]) == nullptr)
        return APPLET_STOP;
    char cleaned[APPLET_LINE_BYTES + 1];
    APPLETCleanLine(cleaned, raw);
    return APPLETInterpretLine(applet, window, cleaned);
}

int APPLETInterpretLine(APPLET* applet, HWND window, const char* line)
{
    // nextline moves on before the line runs, so a value the line itself gives nextline is kept.
    applet->runningline = applet->nextline;
    ++applet->nextline;
    // Blank and label lines do nothing but return the error already recorded, if any.
    if (line[0] == '\0' || line[0] == ':')
        return applet->errorcode;
    // "@name=expression" assigns: in "@x=1+2" the name is the text between '@' and '=', and a line
    // without '=' is a syntax error.
    if (line[0] == '@') {
        const char* equals = std::strchr(line, '=');
        if (equals == nullptr)
            return APPLETRecord(applet, APPLET_SYNTAX);
        const uint32_t target = APPLETMakeVariableName(line + 1, static_cast<size_t>(equals - line - 1));
        // A null answer means the evaluation recorded an error.
        if (APPLETEvaluateExpression(applet, window, equals + 1) == nullptr)
            return applet->errorcode;
        VALUE result = returnvalue;
        // A result that names another variable takes that variable's value; if the lookup fails,
        // nothing is assigned.
        if (result.type == VALUE_INTREF && APPLETFindVariable(applet, &result, static_cast<uint32_t>(result.value)))
            return applet->errorcode;
        APPLETAssignVariable(applet, target, &result);
        return applet->errorcode;
    }
    // Any other line is an expression run for its effects, and its value is dropped.
    APPLETEvaluateExpression(applet, window, line);
    return applet->errorcode;
}

int APPLETExecuteFunctionNamed(APPLET* applet, HWND window, const char* name, size_t length)
{
    // Found by name and length, so the name need not end in a zero byte.
    if (const APPLETFUNCTION* row = FindAppletFunction(name, length))
        return APPLETRunBuiltin(applet, window, *row);
    return APPLETRecord(applet, APPLET_NO_FUNCTION);
}

int APPLETExecuteFunction(APPLET* applet, HWND window, const char* name)
{
    return APPLETExecuteFunctionNamed(applet, window, name, std::strlen(name));
}

int APPLETAddLabel(APPLET* applet, const VALUE* label)
{
    // A label whose name is 0 is refused.
    if (label->name == 0)
        return APPLETRecord(applet, APPLET_BAD_VALUE);
    // A linear search: a second label of the same name is an error and is not added.
    for (int i = 0; i < applet->labelcount; ++i)
        if (applet->labels[i].name == label->name)
            return APPLETRecord(applet, APPLET_LABEL_DECLARED);
    if (applet->labelcount >= applet->labelroom) {
        if (applet->labelcount >= APPLET_MAX_LABELS)
            return APPLETRecord(applet, APPLET_NO_MEMORY);
        // Room grows 8, 16, 32 and so on, but only while the count is below APPLET_MAX_LABELS; a
        // failed resize keeps the old table.
        const int32_t wanted = applet->labelroom ? applet->labelroom * 2 : 8;
        auto* grown = static_cast<VALUE*>(HeapReAlloc(applet->labels, static_cast<size_t>(wanted) * sizeof(VALUE)));
        if (grown == nullptr)
            return APPLETRecord(applet, APPLET_NO_MEMORY);
        applet->labels = grown;
        applet->labelroom = wanted;
    }
    applet->labels[applet->labelcount++] = *label;
    // Returns the recorded error code rather than APPLET_OK, so an earlier error still shows.
    return applet->errorcode;
}

int APPLETFindLabel(APPLET* applet, VALUE* out, uint32_t name)
{
    // The table is searched only while no error is recorded; otherwise, or when nothing matches,
    // APPLET_NO_LABEL is recorded.
    if (applet->errorcode == APPLET_OK)
        for (int i = 0; i < applet->labelcount; ++i)
            if (applet->labels[i].name == name) {
                *out = applet->labels[i];
                return APPLET_OK;
            }
    return APPLETRecord(applet, APPLET_NO_LABEL);
}

int APPLETGetLabel(APPLET* applet, VALUE* out, int index)
{
    if (index < 0 || index >= applet->labelcount)
        return APPLETRecord(applet, APPLET_BAD_VALUE);
    *out = applet->labels[index];
    return applet->errorcode;
}

int APPLETPutLabel(APPLET* applet, const VALUE* label, int index)
{
    if (index < 0 || index >= applet->labelcount)
        return APPLETRecord(applet, APPLET_BAD_VALUE);
    applet->labels[index] = *label;
    return applet->errorcode;
}

int APPLETFreeApplet(APPLET* applet)
{
    const APPLETHOST* host = appletHost;
    // Each of the four handles is deleted if set and then nulled, so a second call deletes nothing
    // twice.
    for (HGDIOBJ* object : {reinterpret_cast<HGDIOBJ*>(&applet->font), reinterpret_cast<HGDIOBJ*>(&applet->brush),
                            reinterpret_cast<HGDIOBJ*>(&applet->backbrush), reinterpret_cast<HGDIOBJ*>(&applet->pen)}) {
        if (*object)
            host->deleteObject(*object);
        *object = nullptr;
    }
    // What is left on the stack, without leaving an error of popping behind.
    if (applet->stack) {
        // Values are released from the top of the stack down, and depth reaches 0 without a pop
        // that could record an error.
        while (applet->stackdepth > 0)
            APPLETReleaseValue(applet, &applet->stack[--applet->stackdepth]);
        HeapRelease(applet->stack);
        applet->stack = nullptr;
    }
    applet->stackdepth = 0;
    if (applet->variables) {
        // An array's length shares the bits of VALUE_GDIOBJECT: variables
        // own heap blocks only.
        for (int i = 0; i < applet->variablecount; ++i)
            if (applet->variables[i].type & VALUE_OWNED)
                APPLETReleaseHeld(applet, reinterpret_cast<void*>(applet->variables[i].value));
        HeapRelease(applet->variables);
        applet->variables = nullptr;
    }
    applet->variablecount = applet->variableroom = 0;
    HeapRelease(applet->labels);
    applet->labels = nullptr;
    applet->labelcount = applet->labelroom = 0;
    HeapRelease(applet->lineoffsets);
    applet->lineoffsets = nullptr;
    applet->linecount = 0;
    // The script handle is forgotten, not released; the block it came from is not freed here.
    applet->script = nullptr;
    return 1;
}
