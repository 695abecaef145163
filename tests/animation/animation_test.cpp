// Animation windows under wine, driven message by message: the frame timers
// are stood in for, so each frame tick is sent by the test.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "animation/animation.h"
#include "animation/payload.h"
#include "imaging/display.h"
#include "imaging/palette.h"
#include "imaging/reduce.h"
#include "platform/guards.h"
#include "platform/memory.h"
#include "show/blockstore.h"
#include "show/writer.h"
#include "support/hostile_animation.h"

namespace {

// The parent's brush colour, which is what any undrawn or restored pixel reads back as.
constexpr COLORREF BACKGROUND = RGB(16, 32, 64);
constexpr COLORREF RED = RGB(255, 0, 0);
constexpr COLORREF GREEN = RGB(0, 255, 0);
constexpr COLORREF YELLOW = RGB(255, 255, 0);
constexpr COLORREF MAGENTA = RGB(255, 0, 255);
// The id FramePeriod looks up and TickFrame sends WM_TIMER with, standing for each animation
// window's frame timer.
constexpr UINT_PTR FRAME_TIMER = 1;

std::map<std::pair<HWND, UINT_PTR>, UINT> timers;  // every running frame timer and its period

// Stands in for SetTimer by only recording the period under the window and id, so no real timer
// fires. A repeated call for the same pair overwrites the period.
UINT_PTR FakeSetTimer(HWND window, UINT_PTR id, UINT milliseconds)
{
    timers[{window, id}] = milliseconds;
    return id;
}

// Erasing the record is how a test sees a timer stopped, and TearDown expects the map to end
// empty.
BOOL FakeKillTimer(HWND window, UINT_PTR id) { return timers.erase({window, id}) ? TRUE : FALSE; }

struct Forwarded {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
// Keyboard and mouse messages in the order the parent received them, compared by the input test.
std::vector<Forwarded> forwarded;

LRESULT CALLBACK ParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Messages outside these ranges are not recorded and go straight to the default procedure.
    if (message == WM_KEYDOWN || message == WM_KEYUP || (message >= WM_MOUSEFIRST && message <= 0x209))
        forwarded.push_back({message, wParam, lParam});
    return DefWindowProcA(window, message, wParam, lParam);
}

// A frame of one colour, or of a colour function.
template <typename Colour>
SHOWFRAME Frame(int width, int height, Colour colour, uint32_t flags = 0, uint32_t delay = 10, int x = 0, int y = 0,
                uint32_t transparent = 0, int bits = 24, const uint8_t* palette = nullptr)
{
    SHOWFRAME frame{};
    frame.record.frameFlags = flags;
    frame.record.delay = delay;
    frame.record.transparentColour = transparent;
    frame.record.frameX = x;
    frame.record.frameY = y;
    // Painted at 24 bits by default. With bits 8 and a palette, the colour function returns
    // palette indices instead.
    frame.dib = ShowPaintDib(width, height, palette, bits, colour);
    return frame;
}

SHOWFRAME Plain(int width, int height, COLORREF colour, uint32_t flags = 0, uint32_t delay = 10, int x = 0, int y = 0)
{
    // A one-colour frame, whose colour function ignores its coordinates.
    return Frame(width, height, [colour](int, int) { return colour; }, flags, delay, x, y);
}

class Animation : public testing::Test {
protected:
    void SetUp() override
    {
        // The real timer functions are kept and swapped back in TearDown, so the fakes apply only
        // inside this fixture.
        realTimers = animationTimers;
        animationTimers = {FakeSetTimer, FakeKillTimer};
        timers.clear();
        forwarded.clear();
        // Tests that set devicebits to 8 get the saved depth back in TearDown.
        savedBits = devicebits;
        ASSERT_TRUE(InitializeAnimation());
        WNDCLASSA wc{};
        wc.lpfnWndProc = ParentProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        background = CreateSolidBrush(BACKGROUND);
        wc.hbrBackground = background;
        wc.lpszClassName = "VistrelAnimationTestParent";
        RegisterClassA(&wc);
        // A topmost full-screen popup, so pixels read back at window coordinates are the parent's
        // own.
        parent = CreateWindowExA(WS_EX_TOPMOST, wc.lpszClassName, "animations", WS_POPUP | WS_VISIBLE, 0, 0,
                                 GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr,
                                 wc.hInstance, nullptr);
        UpdateWindow(parent);
        Pump();
        // Counted once setup is done, so the leak checks see only what the tests allocate.
        liveBefore = LiveMovableBlocks();
    }

