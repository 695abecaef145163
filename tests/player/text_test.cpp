// Text slides, driven tick by tick.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/gdi_guards.h"
#include "platform/limits.h"
#include "player/saver_fixture.h"
#include "player/letters.h"
#include "player/text.h"

namespace {

using namespace saver_fixture;

constexpr COLORREF INK = RGB(255, 255, 255);
constexpr COLORREF PAPER = RGB(90, 0, 0);

SCRTEXT Header(int mode, int displayTime = 5)
{
    SCRTEXT h{};
    h.mode = mode;
    h.displayTime = displayTime;
    h.fontHeight = -20;
    h.textColour = INK;
    h.backColour = PAPER;
    h.speed = 40;
    h.boxWidth = 200;
    h.boxHeight = 60;
    std::strcpy(h.faceName, "Arial");
    return h;
}

class Text : public Sequencer {
protected:
    std::string Prepared()
    {
        STATUS status = Status();
        GlobalLockGuard<const char> text(status.text);
        return text ? std::string(text.get()) : std::string();
    }
};

TEST_F(Text, CarriageReturnsBecomeSpacesOutsideWrappedModes)
{
    const struct {
        int mode;
        const char* expected;
    } cases[] = {{0, "A B"}, {1, "A B"}, {2, "A B  "}, {3, "A B  "}, {4, "A\r\nB"}, {5, "A\r\nB"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        TearDown();
        SetUp();
        AddText(Header(c.mode), "A\r\nB");
        Start();
        EXPECT_EQ(Prepared(), c.expected);
    }
}

TEST_F(Text, ScrollingStartsAtItsOffsetAndMovesFourPixels)
{
    for (int mode : {2, 3}) {
        SCOPED_TRACE(mode);
        TearDown();
        SetUp();
        AddText(Header(mode, 0), "Scroll");
        Start();
        STATUS status = Status();
        const int textHeight = status.textRect.bottom;
        const int textWidth = status.textRect.right;
        EXPECT_EQ(status.scrollPos, mode == 2 ? textHeight : width) << "first pass";
        Tick(TIMER_CELL);
        EXPECT_EQ(Status().scrollPos, (mode == 2 ? textHeight : width) - 4);
        // Run the pass out: 4 pixels a tick from the start to past the
        // text's own width, then the slide-done step, once; with a display
        // time of 0 that moves the show on.
        const int start = mode == 2 ? textHeight : width;
        int ticks = 1;
        while (Posted(STEP_SLIDEDONE) == 0 && ticks < 5000) {
            Tick(TIMER_CELL);
            ++ticks;
        }
        EXPECT_EQ(ticks, (start + textWidth) / 4 + 1);
        EXPECT_EQ(Posted(STEP_SLIDEDONE), 1);
        EXPECT_GE(Posted(STEP_NEXTBLOCK), 1);
    }
}

// A timed pass takes its time whatever the screen's width: ticks of the
// cell period, as many steps each as the clock calls for, the pass ending
// within its duration and a tick, on the same place as an untimed pass,
// with nothing left behind by the steps it skipped.
TEST_F(Text, TimedPassTakesItsTime)
{
    for (int mode : {2, 3}) {
        SCOPED_TRACE(mode);
        TearDown();
        SetUp();
        clockStep = 41;   // the clock moves a cell period a tick
        SCRTEXT header = Header(mode, 9);
        header.flags |= TEXT_TIMED;
        header.transitionMs = 400;
        AddText(header, "Scroll");
        Start();
        steps.clear();
        const int textWidth = Status().textRect.right;
        int ticks = 0;
        while (Posted(STEP_SLIDEDONE) == 0 && ticks < 5000) {
            Tick(TIMER_CELL);
            ++ticks;
        }
        EXPECT_LE(ticks, 400 / 41 + 2);
        EXPECT_GE(ticks, 400 / 41 - 1) << "the pass is spread over its time";
        const int expected = mode == 2 ? textWidth : std::max(textWidth, width);
        EXPECT_EQ(Status().scrollPos, expected) << "the pass ends where an untimed one ends";
        // The text has left its area: only paper remains where it scrolled.
        const STATUS status = Status();
        RECT area = status.boxRect;
        OffsetRect(&area, status.x, status.y);
        EXPECT_TRUE(AreaIs(area, PAPER));
    }
}

TEST_F(Text, LaterPassesStartAtTheTextWidthOrTheScreen)
{
    for (int mode : {2, 3}) {
        SCOPED_TRACE(mode);
        TearDown();
        SetUp();
        AddText(Header(mode, 9), "Scroll");
        Start();
        const int textWidth = Status().textRect.right;
        int passes = 0;
        for (int i = 0; i < 2000 && passes == 0; ++i) {
            Tick(TIMER_CELL);
            passes += Posted(STEP_SLIDEDONE);
        }
        ASSERT_EQ(passes, 1);
        // The slide-done step released the text: the scroll stays set up.
        const int expected = mode == 2 ? textWidth : std::max(textWidth, width);
        EXPECT_EQ(Status().scrollPos, expected);
        EXPECT_EQ(Current(), 1) << "a display time of 9 keeps the slide";
    }
}

TEST_F(Text, StillTextWithDisplayTimeZeroStays)
{
    AddText(Header(0, 0), "Still");
    Start();
    for (int i = 0; i < 50; ++i)
        Tick(TIMER_CELL);
    EXPECT_EQ(Current(), 1);
    EXPECT_EQ(timers.count(TIMER_ADVANCE), 0u);
    EXPECT_EQ(Posted(STEP_SLIDEDONE), 0);
}

TEST_F(Text, DisplayTimeMovesOn)
{
    AddText(Header(4, 3), "Boxed");
    AddSound();
    Start();
    ASSERT_EQ(timers.count(TIMER_ADVANCE), 1u);
    EXPECT_EQ(timers.at(TIMER_ADVANCE), 3000u);
    Tick(TIMER_CELL);
    Tick(TIMER_ADVANCE);
    EXPECT_GE(Posted(STEP_NEXTBLOCK), 1);
}

TEST_F(Text, Placement)
{
    if (!Is800x600())
        GTEST_SKIP() << "needs an 800 x 600 screen";
    BLOCK block{};
    block.tag = TAG_TEXT;
    STATUS status{};
    status.textRect = RECT{0, 0, 100, 20};
    const struct {
        const char* name;
        int position, x, y, margin, mode;
        int expectedX, expectedY;
    } cases[] = {
        {"top_right", 2, 0, 0, 5, 0, 693, 5},
        {"top_left", 1, 10, 10, 3, 0, 13, 13},
        {"bottom_left", 3, 0, 0, 0, 0, 0, 578},
        {"centred", 0, 0, 0, 0, 0, 350, 290},
        {"across_forces_left", 2, 0, 0, 5, 1, 0, 5},
        {"pushed_up_to_the_last_row", 1, 0, 700, 0, 0, 0, 580},
        {"pushed_left_to_the_last_column", 1, 750, 0, 0, 0, 700, 0},
    };
    for (const auto& c : cases) {
        block.text.position = c.position;
        block.text.x = c.x;
        block.text.y = c.y;
        block.text.margin = c.margin;
        block.text.mode = c.mode;
        int x = -1, y = -1;
        EXPECT_EQ(GetTextOrigin(&x, &y, &block, &status, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)),
                  1)
            << c.name;
        EXPECT_EQ(x, c.expectedX) << c.name;
        EXPECT_EQ(y, c.expectedY) << c.name;
    }
    // Wider than the screen: the last step puts it left of the screen.
    status.textRect = RECT{0, 0, 900, 20};
    block.text.position = 1;
    block.text.x = 0;
    int x, y;
    GetTextOrigin(&x, &y, &block, &status, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    EXPECT_EQ(x, -100);
    block.tag = TAG_IMAG;
    EXPECT_EQ(GetTextOrigin(&x, &y, &block, &status, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)), 0);
}

// Fields at the ends of 32 bits from a hostile show: the text is placed as
// the rules say, nothing overflows, and its areas stay within the limit.
TEST_F(Text, ExtremeFieldsStayWithinTheCoordinateLimit)
{
    struct Case {
        const char* name;
        int mode, position, x, y, margin, boxWidth, boxHeight;
    };
    const Case cases[] = {
        {"far_right_and_down", TEXT_LINE, 1, INT32_MAX, INT32_MAX, 0, 200, 60},
        {"huge_margin", TEXT_BOX, 2, 0, 0, INT32_MAX, 200, 60},
        {"negative_margin", TEXT_BOX, 4, INT32_MIN, INT32_MIN, INT32_MIN, 200, 60},
        {"huge_box", TEXT_BOX, 0, 0, 0, 10, INT32_MAX, INT32_MAX},
        {"negative_box", TEXT_COLUMN, 3, 5, 5, 5, -1, INT32_MIN},
        {"scrolling_across", TEXT_SCROLL_ACROSS, 4, INT32_MAX, INT32_MIN, INT32_MAX, 0, 0},
    };
    for (const Case& c : cases) {
        SCRTEXT h = Header(c.mode, 1);
        h.position = c.position;
        h.x = c.x;
        h.y = c.y;
        h.margin = c.margin;
        h.boxWidth = c.boxWidth;
        h.boxHeight = c.boxHeight;
        h.flags = TEXT_ERASE;
        AddText(h, "Hostile");
    }
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RECT saved = Play()->savedRect;
        for (LONG v : {saved.left, saved.top, saved.right, saved.bottom}) {
            EXPECT_LE(v, SCREEN_COORDINATE_LIMIT);
            EXPECT_GE(v, -SCREEN_COORDINATE_LIMIT);
        }
        for (int tick = 0; tick < 3; ++tick)
            Tick(TIMER_CELL);
        const STATUS status = Status();
        EXPECT_LE(std::abs(static_cast<long long>(status.x)), SCREEN_COORDINATE_LIMIT);
        EXPECT_LE(std::abs(static_cast<long long>(status.y)), SCREEN_COORDINATE_LIMIT);
        Tick(STEP_NEXTBLOCK);
    }
    EXPECT_EQ(Current(), 1) << "the show went round to its first block again";
}

