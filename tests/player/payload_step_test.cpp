// Pictures read from the show file as their blocks start: a JPEG picture
// shows the pixels it decodes to (on the standard palette on palette
// displays), a damaged payload keeps its block from starting and the show
// goes on, the next picture is read while the slide before it waits, and
// what a block read goes with it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "imaging/display.h"
#include "imaging/jpeg.h"
#include "imaging/palette.h"
#include "platform/limits.h"
#include "platform/memory.h"
#include "player/loaded_show.h"
#include "show/loader.h"
#include "show/payload.h"
#include "support/show_fixture.h"
#include "support/test_dib.h"
#include "support/wic_jpeg.h"

namespace {

using namespace saver_fixture;

TEST_F(LoadedShow, JpegPictureShowsThePixelsItDecodesTo)
{
    constexpr int W = 96, H = 64;
    TestDib source(GrainyPicture(W, H));
    const ShowBytes jpeg = EncodeJpegWithWic(source.mem, 0.9f);
    ASSERT_FALSE(jpeg.empty());
    WriteJpeg(&writer, Quick(), jpeg);
    Load();
    Start();
    ASSERT_EQ(Current(), 1);
    Tick(TIMER_CELL);
    Tick(TIMER_CELL);
    ASSERT_EQ(Status().phase, PHASE_WAIT);
    const POINT at = Origin();
    TestDib decoded(DecodeJpegPicture(jpeg.data(), jpeg.size()));
    ASSERT_NE(decoded.header, nullptr);
    long error = 0;
    int differ = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const COLORREF shown = Pixel(at.x + x, at.y + y);
            differ += shown != static_cast<COLORREF>(decoded.Pixel(x, y));
            const long want = source.Pixel(x, y);
            for (int shift = 0; shift < 24; shift += 8)
                error += std::labs(static_cast<long>((shown >> shift) & 255) - ((want >> shift) & 255));
        }
    EXPECT_EQ(differ, 0) << "pixels other than the decoded picture's";
    EXPECT_LT(error, 6L * W * H * 3) << "mean error from the picture encoded "
                                     << static_cast<double>(error) / (W * H * 3);
}

TEST_F(LoadedShow, JpegPictureOnAPaletteDisplayTakesTheStandardPalette)
{
    constexpr int W = 64, H = 48;
    TestDib source(GrainyPicture(W, H));
    const ShowBytes jpeg = EncodeJpegWithWic(source.mem, 0.9f);
    WriteJpeg(&writer, Quick(), jpeg);
    Load();
    devicebits = 8;
    Start();
    Tick(TIMER_CELL);
    Tick(TIMER_CELL);
    ASSERT_EQ(Status().phase, PHASE_WAIT);
    uint8_t palette[PALETTE_BYTES];
    GetDefaultPalette(palette, nullptr, PALETTE_STANDARD);
    std::set<COLORREF> standard;
    for (size_t i = 0; i + 2 < PALETTE_BYTES; i += 3)
        standard.insert(RGB(palette[i], palette[i + 1], palette[i + 2]));
    const POINT at = Origin();
    std::set<COLORREF> shown;
    for (int y = 0; y < H; y += 2)
        for (int x = 0; x < W; x += 2) {
            const COLORREF c = Pixel(at.x + x, at.y + y);
            EXPECT_TRUE(standard.count(c)) << "(" << x << ", " << y << ") is " << std::hex << c;
            shown.insert(c);
        }
    EXPECT_GT(shown.size(), 8u) << "dithered, not one flat colour";
}