    void TearDown() override
    {
        if (IsWindow(parent))
            DestroyWindow(parent);
        // Pumped before the checks, so destruction and any posted end requests are handled first.
        Pump();
        // The payload copies are the fixture's to free, once every window that used them is gone.
        for (BLOCK& block : blocks)
            MovableFree(block.payload);
        EXPECT_EQ(RunningAnimations(), 0);
        EXPECT_TRUE(timers.empty()) << "a frame timer outlived its window";
        UnregisterClassA("VistrelAnimationTestParent", GetModuleHandleA(nullptr));
        DeleteObject(background);
        DeinitializeAnimation();
        animationTimers = realTimers;
        devicebits = savedBits;
    }

    void Pump()
    {
        MSG msg;
        // Stops after 10000 messages, so a window that keeps posting cannot hang the test.
        for (int guard = 0; guard < 10000 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++guard)
            DispatchMessageA(&msg);
    }

    // An ANIM block of that number; the fixture frees its payload.
    BLOCK& Block(int16_t number, const ShowBytes& payload, uint32_t flags = 0, int32_t position = 1, int32_t x = 0,
                 int32_t y = 0)
    {
        BLOCK block;
        CreateBlock(nullptr, nullptr, &block, TAG_ANIM, nullptr, 0);
        block.number = number;
        block.anim.flags = BLOCK_VALID | flags;
        block.anim.position = position;
        block.anim.x = x;
        block.anim.y = y;
        // The payload is copied into a movable block of exactly its size.
        block.payload = MovableAlloc(GMEM_MOVEABLE, payload.size());
        std::memcpy(GlobalLockGuard<uint8_t>(block.payload).get(), payload.data(), payload.size());
        blocks.push_back(block);
        // The reference stays valid only until the next Block call, since push_back may move the
        // vector's elements.
        return blocks.back();
    }

    HWND Start(BLOCK& block)
    {
        if (!AddAnimBlock(parent, nullptr, &block))
            return nullptr;
        Pump();
        // The child is found by the dialog id AnimationChildId gives for the block number, and is
        // null when nothing started.
        return GetDlgItem(parent, AnimationChildId(block.number));
    }

    void TickFrame(HWND child)
    {
        // Sent directly because the fake timers never fire. Pump then handles whatever the tick
        // posted.
        SendMessageA(child, WM_TIMER, FRAME_TIMER, 0);
        Pump();
    }

    // The period of the window's frame timer, or 0 when none runs.
    UINT FramePeriod(HWND child)
    {
        auto it = timers.find({child, FRAME_TIMER});
        return it == timers.end() ? 0 : it->second;
    }

    COLORREF Pixel(int x, int y)
    {
        HDC dc = GetDC(parent);
        const COLORREF c = GetPixel(dc, x, y);
        ReleaseDC(parent, dc);
        return c;
    }

    // True when every pixel of the rectangle has the colour.
    bool AreaIs(RECT r, COLORREF colour)
    {
        HDC dc = GetDC(parent);
        bool same = true;
        // The loops stop at the first pixel that differs.
        for (int y = r.top; y < r.bottom && same; ++y)
            for (int x = r.left; x < r.right && same; ++x)
                same = GetPixel(dc, x, y) == colour;
        ReleaseDC(parent, dc);
        return same;
    }

