// Arbitrary bytes as an applet script, run through the real start, line and
// free routines on the recording host, and through the linter: no script
// may crash, read or write outside its buffers, leak, or run away. The line budget belongs to this
// harness; the saver has none (it checks for input between lines).
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "applet/applet.h"
#include "applet/host.h"
#include "applet/host_record.h"
#include "imaging/dib.h"
#include "lint/lint.h"
#include "platform/kernel_native.h"
#include "platform/memory.h"
#include "show/blockstore.h"
#include "show/objects.h"

namespace {

constexpr int LINE_BUDGET = 4000;

HGLOBAL Movable(const void* data, size_t size)
{
    HGLOBAL mem = MovableAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    if (mem && size)
        std::memcpy(GlobalLock(mem), data, size), GlobalUnlock(mem);
    return mem;
}

// Pictures 1 (8 bits) and 2 (24 bits), sounds 1 (wave) and 2 (midi), as an
// applet block's lists hold them.
void AddObjects(BLOCK* block)
{
    APPLETOBJECT object{};
    object.tag = TAG_PICT;
    object.number = 1;
    object.data = PaintDib(4, 3, nullptr, 8, [](int x, int y) { return x + 4 * y; });
    AddAppletObject(&block->pictures, &block->pictureCount, &object);
    object.number = 2;
    object.data = PaintDib(3, 3, nullptr, 24, [](int x, int y) { return x * 0x10203 + y; });
    AddAppletObject(&block->pictures, &block->pictureCount, &object);
    const uint8_t wave[20] = {1, 0, 1, 0, 0x11, 0x2B, 0, 0, 0x11, 0x2B, 0, 0, 1, 0, 8, 0, 0x80, 0x90, 0x70, 0x80};
    object.tag = TAG_WAVE;
    object.number = 1;
    object.data = Movable(wave, sizeof wave);
    AddAppletObject(&block->sounds, &block->soundCount, &object);
    const char midi[] = "MThd\0\0\0\6\0\0\0\1\0\x60MTrk\0\0\0\4\0\xFF\x2F\0";
    object.tag = TAG_MIDI;
    object.number = 2;
    object.data = Movable(midi, sizeof midi - 1);
    AddAppletObject(&block->sounds, &block->soundCount, &object);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static HWND window = [] {
        NativeSetScreenSize(800, 600);
        return NativeCreateWindow(nullptr, 0);
    }();
    appletHost = &recordingAppletHost;
    ResetRecordingHost();
    RECORDINGHOST& host = RecordingHost();
    host.keepCalls = false;
    // Input comes after a few checks, so sleeps end.
    host.abortAfter = 20;

    BLOCK block;
    CreateBlock(nullptr, nullptr, &block, TAG_APPL, nullptr, 0);
    // The loader ends a script with a zero byte inside its block.
    block.payload = MovableAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size + 1);
    if (block.payload && size)
        std::memcpy(GlobalLock(block.payload), data, size), GlobalUnlock(block.payload);
    AddObjects(&block);

    APPLET applet;
    if (APPLETInitApplet(&applet, window, &block, nullptr, 0, 0x204060, 0, block.pictures, block.pictureCount,
                         block.sounds, block.soundCount))
        for (int i = 0; i < LINE_BUDGET && APPLETProcessLine(&applet, window) == 0; ++i) {
        }
    APPLETFreeApplet(&applet);
    // Every graphics object deleted exactly once and never used after.
    const std::string problems = RecordingHostProblems();
    if (applet.heldbytes != 0 || !problems.empty()) {
        std::fprintf(stderr, "held bytes %llu; %s\n", static_cast<unsigned long long>(applet.heldbytes),
                     problems.c_str());
        __builtin_trap();
    }
    DestroyBlock(&block);
    LintScript(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
