// What the builder refuses before it decodes anything, each limit at the
// limit and one past it: a picture's size as decoded, a picture as the show
// holds it (what the player unpacks), an animated GIF's frames, and an
// applet's start (its lines, labels and stack).
#include <gtest/gtest.h>

#include <string>

#include "make/import.h"
#include "platform/limits.h"
#include "read/inspect.h"
#include "read/verdict.h"

namespace {

struct SIZECASE {
    const char* name;
    int width, height, bits;
    bool refused;
};

TEST(BuilderLimits, PicturesAsDecoded)
{
    const SIZECASE cases[] = {
        {"one pixel", 1, 1, 24, false},
        {"no pixels", 0, 5, 24, true},
        {"side at the limit", INPUT_PICTURE_MAX_SIDE, 10, 24, false},
        {"side past the limit", INPUT_PICTURE_MAX_SIDE + 1, 10, 24, true},
        {"pixels at the limit", 20000, 10000, 24, false},
        {"pixels past the limit", 20000, 10001, 24, true},
    };
    for (const SIZECASE& c : cases)
        EXPECT_EQ(!InputPictureProblem(c.width, c.height).empty(), c.refused) << c.name;
}

TEST(BuilderLimits, PicturesAsTheShowHoldsThem)
{
    // 40 header bytes and rows of 24 bytes (8 pixels of 24 bits): the
    // payload meets the limit exactly at 11184809 rows.
    ASSERT_EQ(DibBytesFor(8, 11184809, 24), MAX_INFLATED_SIZE);
    // 40 header bytes, 1024 of colour table and rows of 4 bytes at 8 bits.
    const int rows8 = static_cast<int>((MAX_INFLATED_SIZE - 40 - 1024) / 4);
    ASSERT_EQ(DibBytesFor(4, rows8, 8), MAX_INFLATED_SIZE);
    const SIZECASE cases[] = {
        {"24 bits at the limit", 8, 11184809, 24, false},
        {"24 bits past the limit", 8, 11184810, 24, true},
        {"8 bits at the limit", 4, rows8, 8, false},
        {"8 bits past the limit", 4, rows8 + 1, 8, true},
        {"12000 x 8000 kept", 12000, 8000, 24, true},
        {"12000 x 8000 at 8 bits", 12000, 8000, 8, false},
    };
    for (const SIZECASE& c : cases)
        EXPECT_EQ(!PictureSizeProblem(c.width, c.height, c.bits).empty(), c.refused) << c.name;
    EXPECT_NE(PictureSizeProblem(12000, 8000, 24).find("275 MiB, more than the 256 MiB the player unpacks"),
              std::string::npos)
        << PictureSizeProblem(12000, 8000, 24);
}

TEST(BuilderLimits, AnimatedGifs)
{
    // A frame of 640 x 421 takes its record, its DIB and at most 3 bytes of
    // alignment: 332 of them fit.
    const SIZECASE cases[] = {
        {"side at the limit", ANIMATION_MAX_SIDE, 1, 1, false},
        {"side past the limit", ANIMATION_MAX_SIDE + 1, 1, 1, true},
        {"height past the limit", 1, ANIMATION_MAX_SIDE + 1, 1, true},
        {"frames at the limit", 1, 1, INPUT_GIF_MAX_FRAMES, false},
        {"frames past the limit", 1, 1, INPUT_GIF_MAX_FRAMES + 1, true},
        {"unpacked bytes at the limit", 640, 421, 332, false},
        {"unpacked bytes past the limit", 640, 421, 333, true},
    };
    for (const SIZECASE& c : cases)
        EXPECT_EQ(!GifProblem(c.width, c.height, c.bits).empty(), c.refused) << c.name;
    EXPECT_NE(GifProblem(640, 421, 783).find("783 frames of 640 x 421 unpack to 604 MiB, more than the 256 MiB the "
                                             "player unpacks: 332 frames of this size fit"),
              std::string::npos)
        << GifProblem(640, 421, 783);
}

// A label name of four letters for each number: no two agree in their
// first four bytes.
std::string Labels(int count)
{
    std::string script;
    for (int i = 0; i < count; ++i) {
        script += ':';
        for (int d = 0, n = i; d < 4; ++d, n /= 26)
            script += static_cast<char>('a' + n % 26);
        script += '\n';
    }
    return script;
}

TEST(BuilderLimits, AppletsStart)
{
    const struct {
        const char* name;
        std::string script;
        int32_t stack;
        bool refused;
    } cases[] = {
        {"lines at the limit", std::string(APPLET_MAX_LINES, '\n'), 0, false},
        {"lines past the limit", std::string(APPLET_MAX_LINES + 1, '\n'), 0, true},
        {"labels at the limit", Labels(APPLET_MAX_LABELS), 0, false},
        {"labels past the limit", Labels(APPLET_MAX_LABELS + 1), 0, true},
        {"stack at the limit", "end()\n", APPLET_MAX_STACK, false},
        {"stack past the limit", "end()\n", APPLET_MAX_STACK + 1, true},
        {"a label twice", ":here\n:here\n", 0, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(!AppletProblem(c.script, c.stack).empty(), c.refused) << c.name << ": " << AppletProblem(c.script, c.stack);
    EXPECT_EQ(AppletProblem(":here\n:here\n", 0), "the applet cannot start: Label previously declared");
}

// The inspector walks as many blocks as the player loads, and says so of
// one more.
TEST(InspectorLimits, BlockCount)
{
    for (const int blocks : {SHOW_MAX_BLOCKS, SHOW_MAX_BLOCKS + 1}) {
        SCOPED_TRACE(blocks);
        SHOWWRITER writer;
        ShowWriterBegin(&writer);
        ShowWriteHead(&writer, ShowDefaultHead("blocks", 0));
        for (int i = 0; i < blocks; ++i)
            ShowWriteText(&writer, SCRTEXT{}, "");
        SHOWLAYOUT layout;
        const bool walked = InspectShow(ShowWriterFinish(&writer), &layout);
        EXPECT_EQ(walked, blocks <= SHOW_MAX_BLOCKS) << layout.problem;
        if (!walked) {
            EXPECT_NE(layout.problem.find("more than 16384 blocks"), std::string::npos) << layout.problem;
        }
    }
}

}  // namespace