    ANIMATIONTIMERS realTimers{};
    HBRUSH background = nullptr;
    HWND parent = nullptr;
    std::vector<BLOCK> blocks;
    long liveBefore = 0;
    int savedBits = 24;
};

TEST_F(Animation, WindowPlacement)
{
    const int W = GetSystemMetrics(SM_CXSCREEN), H = GetSystemMetrics(SM_CYSCREEN);
    struct Case {
        int32_t position, x, y;
        int left, top;
    };
    // The window is 41 x 31. Position 1 puts it at (x, y); 2 and 4 measure from the right edge, 3
    // and 4 from the bottom, less the size and 2 more; 0 centres it, offset by (x, y). On a 1024 x
    // 768 screen, position 2 with x 5 gives left 1024 + 5 - 41 - 2 = 986, and position 0 gives top
    // 384 + 3 - 15 = 372.
    const Case cases[] = {
        {1, 5, 7, 5, 7},
        {2, 5, 7, W + 5 - 41 - 2, 7},
        {3, 5, 7, 5, H + 7 - 31 - 2},
        {4, -5, -7, W - 5 - 41 - 2, H - 7 - 31 - 2},
        {0, -3, 3, W / 2 - 3 - 20, H / 2 + 3 - 15},
    };
    // Each case gets its own block number, so its child id does not clash with windows left from
    // earlier cases.
    int16_t number = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "position " << c.position);
        HWND child = Start(Block(number, ShowAnimationPayload(41, 31, 0, {Plain(4, 4, RED)}), 0, c.position, c.x, c.y));
        ASSERT_NE(child, nullptr);
        RECT r;
        GetWindowRect(child, &r);
        MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
        EXPECT_EQ(r.left, c.left);
        EXPECT_EQ(r.top, c.top);
        EXPECT_EQ(r.right - r.left, 41);
        EXPECT_EQ(r.bottom - r.top, 31);
        EXPECT_EQ(GetWindowLongA(child, GWL_STYLE) & (WS_CHILD | WS_VISIBLE), WS_CHILD | WS_VISIBLE);
        EXPECT_TRUE(GetWindowLongA(child, GWL_EXSTYLE) & WS_EX_TRANSPARENT);
        EXPECT_EQ(GetFocus(), parent) << "the keyboard stays with the saver window";
        ++number;
    }
}

// The first frame comes one frame-0 delay after the start, each later one
// the delay of the frame before it after that; a delay of 0 counts as 1.
TEST_F(Animation, FrameTiming)
{
    HWND child = Start(Block(1, ShowAnimationPayload(20, 10, 0, {Plain(4, 4, RED, 0, 30), Plain(4, 4, GREEN, 0, 0),
                                                                    Plain(4, 4, YELLOW, 0, 50)})));
    ASSERT_NE(child, nullptr);
    // Before any tick, the timer already runs at frame 0's delay of 30.
    EXPECT_EQ(FramePeriod(child), 30u);
    // After each tick the period is the delay of the frame just drawn: 30, then 0 counted as 1,
    // then 50, then back round to 30 and 1.
    const UINT expected[] = {30, 1, 50, 30, 1};
    for (UINT period : expected) {
        TickFrame(child);
        EXPECT_EQ(FramePeriod(child), period);
    }
    // Another timer's ticks are not frames.
    SendMessageA(child, WM_TIMER, FRAME_TIMER + 1, 0);
    EXPECT_EQ(FramePeriod(child), 1u);
}

// Without the restore flag the frames pile up; with it the rectangle of the
// previous frame gets back what lay there at the first frame.
TEST_F(Animation, FramesAccumulateOrRestore)
{
    // The same two frames are played once without and once with ANIMFRAME_RESTORE.
    for (const uint32_t flags : {0u, ANIMFRAME_RESTORE}) {
        SCOPED_TRACE(flags);
        // Block number 1 + flags keeps the two passes' windows apart. With the window at (10, 10),
        // the green frame at (20, 5) covers screen pixels 30 to 40 across and 15 to 25 down.
        HWND child = Start(Block(static_cast<int16_t>(1 + flags), ShowAnimationPayload(40, 20, 0, {
                                     Plain(10, 10, RED, flags, 10, 0, 0), Plain(10, 10, GREEN, flags, 10, 20, 5)}),
                                 0, 1, 10, 10));
        ASSERT_NE(child, nullptr);
        EXPECT_TRUE(AreaIs({10, 10, 50, 30}, BACKGROUND)) << "nothing is drawn before the first tick";
        TickFrame(child);
        EXPECT_TRUE(AreaIs({10, 10, 20, 20}, RED));
        EXPECT_TRUE(AreaIs({20, 10, 50, 30}, BACKGROUND));
        TickFrame(child);
        EXPECT_TRUE(AreaIs({30, 15, 40, 25}, GREEN));
        EXPECT_TRUE(AreaIs({10, 10, 20, 20}, flags ? BACKGROUND : RED));
        // Sent rather than posted, so the ending is handled before the checks.
        SendMessageA(child, ANIM_END, 0, 0);
        EXPECT_FALSE(IsWindow(child));
        EXPECT_TRUE(AreaIs({10, 10, 50, 30}, BACKGROUND)) << "the ending restores what lay under the window";
    }
}

