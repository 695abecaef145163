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
#include "platform/guards.h"
#include "show/blockstore.h"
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
        EXPECT_EQ(RecordingHost().liveObjects, 0) << "graphics objects left after the applet was freed";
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
