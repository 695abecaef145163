// Runs applet scripts natively on the recording host: a window of the
// native stand-in, an applet block holding the script, and helpers that run
// lines and read variables back.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "applet/applet.h"
#include "applet/host.h"
#include "applet/host_record.h"
#include "applet/sound.h"
#include "imaging/dib.h"
#include "platform/guards.h"
#include "show/blockstore.h"
#include "show/objects.h"
#include "support/test_window.h"

namespace applet_fixture {

class Applet : public testing::Test {
protected:
    void SetUp() override
    {
        owner = std::make_unique<TestWindow>();
        window = owner->window;
        ResetRecordingHost();
        appletHost = &recordingAppletHost;
        std::memset(&applet, 0, sizeof applet);
        CreateBlock(nullptr, nullptr, &block, TAG_APPL, nullptr, 0);
    }

    void TearDown() override
    {
        APPLETFreeApplet(&applet);
        EXPECT_EQ(applet.heldbytes, 0u) << "held bytes left after the applet was freed";
        EXPECT_EQ(RecordingHostProblems(), "") << "graphics objects after the applet was freed";
        DestroyBlock(&block);
        owner.reset();
        appletHost = &nullAppletHost;
        FailAllocation(-1);
    }

    // Gives the block the script, with the zero byte the loader adds.
    void Script(const std::string& text)
    {
        if (block.payload)
            MovableFree(block.payload);
        block.payload = MovableAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, text.size() + 1);
        GlobalLockGuard<char> p(block.payload);
        std::memcpy(p.get(), text.data(), text.size());
    }

    int Start(const std::string& text, long stackSize = 0)
    {
        Script(text);
        return APPLETInitApplet(&applet, window, &block, nullptr, 0, 0x123456, stackSize, nullptr, 0, nullptr, 0);
    }

    // Picture 1 (a 24-bit 6 x 4) and picture 2 (an 8-bit 3 x 2) for the
    // applet, owned by the fixture's block.
    void Pictures()
    {
        APPLETOBJECT object{};
        object.tag = TAG_PICT;
        object.number = 1;
        object.data = PaintDib(6, 4, nullptr, 24, [](int x, int y) { return RGB(x * 40, y * 60, 200); });
        AddAppletObject(&block.pictures, &block.pictureCount, &object);
        object.number = 2;
        object.data = PaintDib(3, 2, nullptr, 8, [](int x, int y) { return x + 3 * y; });
        AddAppletObject(&block.pictures, &block.pictureCount, &object);
    }

    // Starts the script with the block's pictures and sounds.
    int StartWithObjects(const std::string& text)
    {
        Script(text);
        return APPLETInitApplet(&applet, window, &block, nullptr, 0, 0x123456, 0, block.pictures, block.pictureCount,
                                block.sounds, block.soundCount);
    }

    // Starts and runs the block's script with its objects, the allocation
    // `fail` allocations from now failing (-1: none); the final result, or
    // -1000 less the code when the applet could not start. `failed` tells
    // whether the failure came. Sounds that were started are ended and the
    // applet is freed.
    int RunFailing(long fail, bool* failed = nullptr)
    {
        FailAllocation(fail);
        const int result = APPLETInitApplet(&applet, window, &block, nullptr, 0, 0x123456, 0, block.pictures,
                                            block.pictureCount, block.sounds, block.soundCount)
                               ? Run()
                               : -1000 - applet.errorcode;
        if (failed)
            *failed = fail >= 0 && !AllocationFailurePending();
        FailAllocation(-1);
        APPLETEndSounds(window);
        APPLETFreeApplet(&applet);
        return result;
    }

    // The script runs with each of its allocations failing in turn, from the
    // first (the applet's start) to the last: every run ends with the
    // script's own result or "Error allocating memory" (code 2), and leaves
    // no held byte, graphics object or movable block behind.
    void EveryAllocationFails(const std::string& text)
    {
        Script(text);
        const long blocks = LiveMovableBlocks();
        const int clean = RunFailing(-1);
        ASSERT_EQ(RecordingHostProblems(), "") << "without a failure";
        long n = 0;
        for (bool failed = true; failed; ++n) {
            SCOPED_TRACE("allocation " + std::to_string(n) + " fails");
            const int result = RunFailing(n, &failed);
            EXPECT_EQ(applet.heldbytes, 0u);
            EXPECT_EQ(RecordingHostProblems(), "");
            EXPECT_EQ(LiveMovableBlocks(), blocks);
            ResetRecordingHost();
            EXPECT_TRUE(result == clean || result == APPLET_NO_MEMORY || result == -1000 - APPLET_NO_MEMORY)
                << "result " << result << ", " << clean << " without a failure";
            if (::testing::Test::HasFailure())
                return;
        }
        EXPECT_GT(n, 5) << "the start alone allocates the stack, the lines, the labels and the start-up strings";
    }

    // Runs lines until one returns non-zero (or `limit` lines ran); that
    // result, or 0 when the limit stopped it.
    int Run(int limit = 100000)
    {
        for (int i = 0; i < limit; ++i)
            if (const int result = APPLETProcessLine(&applet, window))
                return result;
        return 0;
    }

    // Starts and runs the script; the final result.
    int StartAndRun(const std::string& text)
    {
        if (!Start(text))
            return -1000 - applet.errorcode;
        return Run();
    }

    const VALUE* Variable(const char* name)
    {
        const uint32_t packed = APPLETMakeVariableName(name);
        for (int i = 0; i < applet.variablecount; ++i)
            if (applet.variables[i].name == packed)
                return &applet.variables[i];
        return nullptr;
    }

    int32_t Int(const char* name)
    {
        const VALUE* v = Variable(name);
        return v ? APPLETGetIntFromValue(v) : -999999;
    }

    // The text of a string variable, up to its end marker or zero byte.
    std::string Text(const char* name)
    {
        const VALUE* v = Variable(name);
        if (v == nullptr || v->value == 0)
            return "<none>";
        const char* text = reinterpret_cast<const char*>(v->value);
        return std::string(text, APPLETGetStringLength(text));
    }

    // The raw bytes of a string variable, up to its zero byte.
    std::string Raw(const char* name)
    {
        const VALUE* v = Variable(name);
        return v && v->value ? std::string(reinterpret_cast<const char*>(v->value)) : "<none>";
    }

    std::unique_ptr<TestWindow> owner;
    HWND window = nullptr;
    BLOCK block{};
    APPLET applet{};
};

}  // namespace applet_fixture
