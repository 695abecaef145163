// Writes the demo show onto a copy of the player:
//   demoshow PLAYER OUTPUT
// Every picture is drawn here, from gradients, rings and stripes: the demo
// carries no images from anywhere else.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "show/writer.h"

namespace {

// Blends from a to b by t and rounds to the nearest integer by adding 0.5 before truncating; for
// example, Mix(70, 255, 0.5) = 70 + 92.5 + 0.5, which truncates to 163.
int Mix(int a, int b, double t) { return static_cast<int>(a + (b - a) * t + 0.5); }

// An evening sky over the sea with a low sun.
ShowBytes Sunset()
{
    return ShowPaintDib(400, 300, nullptr, 24, [](int x, int y) {
        // The sun is a disc of radius 50 centred at (200, 190); the y < 200 test clips its lower
        // part, so only a cap shows above the horizon row.
        const double dx = x - 200, dy = y - 190;
        if (dx * dx + dy * dy < 50 * 50 && y < 200)
            return RGB(255, 230, 120);
        if (y >= 200) {
            // The sea: t runs from 0 at the horizon row 200 to 0.99 at the last row, 299.
            const double t = (y - 200) / 100.0;
            // The glint is a column around x = 200 whose half-width shrinks one pixel every 4
            // rows, from 40 at the horizon to 40 - 99/4 = 16 at row 299. It lights only alternate
            // 6-row bands and adds 60 to red and green.
            const int glint = (std::abs(x - 200) < 40 - (y - 200) / 4 && (y / 6) % 2) ? 60 : 0;
            return RGB(Mix(60, 10, t) + glint, Mix(40, 20, t) + glint, Mix(110, 60, t));
        }
        // The sky: t runs from 0 at the top to 0.995 at row 199, blending from purple toward
        // orange.
        const double t = y / 200.0;
        return RGB(Mix(70, 255, t), Mix(30, 120, t), Mix(120, 60, t));
    });
}

// Rings of hues around the centre.
ShowBytes Rings()
{
    return ShowPaintDib(300, 300, nullptr, 24, [](int x, int y) {
        const double r = std::hypot(x - 150.0, y - 150.0);
        // Pixels beyond radius 148 are black, so the rings stay inside the 300-pixel square.
        if (r > 148)
            return RGB(0, 0, 0);
        // Each channel repeats every 12·2π ≈ 75 pixels of radius and stays within 0..254. The
        // phases 2.1 and 4.2 are roughly thirds of a cycle, so the hue turns as the radius grows.
        const double a = r / 12.0;
        return RGB(static_cast<int>(127 + 127 * std::sin(a)), static_cast<int>(127 + 127 * std::sin(a + 2.1)),
                   static_cast<int>(127 + 127 * std::sin(a + 4.2)));
    });
}

// An 8-bit picture on a palette of its own: a checkerboard of 16 shades.
ShowBytes Checker()
{
    // The palette holds 256 RGB triples: entry i has red i, green 255 - i and blue 3i mod 256, so
    // entry 16 is (16, 239, 48).
    uint8_t palette[768] = {};
    for (int i = 0; i < 256; ++i) {
        palette[3 * i] = static_cast<uint8_t>(i);
        palette[3 * i + 1] = static_cast<uint8_t>(255 - i);
        palette[3 * i + 2] = static_cast<uint8_t>((i * 3) & 255);
    }
    // The painter returns palette indices here. The 32 × 32 cells alternate over the 8 × 6 grid:
    // odd cells take index (x + y) mod 256, and even cells take index 16.
    return ShowPaintDib(256, 192, palette, 8, [](int x, int y) { return ((x / 32 + y / 32) % 2) ? (x + y) % 256 : 16; });
}

// Colour bars.
ShowBytes Bars()
{
    const COLORREF bars[] = {RGB(255, 255, 255), RGB(255, 255, 0), RGB(0, 255, 255), RGB(0, 255, 0),
                             RGB(255, 0, 255), RGB(255, 0, 0),     RGB(0, 0, 255)};
    // The seven bars are 60 pixels wide, and 7 × 60 = 420, so x / 60 stays within 0..6.
    return ShowPaintDib(420, 120, nullptr, 24, [&](int x, int) { return bars[x / 60]; });
}

// Larger than any small screen: the player shows its middle part.
ShowBytes Panorama()
{
    return ShowPaintDib(1200, 900, nullptr, 24, [](int x, int y) {
        const int grid = (x % 100 < 3 || y % 100 < 3) ? 80 : 0;
        return RGB(Mix(20, 200, x / 1200.0) + grid / 2, Mix(40, 160, y / 900.0), 120 + grid);
    });
}

// A ball bouncing along a 240 x 80 strip: 12 frames of 40 x 40 on a
// transparent magenta ground, each erasing the one before.
ShowBytes Ball()
{
    std::vector<SHOWFRAME> frames;
    for (int i = 0; i < 12; ++i) {
        SHOWFRAME frame{};
        frame.record.frameFlags = ANIMFRAME_TRANSPARENT | ANIMFRAME_RESTORE;
        frame.record.transparentColour = RGB(255, 0, 255);
        frame.record.delay = 70;
        // frameX runs from 0 to 11·200/11 = 200 in integer steps, so the last 40-pixel frame ends
        // at x = 240, the strip's right edge.
        frame.record.frameX = i * 200 / 11;
        const double t = (i % 6) / 5.0;
        // t takes the values 0, 0.2 … 1 twice. frameY is then 40, 14, 1, 1, 14, 40 for each run,
        // so the 40-pixel ball spans the strip's full 80 rows and makes two bounces.
        frame.record.frameY = static_cast<int32_t>(160 * (t - 0.5) * (t - 0.5));
        frame.dib = ShowPaintDib(40, 40, nullptr, 24, [](int x, int y) {
            const int dx = x - 20, dy = y - 20;
            const int d2 = dx * dx + dy * dy;
            // Pixels outside radius 19 get the colour the frame record marks as transparent.
            if (d2 >= 19 * 19)
                return RGB(255, 0, 255);
            // The highlight is centred at (13, 13) and falls by 3/4 per unit of squared distance.
            // At (20, 20) it is 255 - 294/4 = 182, giving RGB(182, 91, 30); the max calls keep red
            // at 120 or above and green at 40 or above.
            const int shine = 255 - 3 * ((x - 13) * (x - 13) + (y - 13) * (y - 13)) / 4;
            return RGB(std::max(shine, 120), std::max(shine / 2, 40), 30);
        });
        frames.push_back(frame);
    }
    return ShowAnimationPayload(240, 80, 0, frames);
}

// Every slide shares speed 60 and displayTime 1; only the effects, the position and the hold time
// vary.
SCRIMAG Slide(int effectIn, int effectOut, int position, int hold)
{
    SCRIMAG image{};
    image.effectIn = effectIn;
    image.effectOut = effectOut;
    image.position = position;
    image.speed = 60;
    image.holdTime = hold;
    image.displayTime = 1;
    return image;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: demoshow PLAYER OUTPUT\n");
        return 2;
    }
    SHOWWRITER writer;
    // The writer must be begun before any block is written; the blocks follow in the order of
    // these calls.
    ShowWriterBegin(&writer);
    SCRHEAD head = ShowDefaultHead("Vistrel demo", RGB(12, 18, 40));
    std::snprintf(head.notice, sizeof head.notice, "A demo show: every picture in it was drawn by the program that made it.");
    ShowWriteHead(&writer, head);
    SCRTEXT title{};
    title.fontHeight = -56;
    title.flags = TEXT_BOLD | TEXT_TRANSPARENT | TEXT_ERASE;
    title.textColour = RGB(255, 220, 120);
    title.speed = 60;
    title.displayTime = 3;
    title.margin = 10;
    std::snprintf(title.faceName, sizeof title.faceName, "Times New Roman");
    ShowWriteText(&writer, title, "Vistrel");
    SCRANIM ball{};
    ball.flags = ANIM_ENDS_WITH_SHOW;
    ball.position = POSITION_BOTTOM_LEFT;
    ball.x = 20;
    ball.y = -60;
    // The final true is the compress flag, as build.cpp passes block.compress in this place.
    ShowWriteAnimation(&writer, ball, Ball(), true);
    ShowWriteImage(&writer, Slide(EFFECT_WRIGHT, EFFECT_SANDBLAST, 0, 2), Sunset(), true);
    ShowWriteImage(&writer, Slide(EFFECT_RANDOM, EFFECT_RANDOM, POSITION_TOP_LEFT, 2), Rings(), true);
    ShowWriteImage(&writer, Slide(EFFECT_TILE, EFFECT_NCLEAR, POSITION_BOTTOM_RIGHT, 1), Checker(), true);
    ShowWriteImage(&writer, Slide(EFFECT_RANDOM, EFFECT_NONE, POSITION_TOP_RIGHT, 2), Bars(), true);
    ShowWriteImage(&writer, Slide(EFFECT_FOURWAY, EFFECT_PLUMMET, 0, 2), Panorama(), true);
    SCRTEXT ticker{};
    ticker.mode = TEXT_SCROLL_ACROSS;
    ticker.position = POSITION_BOTTOM_LEFT;
    ticker.fontHeight = -28;
    ticker.flags = TEXT_ERASE;
    ticker.textColour = RGB(255, 255, 255);
    ticker.backColour = RGB(40, 60, 120);
    ticker.speed = 70;
    ticker.displayTime = 0;
    std::snprintf(ticker.faceName, sizeof ticker.faceName, "Arial");
    ShowWriteText(&writer, ticker, "Pictures, texts and effects, all from one file");
    const ShowBytes show = ShowWriterFinish(&writer);
    std::string error;
    // An empty show from ShowWriterFinish means a payload failed to compress; otherwise the show
    // is appended to a copy of the player, argv[1], written as argv[2].
    if (show.empty() || !ShowAppendToPlayer(argv[1], argv[2], show, &error)) {
        std::fprintf(stderr, "demoshow: %s\n", show.empty() ? "a picture could not be compressed" : error.c_str());
        return 1;
    }
    std::printf("demoshow: wrote %s (%zu bytes of show)\n", argv[2], show.size());
    return 0;
}