// Pictures that ask to be fitted fill the screen they play on: fitted, as
// large as fits and centred; filled, covering it with their middle.
TEST_F(LoadedShow, FittedPicturesFillTheScreen)
{
    SCRIMAG fit = Quick(), fill = Quick();
    fit.flags = IMAG_FIT;
    fill.flags = IMAG_FILL;
    // A wide picture, red on the left half and green on the right; a tall
    // one, blue at the top third and white below.
    ShowWriteImage(&writer, fit, Bytes(PaintDib(100, 20, nullptr, 24, [](int x, int) {
                       return x < 50 ? RGB(255, 0, 0) : RGB(0, 255, 0);
                   })),
                   true);
    ShowWriteImage(&writer, fill, Bytes(PaintDib(30, 90, nullptr, 24, [](int, int y) {
                       return y < 30 ? RGB(0, 0, 255) : RGB(255, 255, 255);
                   })),
                   true);
    Load();
    Start();
    Tick(TIMER_CELL);
    Tick(TIMER_CELL);
    ASSERT_EQ(Current(), 1);
    // Fitted: the screen's width, a fifth of it high, centred.
    const int h = width / 5, top = height / 2 - h / 2;
    EXPECT_EQ(Pixel(2, top + 2), RGB(255, 0, 0));
    EXPECT_EQ(Pixel(width - 3, top + h - 3), RGB(0, 255, 0));
    EXPECT_EQ(Pixel(width / 2, top - 2), BACKGROUND);
    EXPECT_EQ(Pixel(width / 2, top + h + 2), BACKGROUND);
    UntilNextBlock();
    Tick(TIMER_CELL);
    Tick(TIMER_CELL);
    ASSERT_EQ(Current(), 2);
    // Filled: as wide as the screen and three times that high, its middle
    // shown; on a screen wider than high the blue third lies above it.
    ASSERT_GE(width, height);
    EXPECT_TRUE(AreaIs(RECT{0, 0, width, height}, RGB(255, 255, 255))) << "covers the screen";
}

// A timed picture's effects take their time whatever its size: the cycle
// of a screen-sized picture ends within its two transitions and a few
// ticks, where the untimed effects take hundreds of ticks.
TEST_F(LoadedShow, TimedPictureTakesItsTime)
{
    for (const int number : {EFFECT_PLUMMET, EFFECT_SANDBLAST, EFFECT_WLEFT, EFFECT_SCRAMBLE}) {
        SCRIMAG header = ImageHeader(number, number == EFFECT_SCRAMBLE ? EFFECT_TILE : number);
        header.flags |= IMAG_TIMED;
        header.transitionMs = 500;
        ShowWriteImage(&writer, header, Bytes(GrainyPicture(width, height)), true);
    }
    Load();
    clockStep = 41;
    Start();
    for (int block = 1; block <= 4; ++block) {
        SCOPED_TRACE(block);
        ASSERT_EQ(Current(), block);
        int ticks = 0;
        while (Current() == block && ticks < 1000) {
            Tick(TIMER_CELL);
            ++ticks;
        }
        EXPECT_LE(ticks, 2 * (500 / 41 + 2) + 3);
    }
}

// Payloads that pass the loader's checks but not their block's start.
struct DamageCase {
    const char* name;
    void (*write)(SHOWWRITER*);
};

const DamageCase damages[] = {
    {"stream_that_does_not_inflate",
     [](SHOWWRITER* w) {
         ShowBytes stream;
         ASSERT_TRUE(ShowCompress(Bytes(Picture(40, 40)), &stream));
         for (size_t i = stream.size() / 3; i < stream.size(); i += 5)
             stream[i] ^= 0xA5;
         SCRIMAG header = Quick();
         header.flags |= BLOCK_COMPRESSED;
         ShowWriteImage(w, header, stream, false);
     }},
    {"stream_that_inflates_to_no_picture",
     [](SHOWWRITER* w) { ShowWriteImage(w, Quick(), ShowBytes(500, 7), true); }},
    {"jpeg_that_is_no_jpeg", [](SHOWWRITER* w) { WriteJpeg(w, Quick(), ShowBytes(300, 0x42)); }},
    {"jpeg_larger_than_a_payload_may_unpack",
     [](SHOWWRITER* w) {
         // A frame header of 65535 x 65535 with nothing after it.
         WriteJpeg(w, Quick(),
                   {0xFF, 0xD8, 0xFF, 0xC0, 0, 17, 8, 0xFF, 0xFF, 0xFF, 0xFF, 3, 1, 0x11, 0, 2, 0x11, 1, 3, 0x11, 1,
                    0xFF, 0xD9});
     }},
};

class DamagedPayload : public LoadedShow, public testing::WithParamInterface<std::tuple<DamageCase, bool>> {};