TEST_F(Animation, TransparentColourLeavesThosePixelsUndrawn)
{
    uint8_t standard[PALETTE_BYTES];
    GetDefaultPalette(standard, nullptr, PALETTE_STANDARD);
    // The palette index that shows as white, used for the indexed frame's opaque half.
    const int white = StandardIndex(255, 255, 255);
    const SHOWFRAME truecolour = Frame(
        10, 10, [](int x, int) { return x < 5 ? MAGENTA : YELLOW; }, ANIMFRAME_TRANSPARENT, 10, 0, 0, MAGENTA);
    const SHOWFRAME indexed = Frame(
        10, 10, [white](int x, int) { return x < 5 ? 3 : white; }, ANIMFRAME_TRANSPARENT, 10, 0, 0, 3, 8, standard);
    // The same frames drawn whole without the flag.
    SHOWFRAME opaque = truecolour;
    opaque.record.frameFlags = 0;
    // The three windows sit 20 pixels apart, so each result is read from its own rectangle.
    HWND a = Start(Block(1, ShowAnimationPayload(10, 10, 0, {truecolour}), 0, 1, 0, 0));
    HWND b = Start(Block(2, ShowAnimationPayload(10, 10, 0, {indexed}), 0, 1, 20, 0));
    HWND c = Start(Block(3, ShowAnimationPayload(10, 10, 0, {opaque}), 0, 1, 40, 0));
    ASSERT_TRUE(a && b && c);
    TickFrame(a);
    TickFrame(b);
    TickFrame(c);
    EXPECT_TRUE(AreaIs({0, 0, 5, 10}, BACKGROUND));
    EXPECT_TRUE(AreaIs({5, 0, 10, 10}, YELLOW));
    EXPECT_TRUE(AreaIs({20, 0, 25, 10}, BACKGROUND));
    EXPECT_TRUE(AreaIs({25, 0, 30, 10}, RGB(255, 255, 255)));
    // Without the flag, the magenta half is drawn as it is.
    EXPECT_TRUE(AreaIs({40, 0, 45, 10}, MAGENTA));
}

// Later passes draw a frame from the device bitmaps its first tick made:
// the pixels are those of the first pass, which are the frame's where it is
// not transparent and what lay beneath where it is.
TEST_F(Animation, LaterPassesDrawTheSamePixels)
{
    uint8_t standard[PALETTE_BYTES];
    GetDefaultPalette(standard, nullptr, PALETTE_STANDARD);
    // Magenta, the transparent colour, appears wherever x + y is a multiple of 5, with varied
    // colours elsewhere.
    auto colour = [](int x, int y) -> COLORREF { return (x + y) % 5 == 0 ? MAGENTA : RGB(x * 8, y * 8, 255 - x * 4); };
    // Index 9, the transparent index, appears wherever 3x + y is a multiple of 7.
    auto index = [](int x, int y) { return (x * 3 + y) % 7 == 0 ? 9 : (x * 16 + y) & 255; };
    const uint32_t flags = ANIMFRAME_TRANSPARENT | ANIMFRAME_RESTORE;
    HWND a = Start(Block(1, ShowAnimationPayload(32, 32, 0, {Frame(32, 32, colour, flags, 10, 0, 0, MAGENTA)}), 0, 1,
                         0, 0));
    HWND b = Start(Block(2, ShowAnimationPayload(32, 32, 0, {Frame(32, 32, index, flags, 10, 0, 0, 9, 8, standard)}),
                         0, 1, 40, 0));
    ASSERT_TRUE(a && b);
    // Reads a 72 x 32 strip, in which window a covers columns 0 to 31 and window b columns 40 to
    // 71.
    auto pixels = [this] {
        std::vector<COLORREF> all;
        HDC dc = GetDC(parent);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 72; ++x)
                all.push_back(GetPixel(dc, x, y));
        ReleaseDC(parent, dc);
        return all;
    };
    TickFrame(a);
    TickFrame(b);
    const std::vector<COLORREF> first = pixels();
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // A transparent pixel shows the background beneath, and any other shows the frame's
            // own colour.
            ASSERT_EQ(first[y * 72 + x], colour(x, y) == MAGENTA ? BACKGROUND : colour(x, y)) << x << ", " << y;
            const int i = index(x, y);
            // An indexed pixel's expected colour is its palette entry, three bytes per entry.
            const COLORREF table = RGB(standard[3 * i], standard[3 * i + 1], standard[3 * i + 2]);
            ASSERT_EQ(first[y * 72 + 40 + x], i == 9 ? BACKGROUND : table) << x << ", " << y;
        }
    // Two more passes must read back exactly the first pass's pixels.
    for (int pass = 0; pass < 2; ++pass) {
        TickFrame(a);
        TickFrame(b);
        EXPECT_EQ(pixels(), first) << "pass " << pass + 2;
    }
    ANIMRECORD* record = LockAnimObject(a);
    ASSERT_NE(record, nullptr);
    EXPECT_NE(record->prepared, nullptr) << "a full-colour display keeps the frame's bitmaps";
    EXPECT_GT(record->preparedBytes, 0u);
    UnlockAnimObject(a);
}

