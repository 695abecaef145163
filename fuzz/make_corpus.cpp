// Writes the seed corpus of the loader fuzzer: small shows of every block
// type, made by the show writer.
#include <cstdio>
#include <string>

#include "imaging/dib.h"
#include "platform/guards.h"
#include "show/writer.h"
#include "support/hostile_animation.h"

namespace {

ShowBytes Picture(int width, int height, int bits)
{
    uint8_t palette[768] = {};
    for (int i = 0; i < 256; ++i)
        palette[3 * i] = palette[3 * i + 1] = palette[3 * i + 2] = static_cast<uint8_t>(i);
    return ShowPaintDib(width, height, palette, bits, [](int x, int y) { return x * 40 + y * 7; });
}

void Save(const std::string& dir, const char* name, const ShowBytes& show)
{
    const std::string path = dir + "/" + name;
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite("MZ", 1, 2, f);
        std::fwrite(show.data(), 1, show.size(), f);
        std::fclose(f);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_corpus DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    auto begin = [](const ShowBytes* preview = nullptr) {
        SHOWWRITER w;
        ShowWriterBegin(&w);
        ShowWriteHead(&w, ShowDefaultHead("seed", 0x102030), preview);
        return w;
    };
    {
        SHOWWRITER w = begin();
        Save(dir, "head-only", ShowWriterFinish(&w));
    }
    {
        const ShowBytes preview = Picture(6, 5, 4);
        SHOWWRITER w = begin(&preview);
        Save(dir, "preview", ShowWriterFinish(&w));
    }
    for (int bits : {1, 4, 8, 24}) {
        SHOWWRITER w = begin();
        ShowWriteImage(&w, SCRIMAG{}, Picture(7, 3, bits), bits != 8);
        Save(dir, ("image-" + std::to_string(bits)).c_str(), ShowWriterFinish(&w));
    }
    {
        SHOWWRITER w = begin();
        ShowWriteText(&w, SCRTEXT{}, "Hello, show");
        SCRSOND sound{};
        sound.kind = TAG_WAVE;
        ShowWriteSound(&w, sound, ShowBytes(24, 0x80));
        ShowWriteAnimation(&w, SCRANIM{}, ShowBytes(64, 1), true);
        SCRBLOCKHEADER unknown{0x4B4E554A, 0, 1};
        ShowWriteRaw(&w, &unknown, sizeof unknown, ShowBytes(4, 0));
        Save(dir, "mixed", ShowWriterFinish(&w));
    }
    for (bool compressed : {false, true}) {
        SHOWFRAME first{}, second{};
        first.record.frameFlags = ANIMFRAME_TRANSPARENT;
        first.record.transparentColour = 3;
        first.dib = Picture(5, 4, 8);
        second.record.frameFlags = ANIMFRAME_RESTORE;
        second.record.frameX = 2;
        second.dib = Picture(3, 3, 24);
        SHOWWRITER w = begin();
        ShowWriteAnimation(&w, SCRANIM{}, ShowAnimationPayload(8, 6, 2, {first, second}), compressed);
        Save(dir, compressed ? "animation-compressed" : "animation", ShowWriterFinish(&w));
    }
    {
        // Frames a palette display reduces and stores back (each 24-bit
        // frame is larger than its reduction), uncompressed so that
        // mutations reach the offsets; and frames that share bytes, which
        // the check refuses.
        SHOWFRAME first{}, second{};
        first.record.frameFlags = ANIMFRAME_TRANSPARENT;
        first.record.transparentColour = 0x00FF00FF;
        first.dib = hostile_animation::Picture24(32);
        second.dib = hostile_animation::Picture24(32);
        SHOWWRITER w = begin();
        ShowWriteAnimation(&w, SCRANIM{}, ShowAnimationPayload(32, 32, 0, {first, second}), false);
        ShowWriteAnimation(&w, SCRANIM{}, hostile_animation::FrameInsideAnotherFrame(), false);
        ShowWriteAnimation(&w, SCRANIM{}, hostile_animation::FrameOverTheRecords(), false);
        Save(dir, "animation-palette", ShowWriterFinish(&w));
    }
    {
        // Pictures stored as JPEG streams: the markers of a baseline frame
        // of 40 x 30 (the fuzzer's stand-in decoder paints the rows).
        const ShowBytes jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, 'J', 'F', 0xFF, 0xC0, 0x00, 0x11, 0x08, 0x00,
                                30,   0x00, 40,   0x03, 0x01, 0x11, 0x00, 0x02, 0x11, 0x01, 0x03, 0x11, 0x01, 0xFF,
                                0xDA, 0x00, 0x04, 0x00, 0x00, 0x12, 0x34, 0xFF, 0xD9};
        SCRIMAG picture{};
        picture.flags = IMAG_JPEG;
        SHOWWRITER w = begin();
        ShowWriteImage(&w, picture, jpeg, false);
        ShowWriteImage(&w, picture, jpeg, true);
        Save(dir, "image-jpeg", ShowWriterFinish(&w));
    }
    {
        // Pictures that move: a panorama, a tall one and one of the screen's
        // shape, one of them a JPEG stream.
        SCRIMAG moving{};
        moving.flags = IMAG_MOTION | IMAG_TIMED;
        moving.transitionMs = 1000;
        moving.holdTime = 3;
        SHOWWRITER w = begin();
        ShowWriteImage(&w, moving, Picture(40, 6, 24), false);
        ShowWriteImage(&w, moving, Picture(5, 30, 8), true);
        ShowWriteImage(&w, moving, Picture(16, 12, 24), true);
        Save(dir, "image-motion", ShowWriterFinish(&w));
    }
    {
        // Music: two MP3 tracks of a few frames (one of them MPEG-2 mono)
        // and a wave, so that mutations reach frame headers and track
        // records alike.
        auto mp3 = [](std::initializer_list<uint8_t> header, uint32_t frameBytes, int frames) {
            ShowBytes bytes;
            for (int i = 0; i < frames; ++i) {
                ShowBytes frame(frameBytes, static_cast<uint8_t>(i));
                std::copy(header.begin(), header.end(), frame.begin());
                bytes.insert(bytes.end(), frame.begin(), frame.end());
            }
            return bytes;
        };
        SHOWTRACK first{}, second{}, wave{};
        first.record.kind = second.record.kind = TAG_MP3;
        first.data = mp3({0xFF, 0xFB, 0x90, 0x00}, 417, 5);
        second.data = mp3({0xFF, 0xF3, 0x80, 0xC0}, 208, 4);
        wave.record.kind = TAG_WAVE;
        const uint8_t format[16] = {1, 0, 1, 0, 0x40, 0x1F, 0, 0, 0x80, 0x3E, 0, 0, 2, 0, 16, 0};
        wave.data.assign(format, format + 16);
        wave.data.resize(16 + 400, 7);
        SCRMUSC header{};
        header.flags = MUSC_SHUFFLE;
        SHOWWRITER w = begin();
        ShowWriteMusic(&w, header, {first, second, wave});
        ShowWriteImage(&w, SCRIMAG{}, Picture(3, 3, 24), false);
        Save(dir, "music", ShowWriterFinish(&w));
    }
    for (bool compressed : {false, true}) {
        SHOWWRITER w = begin();
        ShowWriteApplet(&w, SCRAPPL{}, {{1, TAG_PICT, Picture(3, 3, 8)}, {2, TAG_PICT, Picture(2, 2, 24)}},
                        {{1, TAG_MIDI, ShowBytes(14, 2)}}, "print(\"hi\")\nend()\n", compressed);
        Save(dir, compressed ? "applet-compressed" : "applet", ShowWriterFinish(&w));
    }
    return 0;
}
