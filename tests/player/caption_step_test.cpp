// Captions over pictures: drawn in a font sized to the screen, white with a
// black outline, they stand out on a white photograph and on a black one
// alike (measured); a caption stays with its picture when the show
// shuffles, and goes with it.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "imaging/dib.h"
#include "platform/guards.h"
#include "player/caption.h"
#include "player/loaded_show.h"

namespace {

using namespace saver_fixture;

// Pixels of the band under the caption, by how light they are.
struct BAND {
    int light = 0, dark = 0, all = 0;
};

BAND Band(HGLOBAL dib, int screenHeight)
{
    GlobalLockGuard<BITMAPINFOHEADER> picture(dib);
    BAND band;
    const int letters = CaptionHeight(screenHeight);
    for (int y = picture->biHeight - 2 * letters; y < picture->biHeight; ++y)
        for (int x = 0; x < picture->biWidth; ++x) {
            const long c = GetDibPixel(picture.get(), x, y);
            const int luma = (GetRValue(c) * 3 + GetGValue(c) * 6 + GetBValue(c)) / 10;
            band.light += luma > 192;
            band.dark += luma < 64;
            ++band.all;
        }
    return band;
}

TEST(Caption, StandsOutOnWhiteAndOnBlackPhotographs)
{
    constexpr int W = 640, H = 480, SCREEN = 1080;
    for (const COLORREF photo : {RGB(255, 255, 255), RGB(0, 0, 0)}) {
        SCOPED_TRACE(photo == 0 ? "black" : "white");
        HGLOBAL plain = Picture(W, H, photo);
        const BAND before = Band(plain, SCREEN);
        GlobalBlockGuard captioned(DrawCaption(plain, CAPTIONTEXT{"Beach Day, 1997", false}, SCREEN));
        ASSERT_TRUE(captioned);
        const BAND after = Band(captioned.get(), SCREEN);
        // On the white photograph the outline is what stands out, on the
        // black one the letters: either way, a part of the band of more than
        // 2 % takes the other end of the scale.
        const int stands = photo == 0 ? after.light - before.light : after.dark - before.dark;
        EXPECT_GT(stands, after.all / 50) << "caption pixels that stand out: " << stands << " of " << after.all;
        // The letters are white and the outline black on both.
        EXPECT_GT(after.light, 0);
        EXPECT_GT(after.dark, 0);
        MovableFree(plain);
    }
    // A font sized to the screen, not to the picture.
    EXPECT_EQ(CaptionHeight(1080), 40);
    EXPECT_EQ(CaptionHeight(2160), 80);
}

// A shuffled show of captioned pictures: whatever order a pass takes, each
// picture shows its own caption.
TEST_F(LoadedShow, ShuffledCaptionsStayWithTheirPictures)
{
    const COLORREF colours[] = {RGB(200, 0, 0), RGB(0, 200, 0), RGB(0, 0, 200), RGB(200, 200, 0), RGB(0, 200, 200)};
    const char* names[] = {"red", "green", "blue", "yellow", "cyan"};
    HeadFlags(HEAD_SHUFFLE);
    for (int i = 0; i < 5; ++i)
        ShowWriteImage(&writer, Quick(), ShowPaintDib(64, 48, nullptr, 24, [&](int, int) { return colours[i]; }), true,
                       names[i]);
    Load();
    Start();
    std::set<int> seen;
    std::vector<int> order;
    for (int guard = 0; guard < 400 && order.size() < 15; ++guard) {
        const PLAYSTATE* play = Play();
        if (play->block.tag == TAG_IMAG && play->status.picture && (order.empty() || order.back() != play->current)) {
            GlobalLockGuard<BITMAPINFOHEADER> shown(play->status.picture);
            ASSERT_TRUE(shown);
            const COLORREF colour = static_cast<COLORREF>(GetDibPixel(shown.get(), 2, 2));
            GlobalLockGuard<const char> caption(play->block.caption);
            ASSERT_TRUE(caption);
            int which = -1;
            for (int i = 0; i < 5; ++i)
                which = colours[i] == colour ? i : which;
            ASSERT_GE(which, 0) << "a picture of no colour of the show";
            EXPECT_STREQ(caption.get(), names[which]) << "a picture with another's caption";
            seen.insert(which);
            order.push_back(play->current);
        }
        Tick(TIMER_CELL);
    }
    EXPECT_EQ(seen.size(), 5u);
}

}  // namespace