// A loop count of 1 plays each frame once, then the window restores what
// lay under it and goes with everything it held.
TEST_F(Animation, LoopsEndTheAnimation)
{
    HWND child = Start(Block(1, ShowAnimationPayload(30, 10, 1, {Plain(10, 10, RED), Plain(10, 10, GREEN, 0, 10, 20)}),
                             0, 1, 100, 100));
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(RunningAnimations(), 1);
    TickFrame(child);
    HBITMAP bitmaps[2] = {};
    {
        // Handles are taken while the window lives, so the test can check after it ends that they
        // were deleted.
        ANIMRECORD* record = LockAnimObject(child);
        ASSERT_NE(record, nullptr);
        bitmaps[0] = record->background;
        bitmaps[1] = record->underneath;
        UnlockAnimObject(child);
    }
    EXPECT_EQ(GetObjectType(bitmaps[0]), static_cast<DWORD>(OBJ_BITMAP));
    // With loop count 1, this second tick finishes the only pass.
    TickFrame(child);
    EXPECT_FALSE(IsWindow(child));
    EXPECT_TRUE(AreaIs({100, 100, 130, 110}, BACKGROUND));
    EXPECT_EQ(RunningAnimations(), 0);
    EXPECT_EQ(FramePeriod(child), 0u);
    // An object type of 0 means the handle no longer names a GDI object.
    EXPECT_EQ(GetObjectType(bitmaps[0]), 0u);
    EXPECT_EQ(GetObjectType(bitmaps[1]), 0u);
    // Only the fixture's own payload copies are still allocated.
    EXPECT_EQ(LiveMovableBlocks(), liveBefore + static_cast<long>(blocks.size()));
}

TEST_F(Animation, LoopCountZeroPlaysOn)
{
    HWND child = Start(Block(1, ShowAnimationPayload(10, 10, 0, {Plain(10, 10, RED), Plain(10, 10, GREEN)})));
    ASSERT_NE(child, nullptr);
    // Nine ticks over two frames end on frame 0, so red must show and the window must still exist.
    for (int i = 0; i < 9; ++i)
        TickFrame(child);
    EXPECT_TRUE(IsWindow(child));
    EXPECT_TRUE(AreaIs({0, 0, 10, 10}, RED));
}

// A stop mask ends exactly the animations whose flags share a bit with it.
TEST_F(Animation, StopMasks)
{
    const ShowBytes payload = ShowAnimationPayload(10, 10, 0, {Plain(10, 10, RED)});
    // Three windows 20 pixels apart: one with each stop flag and one with neither.
    HWND slide = Start(Block(1, payload, ANIM_ENDS_WITH_SLIDE));
    HWND show = Start(Block(2, payload, ANIM_ENDS_WITH_SHOW, 1, 20));
    HWND free = Start(Block(3, payload, 0, 1, 40));
    ASSERT_TRUE(slide && show && free);
    for (HWND child : {slide, show, free})
        TickFrame(child);
    DestroyAllAnimations(parent, ANIM_ENDS_WITH_SLIDE);
    EXPECT_TRUE(IsWindow(slide)) << "the request is posted, not handled during the enumeration";
    Pump();
    EXPECT_FALSE(IsWindow(slide));
    EXPECT_TRUE(IsWindow(show));
    // The ended slide animation's area is back to the background.
    EXPECT_TRUE(AreaIs({0, 0, 10, 10}, BACKGROUND));
    DestroyAllAnimations(parent, ANIM_ENDS_WITH_SHOW);
    Pump();
    EXPECT_FALSE(IsWindow(show));
    EXPECT_TRUE(IsWindow(free));
    // Only the animation with neither flag remains.
    EXPECT_EQ(RunningAnimations(), 1);
}