TEST_F(Text, TransparentFlagUsesTheShowBackground)
{
    for (bool transparent : {false, true}) {
        SCOPED_TRACE(transparent);
        TearDown();
        SetUp();
        SCRTEXT header = Header(0, 5);
        header.margin = 6;
        header.flags = transparent ? TEXT_TRANSPARENT : 0;
        AddText(header, "___");
        Start();
        Tick(TIMER_CELL);
        STATUS status = Status();
        const COLORREF expected = transparent ? BACKGROUND : PAPER;
        // The margin around the text is the area fill; inside the text
        // cell, above the underscores, the colour behind the characters.
        EXPECT_EQ(Pixel(status.x - 3, status.y - 3), expected);
        EXPECT_EQ(Pixel(status.x + 2, status.y + 1), expected);
        EXPECT_EQ(Pixel(status.x - 8, status.y - 8), BACKGROUND) << "outside the text area";
    }
}

TEST_F(Text, ErasedWhenTheSlideEndsWithBit9)
{
    for (bool erase : {false, true}) {
        SCOPED_TRACE(erase);
        TearDown();
        SetUp();
        SCRTEXT header = Header(0, 5);
        header.flags = erase ? TEXT_ERASE : 0;
        AddText(header, "Gone");
        AddSound();
        Start();
        Tick(TIMER_CELL);
        STATUS status = Status();
        EXPECT_EQ(Pixel(status.x + 1, status.y + 1), PAPER);
        Tick(TIMER_ADVANCE);
        EXPECT_EQ(Pixel(status.x + 1, status.y + 1), erase ? BACKGROUND : PAPER);
    }
}

