// Writes a small show onto a copy of the player for the end-to-end tests.
//   makeshow PLAYER OUTPUT TITLE [PICTURES [HOLD [EXTRA...]]]
// The show: HEAD with the title (background 0x00402010), then PICTURES
// (default 3) 24-bit pictures of 160 x 120 in plain colours (red, green,
// blue, yellow, magenta) at positions 0, 1, 2, 3, 4, each shown with "None"
// for HOLD seconds (default 1). Extras: "text" adds a text block after the
// pictures; "applet:FILE" adds an applet with the script in FILE after the
// first picture (or first of all when there is none); "sound:FILE" and
// "heldsound:FILE" add a sound block first of all, the show moving on at
// once or holding until the sound ends: a MIDI file when FILE ends in ".mid",
// else a wave payload (its 16-byte format record and the samples);
// "animation" adds, first of all, a 60 x 60 animation at the bottom right
// (20 pixels in from each edge) that plays for ever: a white frame whose
// 10 x 10 corners are magenta, drawn through magenta, then a cyan frame
// 20 x 20 at its middle, 200 ms each.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "imaging/dib.h"
#include "platform/guards.h"
#include "show/writer.h"

namespace {

ShowBytes PlainPicture(int width, int height, COLORREF colour)
{
    return ShowPaintDib(width, height, nullptr, 24, [colour](int, int) { return colour; });
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: makeshow PLAYER OUTPUT TITLE [PICTURES [HOLD [text] [applet:FILE]]]\n");
        return 2;
    }
    const int pictures = argc > 4 ? std::atoi(argv[4]) : 3;
    const int hold = argc > 5 ? std::atoi(argv[5]) : 1;
    bool withText = false;
    bool withAnimation = false;
    std::string script;
    bool withApplet = false;
    struct Sound {
        ShowBytes data;
        uint32_t kind;
        bool hold;
    };
    std::vector<Sound> sounds;
    for (int i = 6; i < argc; ++i) {
        const std::string extra = argv[i];
        const bool held = extra.rfind("heldsound:", 0) == 0;
        if (held || extra.rfind("sound:", 0) == 0) {
            const std::string file = extra.substr(held ? 10 : 6);
            std::ifstream in(file, std::ios::binary);
            if (!in) {
                std::fprintf(stderr, "makeshow: cannot read %s\n", file.c_str());
                return 1;
            }
            const bool midi = file.size() > 4 && file.compare(file.size() - 4, 4, ".mid") == 0;
            sounds.push_back({ShowBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
                              midi ? TAG_MIDI : TAG_WAVE, held});
            continue;
        }
        if (extra == "text") {
            withText = true;
        } else if (extra == "animation") {
            withAnimation = true;
        } else if (extra.rfind("applet:", 0) == 0) {
            std::ifstream in(extra.substr(7), std::ios::binary);
            if (!in) {
                std::fprintf(stderr, "makeshow: cannot read %s\n", extra.c_str() + 7);
                return 1;
            }
            script.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            withApplet = true;
        }
    }
    const COLORREF colours[] = {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFF00FF};
    SHOWWRITER writer;
    ShowWriterBegin(&writer);
    auto applet = [&] {
        SCRAPPL header{};
        ShowWriteApplet(&writer, header, {}, {}, script, false);
    };
    ShowWriteHead(&writer, ShowDefaultHead(argv[3], 0x00402010));
    if (withAnimation) {
        SHOWFRAME corners{}, middle{};
        corners.record.frameFlags = ANIMFRAME_TRANSPARENT;
        corners.record.transparentColour = 0xFF00FF;
        corners.record.delay = 200;
        corners.dib = ShowPaintDib(60, 60, nullptr, 24, [](int x, int y) {
            const bool corner = (x < 10 || x >= 50) && (y < 10 || y >= 50);
            return corner ? 0xFF00FF : 0xFFFFFF;
        });
        middle.record.delay = 200;
        middle.record.frameX = 20;
        middle.record.frameY = 20;
        middle.dib = PlainPicture(20, 20, 0xFFFF00);
        SCRANIM header{};
        header.position = POSITION_BOTTOM_RIGHT;
        header.x = -18;
        header.y = -18;
        ShowWriteAnimation(&writer, header, ShowAnimationPayload(60, 60, 0, {corners, middle}), true);
    }
    for (const Sound& sound : sounds) {
        SCRSOND header{};
        header.kind = sound.kind;
        header.flags = sound.hold ? SOND_HOLD : 0;
        ShowWriteSound(&writer, header, sound.data);
    }
    if (withApplet && pictures == 0)
        applet();
    for (int i = 0; i < pictures; ++i) {
        SCRIMAG image{};
        image.position = i % 5;
        image.speed = 40;
        image.holdTime = hold;
        image.displayTime = 1;
        ShowWriteImage(&writer, image, PlainPicture(160, 120, colours[i % 5]), true);
        if (withApplet && i == 0)
            applet();
    }
    if (withText) {
        SCRTEXT text{};
        text.fontHeight = -32;
        text.textColour = 0xFFFFFF;
        text.displayTime = 2;
        ShowWriteText(&writer, text, argv[3]);
    }
    std::string error;
    if (!ShowAppendToPlayer(argv[1], argv[2], ShowWriterFinish(&writer), &error)) {
        std::fprintf(stderr, "makeshow: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