TEST_F(Animation, ABlockMetAgainWhileItRunsStartsNothing)
{
    BLOCK& block = Block(7, ShowAnimationPayload(10, 10, 0, {Plain(10, 10, RED)}));
    EXPECT_EQ(IsAnimationRunning(parent, &block), 0);
    ASSERT_TRUE(AddAnimBlock(parent, nullptr, &block));
    EXPECT_NE(IsAnimationRunning(parent, &block), 0);
    EXPECT_NE(block.running, 0);
    // A second start of the same running block returns 0 and leaves one animation.
    EXPECT_EQ(AddAnimBlock(parent, nullptr, &block), 0);
    EXPECT_EQ(RunningAnimations(), 1);
    // A copy under another number is reported not running, and the running field it copied is
    // cleared by the check.
    BLOCK other = block;
    other.number = 8;
    EXPECT_EQ(IsAnimationRunning(parent, &other), 0);
    EXPECT_EQ(other.running, 0);
}

// A damaged payload starts nothing.
TEST_F(Animation, RefusedPayloadStartsNothing)
{
    ShowBytes payload = ShowAnimationPayload(10, 10, 0, {Plain(10, 10, RED)});
    // Dropping the last byte leaves the final frame's DIB one byte short.
    payload.resize(payload.size() - 1);
    EXPECT_EQ(AddAnimBlock(parent, nullptr, &Block(1, payload)), 0);
    EXPECT_EQ(RunningAnimations(), 0);
    EXPECT_EQ(GetDlgItem(parent, AnimationChildId(1)), nullptr);
}

TEST_F(Animation, InputGoesOnToTheSaverWindowUnchanged)
{
    HWND child = Start(Block(1, ShowAnimationPayload(10, 10, 0, {Plain(10, 10, RED)})));
    ASSERT_NE(child, nullptr);
    // What the system itself sent (a move as the window appeared) is not
    // part of this.
    forwarded.clear();
    const Forwarded sent[] = {
        {WM_KEYDOWN, 'A', 0x1E0001},     {WM_KEYUP, 'A', static_cast<LPARAM>(0xC01E0001)},
        {WM_MOUSEMOVE, 0, MAKELPARAM(3, 4)}, {WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 6)},
        {WM_RBUTTONUP, 0, MAKELPARAM(7, 8)}, {WM_MBUTTONDBLCLK, MK_MBUTTON, MAKELPARAM(1, 2)},
    };
    for (const Forwarded& f : sent)
        EXPECT_EQ(SendMessageA(child, f.message, f.wParam, f.lParam), 0);
    Pump();
    // The parent got each message once, in order, with unchanged parameters.
    ASSERT_EQ(forwarded.size(), std::size(sent));
    for (size_t i = 0; i < forwarded.size(); ++i) {
        EXPECT_EQ(forwarded[i].message, sent[i].message);
        EXPECT_EQ(forwarded[i].wParam, sent[i].wParam);
        EXPECT_EQ(forwarded[i].lParam, sent[i].lParam);
    }
}