TEST_F(Text, AUtf8TextIsDrawnInWideCharactersInAFontWithItsLetters)
{
    // "写真\r\nФото" in UTF-8: kept as wide characters (the line break a
    // space on one line), measured, drawn in a face that has every letter.
    SCRTEXT header = Header(0, 5);
    header.flags = TEXT_UTF8;
    AddText(header, "\xE5\x86\x99\xE7\x9C\x9F\r\n\xD0\xA4\xD0\xBE\xD1\x82\xD0\xBE");
    Start();
    STATUS status = Status();
    {
        GlobalLockGuard<const wchar_t> text(status.text);
        ASSERT_TRUE(text);
        EXPECT_EQ(std::wstring(text.get()), L"\x5199\x771F \x0424\x043E\x0442\x043E");
    }
    EXPECT_GT(status.textRect.right, 0);
    WindowDcGuard dc(window);
    {
        // Whether any installed face has them, asked apart from the slide.
        LOGFONTW arial{};
        lstrcpynW(arial.lfFaceName, L"Arial", LF_FACESIZE);
        GdiObjectGuard<HFONT> any(CreateFontWithLetters(dc.get(), arial, L"\x5199\x771F"));
        SelectGuard using_(dc.get(), any.get());
        if (!FontHasLetters(dc.get(), L"\x5199\x771F"))
            GTEST_SKIP() << "no installed font has Chinese letters";
    }
    SelectGuard font(dc.get(), status.font);
    EXPECT_TRUE(FontHasLetters(dc.get(), L"\x5199\x771F \x0424\x043E\x0442\x043E"));
    Tick(TIMER_CELL);
    status = Status();
    EXPECT_EQ(status.drawn, 1);
}

}  // namespace