TEST_P(DamagedPayload, KeepsItsBlockFromStartingAndTheShowGoesOn)
{
    const auto& [damage, waitFirst] = GetParam();
    ShowWriteImage(&writer, Quick(waitFirst ? 1 : 0), Bytes(Picture(20, 20, RGB(255, 0, 0))), true);
    damage.write(&writer);
    ShowWriteImage(&writer, Quick(), Bytes(Picture(20, 20, RGB(0, 255, 0))), true);
    Load();
    Start();
    ASSERT_EQ(Current(), 1);
    if (waitFirst) {
        // The damaged picture is read ahead while the first one waits.
        Tick(TIMER_CELL);
        Tick(TIMER_CELL);
        for (int i = 0; i < 4; ++i)
            Tick(TIMER_CELL);
        Tick(TIMER_SECOND);
    }
    bool failed = false;
    for (int guard = 0; guard < 100 && Current() == 1; ++guard) {
        Tick(TIMER_CELL);
        failed = failed || PostedFailure(steps);
    }
    EXPECT_TRUE(failed);
    EXPECT_EQ(Current(), 3) << "the show went on with the next block";
    Tick(TIMER_CELL);
    Tick(TIMER_CELL);
    EXPECT_EQ(Pixel(width / 2, height / 2), RGB(0, 255, 0));
}

INSTANTIATE_TEST_SUITE_P(Payloads, DamagedPayload,
                         testing::Combine(testing::ValuesIn(damages), testing::Bool()),
                         [](const testing::TestParamInfo<std::tuple<DamageCase, bool>>& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "_read_ahead" : "_read_at_start");
                         });

TEST_F(LoadedShow, NextPictureIsReadWhileTheSlideWaits)
{
    ShowWriteImage(&writer, Quick(1), Bytes(Picture(20, 20, RGB(255, 0, 0))), true);
    // 2.4 MB stored as they are: three steps of a megabyte.
    ShowWriteImage(&writer, Quick(), Bytes(GrainyPicture(1000, 800)), false);
    Load();
    Start();
    Tick(TIMER_CELL);
    EXPECT_EQ(Play()->readAhead, nullptr) << "nothing is read while the picture appears";
    Tick(TIMER_CELL);
    ASSERT_EQ(Status().phase, PHASE_WAIT);
    EXPECT_NE(Play()->readAhead, nullptr) << "the first megabyte is read as the wait begins";
    int reads = 0;
    HGLOBAL ready = nullptr;
    for (; reads < 20 && ready == nullptr; ++reads) {
        Tick(TIMER_CELL);
        ready = Play()->readyPayload;
        EXPECT_EQ(Play()->readyIndex, 2);
    }
    ASSERT_NE(ready, nullptr);
    EXPECT_EQ(reads, 2) << "read a megabyte at a tick";
    Tick(TIMER_SECOND);
    UntilNextBlock();
    ASSERT_EQ(Current(), 2);
    EXPECT_EQ(Play()->block.payload, ready) << "the picture read ahead is the one shown";
    EXPECT_EQ(Play()->readyPayload, nullptr);
}

// Block after block, what was read for a block goes when it ends: pictures
// stored both ways, and an applet's picture.
TEST_F(LoadedShow, PayloadsGoWithTheirBlocks)
{
    ShowWriteImage(&writer, Quick(), Bytes(Picture(30, 20, RGB(255, 0, 0))), true);
    TestDib source(GrainyPicture(40, 30));
    WriteJpeg(&writer, Quick(), EncodeJpegWithWic(source.mem, 0.9f));
    ShowWriteApplet(&writer, AppletHeader(), {{1, TAG_PICT, Bytes(Picture(10, 10, RGB(0, 0, 255)))}}, {},
                    "drawpicture(1, 5, 5)\n", true);
    ShowWriteImage(&writer, Quick(), Bytes(Picture(25, 25, RGB(0, 255, 0))), false);
    Load();
    Start();
    // The first picture and its copy on the screen; nothing read for any
    // other block yet.
    const long atStart = LiveMovableBlocks();
    int changes = 0;
    for (int guard = 0; guard < 20000 && changes < 1000; ++guard) {
        const int from = Current();
        Tick(TIMER_CELL);
        if (Current() == from)
            continue;
        ++changes;
        // Measured each time the show is at its first block again.
        if (Current() == 1) {
            EXPECT_EQ(LiveMovableBlocks(), atStart) << "after " << changes << " block changes";
            if (LiveMovableBlocks() != atStart)
                break;
        }
    }
    EXPECT_EQ(changes, 1000);
}

}  // namespace