// On a palette display the first frame is reduced to the standard palette
// and stored back with its transparent colour translated; the mark keeps
// every later frame as it is.
TEST_F(Animation, PaletteDisplayStoresTheReducedFrameOnce)
{
    // Simulates an 8-bit palette display for this test, restored in TearDown.
    devicebits = 8;
    auto half = [](int x, int) { return x < 20 ? MAGENTA : YELLOW; };
    HWND child = Start(Block(1, ShowAnimationPayload(40, 40, 0, {
                                    Frame(40, 40, half, ANIMFRAME_TRANSPARENT, 10, 0, 0, MAGENTA),
                                    Frame(40, 40, half, ANIMFRAME_TRANSPARENT, 10, 0, 0, MAGENTA)})));
    ASSERT_NE(child, nullptr);
    // Reads a frame's bit depth and the animation flags from the payload held after the locked
    // record.
    auto frameBits = [&](uint32_t index, ANIMFRAME* info) {
        ANIMRECORD* record = LockAnimObject(child);
        const uint8_t* payload = reinterpret_cast<const uint8_t*>(record) + ANIMRECORD_PAYLOAD_AT;
        BITMAPINFOHEADER header;
        std::memcpy(&header, FindAnimationImage(payload, index, info), sizeof header);
        const uint32_t flags = record->animFlags;
        UnlockAnimObject(child);
        return std::make_pair(header.biBitCount, flags);
    };
    ANIMFRAME info;
    TickFrame(child);
    auto [bits, flags] = frameBits(0, &info);
    EXPECT_EQ(bits, 8);
    EXPECT_TRUE(flags & ANIM_REDUCED_MARK);
    uint8_t standard[PALETTE_BYTES];
    GetDefaultPalette(standard, nullptr, PALETTE_STANDARD);
    // The stored frame's transparent colour is now the index FindPaletteColour gives for magenta.
    EXPECT_EQ(info.transparentColour, static_cast<uint32_t>(FindPaletteColour(255, 0, 255, standard, 256)));
    EXPECT_TRUE(AreaIs({0, 0, 20, 40}, BACKGROUND));
    EXPECT_TRUE(AreaIs({20, 0, 40, 40}, YELLOW));

    TickFrame(child);
    std::tie(bits, flags) = frameBits(1, &info);
    EXPECT_EQ(bits, 24) << "one frame per animation is stored back";
    EXPECT_EQ(info.transparentColour, static_cast<uint32_t>(MAGENTA));
    // The stored frame is drawn as stored on the next pass.
    TickFrame(child);
    std::tie(bits, flags) = frameBits(0, &info);
    EXPECT_EQ(bits, 8);
    EXPECT_TRUE(AreaIs({0, 0, 20, 40}, BACKGROUND));
    EXPECT_TRUE(AreaIs({20, 0, 40, 40}, YELLOW));
}

// On a palette display the first frame would be stored back reduced over
// its own bytes: payloads whose frames share bytes with the records or with
// each other start nothing.
TEST_F(Animation, PaletteDisplayRefusesFramesThatShareBytes)
{
    devicebits = 8;
    // Payloads whose frame bytes overlap the records, or another frame.
    const ShowBytes hostile[] = {hostile_animation::FrameOverTheRecords(),
                                 hostile_animation::FrameInsideAnotherFrame()};
    int16_t number = 1;
    for (const ShowBytes& payload : hostile) {
        EXPECT_EQ(AddAnimBlock(parent, nullptr, &Block(number, payload)), 0);
        EXPECT_EQ(GetDlgItem(parent, AnimationChildId(number)), nullptr);
        ++number;
    }
    EXPECT_EQ(RunningAnimations(), 0);
    // The same frames, each in bytes of its own, play and are stored back.
    HWND child = Start(Block(3, ShowAnimationPayload(40, 40, 0, {Plain(40, 40, RED), Plain(40, 40, YELLOW)})));
    ASSERT_NE(child, nullptr);
    TickFrame(child);
    TickFrame(child);
    // After two ticks the second frame, yellow, covers the window.
    EXPECT_TRUE(AreaIs({0, 0, 40, 40}, YELLOW));
}

// The saver window's end ends its animations the same way.
TEST_F(Animation, TheSaverWindowTakesItsAnimationsAlong)
{
    const ShowBytes payload = ShowAnimationPayload(10, 10, 0, {Plain(10, 10, RED)});
    HWND a = Start(Block(1, payload));
    HWND b = Start(Block(2, payload, 0, 1, 20));
    ASSERT_TRUE(a && b);
    TickFrame(a);
    EXPECT_EQ(RunningAnimations(), 2);
    // Destroying the parent alone must end both windows, stop their timers and free what they
    // held.
    DestroyWindow(parent);
    Pump();
    EXPECT_EQ(RunningAnimations(), 0);
    EXPECT_TRUE(timers.empty());
    EXPECT_EQ(LiveMovableBlocks(), liveBefore + static_cast<long>(blocks.size()));
}

}  // namespace
