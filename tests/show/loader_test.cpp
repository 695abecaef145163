/*
 * Tests LoadScrFile and LoadHeaderBlock on shows built in memory with SHOWWRITER, some then
 * damaged at computed offsets. The Loader fixture lowers inflateLimit to 1 MiB and counts live
 * movable blocks. TearDown restores the limit, frees the set and checks that nothing leaked. A
 * table of cases gives each show's load result, the item count afterwards and how many on-demand
 * payloads are refused when read. Further tests cover block numbering, payload contents, reads in
 * steps, fitting pictures to a display, the block limit, applet objects and the HEAD preview.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "imaging/dib.h"
#include "platform/guards.h"
#include "platform/limits.h"
#include "player/payloads.h"
#include "show/blockstore.h"
#include "show/compress.h"
#include "show/loader.h"
#include "show/objects.h"
#include "show/payload.h"
#include "support/show_fixture.h"
#include "support/test_window.h"

#include <zlib.h>

namespace {

ShowBytes Finish(SHOWWRITER& w) { return ShowWriterFinish(&w); }

// The HEAD is written with a fixed title and background colour, and with a preview only when one
// is given.
SHOWWRITER Begin(const ShowBytes* preview = nullptr)
{
    SHOWWRITER w;
    ShowWriterBegin(&w);
    ShowWriteHead(&w, ShowDefaultHead("Loader test", 0x00402010), preview);
    return w;
}

// Overwrites four bytes at `at` in host byte order.
void PutU32(ShowBytes& show, size_t at, uint32_t value) { std::memcpy(show.data() + at, &value, 4); }

// Offset of the n-th block after HEAD in a finished show without preview.
size_t BlockAt(const ShowBytes& show, int n)
{
    // Starts after the HEAD header and skips n blocks by each block's size field at offset 4. This
    // assumes that size covers the block's header and its payload. For n = 0, the result is
    // HEAD_HEADER_SIZE.
    size_t at = HEAD_HEADER_SIZE;
    for (int i = 0; i < n; ++i) {
        uint32_t size;
        std::memcpy(&size, show.data() + at + 4, 4);
        at += size;
    }
    return at;
}

// Small enough that a show can exceed it with a stream of a few kilobytes.
constexpr unsigned long TEST_INFLATE_LIMIT = 1 << 20;

class Loader : public testing::Test {
protected:
    void SetUp() override
    {
        std::memset(&set, 0, sizeof set);
        liveBefore = LiveMovableBlocks();
        // The inflate bound, lowered so that shows can reach it cheaply.
        inflateLimit = TEST_INFLATE_LIMIT;
    }
    void TearDown() override
    {
        // The limit is restored before the set is freed, so a failed check cannot leave it
        // lowered.
        inflateLimit = MAX_INFLATED_SIZE;
        FreeBlocks(w.window, &set);
        if (liveBefore >= 0) {
            EXPECT_EQ(LiveMovableBlocks(), liveBefore) << "movable blocks left behind";
        }
    }

    // Writes the show to the fixture's file and loads it into the list; the result is 1 on success
    // and 0 on failure.
    int Load(const ShowBytes& show) { return LoadScrFile(w.list, &set, file.Write(show).c_str()); }
    LRESULT Count() { return SendMessageA(w.list, LB_GETCOUNT, 0, 0); }
    BLOCK Block(int index)
    {
        // Value-initialised, so a failed GetBlock yields a zeroed record as well as a test
        // failure.
        BLOCK b{};
        EXPECT_EQ(GetBlock(w.list, index, &b), 1) << index;
        return b;
    }

    TestWindow w;
    BLOCKSET set;
    ShowFileFixture file{testing::UnitTest::GetInstance()->current_test_info()->name()};
    long liveBefore = 0;
};

// One load scenario: a builder for the show, LoadScrFile's expected result, and the counts
// described on each field.
struct LoadCase {
    const char* name;
    std::function<ShowBytes()> show;
    int result;
    int items;        // blocks in the list afterwards, failed loads included
    int refused = 0;  // payloads read on demand that their block refuses when it starts
};

const LoadCase loadCases[] = {
    {"head_only",
     [] {
         SHOWWRITER w = Begin();
         return Finish(w);
     },
     1, 1},
    {"every_known_type",
     [] {
         SHOWWRITER w = Begin();
         ShowWriteImage(&w, ImageHeader(), DibBytes(10, 10, 8), true);
         ShowWriteText(&w, TextHeader(), "Hello");
         ShowWriteSound(&w, SoundHeader(), ShowBytes(40, 1));
         ShowWriteApplet(&w, AppletHeader(), {{1, TAG_PICT, DibBytes(4, 4, 24)}}, {{2, TAG_MIDI, ShowBytes(9, 3)}},
                         "end()\n", true);
         ShowWriteAnimation(&w, AnimationHeader(), ShowBytes(100, 7), true);
         return Finish(w);
     },
     1, 6},
    {"unknown_block_is_skipped",
     [] {
         SHOWWRITER w = Begin();
         ShowWriteImage(&w, ImageHeader(), DibBytes(4, 4, 8), false);
         // An unknown but valid block is stepped over; neither it nor the second HEAD becomes an
         // item, so only HEAD, IMAG and TEXT remain.
         SCRBLOCKHEADER unknown{MakeTag("XXXX"), 0, BLOCK_VALID};
         ShowWriteRaw(&w, &unknown, sizeof unknown, ShowBytes(20, 0xEE));
         // A second HEAD is an unknown block too.
         SCRHEAD head = ShowDefaultHead("second", 0);
         ShowWriteRaw(&w, &head, sizeof head, {});
         ShowWriteText(&w, TextHeader(), "after");
         return Finish(w);
     },
     1, 3},
    {"zero_size_unknown_ends_the_walk",
     [] {
         SHOWWRITER w = Begin();
         ShowWriteImage(&w, ImageHeader(), DibBytes(4, 4, 8), false);
         // The load still succeeds, with HEAD and IMAG, and the 50 bytes after the zero-size block
         // are never read.
         SCRBLOCKHEADER stop{MakeTag("STOP"), 0, 0};
         ShowWriteRaw(&w, &stop, sizeof stop, ShowBytes(50, 0xFF), false);
         return Finish(w);
     },
     1, 2},
    {"endb_in_the_middle_ends_the_walk",
     [] {
         SHOWWRITER w = Begin();
         // The text after the early ENDB is never reached, yet the load succeeds with HEAD alone.
         SCRENDB early{};
         early.tag = TAG_ENDB;
         ShowWriteRaw(&w, &early, sizeof early, {});
         ShowWriteText(&w, TextHeader(), "never read");
         return Finish(w);
     },
     1, 1},
    {"known_block_smaller_than_its_header",
     [] {
         SHOWWRITER w = Begin();
         ShowWriteText(&w, TextHeader(), "first");
         ShowWriteImage(&w, ImageHeader(), DibBytes(4, 4, 8), false);
         ShowBytes show = Finish(w);
         // Block 1 is the IMAG, and 80 is below its 84-byte header. The load fails, but HEAD and
         // TEXT stay listed.
         PutU32(show, BlockAt(show, 1) + 4, 80);
         return show;
     },
     0, 2},
    {"short_compressed_stream_is_accepted",
     [] {
         SHOWWRITER w = Begin();
         ShowBytes stream;
         ShowCompress(DibBytes(8, 8, 24), &stream);
         // The walk moves on by the stored size, not by where the stream ends, so the text after
         // it is still found.
         stream.resize(stream.size() + 100, 0xAB);  // more stored than the stream needs
         SCRIMAG image = ImageHeader();
         image.tag = TAG_IMAG;
         image.flags = BLOCK_VALID | BLOCK_COMPRESSED;
         ShowWriteRaw(&w, &image, sizeof image, stream);
         ShowWriteText(&w, TextHeader(), "still found");
         return Finish(w);
     },
     1, 3},
    {"walk_runs_into_the_end_of_the_file",
     [] {
         SHOWWRITER w = Begin();
         ShowWriteText(&w, TextHeader(), "x");
         ShowBytes show = Finish(w);
         // The text block swallows the trailer: the next block would start
         // at the end of the file.
         PutU32(show, BlockAt(show, 0) + 4, TEXT_HEADER_SIZE + 2 + ENDB_HEADER_SIZE);
         return show;
     },
     0, 2},
    {"block_running_past_the_file",
     [] {
         SHOWWRITER w = Begin();
         ShowWriteSound(&w, SoundHeader(), ShowBytes(10, 0));
         ShowBytes show = Finish(w);
         // The sound block claims far more bytes than the file holds, so it is refused and never
         // listed.
         PutU32(show, BlockAt(show, 0) + 4, 0x7FFFFF00);
         return show;
     },
     0, 1},
    {"tiny_unknown_block_breaks_the_chain",
     [] {
         SHOWWRITER w = Begin();
         // A size of 4 is smaller than a block header, so the walk cannot advance and the load
         // fails.
         SCRBLOCKHEADER tiny{MakeTag("tiny"), 4, 0};
         ShowWriteRaw(&w, &tiny, sizeof tiny, {}, false);
         return Finish(w);
     },
     0, 1},
    {"no_trailer",
     [] {
         SHOWWRITER w = Begin();
         ShowBytes show = Finish(w);
         // Without the trailer, nothing is listed, not even HEAD, so the trailer is checked before
         // any block is added.
         show.resize(show.size() - ENDB_HEADER_SIZE);
         return show;
     },
     0, 0},
    {"empty_file", [] { return ShowBytes{}; }, 0, 0},
    {"show_length_beyond_the_file",
     [] {
         SHOWWRITER w = Begin();
         ShowBytes show = Finish(w);
         // The trailer keeps the show length XORed with SHOWLENGTH_MASK; here it names a length
         // far past the file.
         PutU32(show, show.size() - ENDB_HEADER_SIZE + 12, 0x00FFFFFF ^ SHOWLENGTH_MASK);
         return show;
     },
     0, 0},
    {"header_changed_after_the_crc",
     [] {
         SHOWWRITER w = Begin();
         ShowBytes show = Finish(w);
         // Byte 1500 lies inside the 2148-byte HEAD header, so the CRC kept in the trailer no
         // longer matches.
         show[1500] ^= 1;
         return show;
     },
     0, 0},
    {"head_size_below_its_header",
     [] {
         SHOWWRITER w = Begin();
         ShowBytes show = Finish(w);
         // The size field is at offset 4 of HEAD; the CRC in the trailer is recomputed, so only
         // the size check can refuse the show.
         PutU32(show, 4, 100);
         // The CRC covers the size: make it match again.
         PutU32(show, show.size() - ENDB_HEADER_SIZE + 16,
                static_cast<uint32_t>(crc32(0, show.data(), HEAD_HEADER_SIZE)) ^ HEADERCRC_MASK);
         return show;
     },
     0, 0},
    {"preview_flag_without_head_flag",
     [] {
         SHOWWRITER w;
         ShowWriterBegin(&w);
         SCRHEAD head = ShowDefaultHead("x", 0);
         // hasPreview is set by hand while no preview is written.
         head.hasPreview = 1;
         ShowWriteHead(&w, head);
         return Finish(w);
     },
     0, 0},
    {"preview_of_32_bits",
     [] {
         ShowBytes preview = DibBytes(4, 4, 24);
         // Offset 14 of the bitmap header is the bit count, so the preview claims 32 bits per
         // pixel.
         preview[14] = 32;
         SHOWWRITER w = Begin(&preview);
         return Finish(w);
     },
     0, 0},
    {"preview_without_columns",
     [] {
         ShowBytes preview = DibBytes(4, 4, 1);
         // Width 0 and an enormous height.
         PutU32(preview, 4, 0);
         PutU32(preview, 8, 1684366707);  // rows of no bytes, a billion of them
         SHOWWRITER w = Begin(&preview);
         return Finish(w);
     },
     0, 0},
    {"preview_larger_than_its_block",
     [] {
         ShowBytes preview = DibBytes(4, 4, 8);
         // Height at offset 8 is raised far beyond what the HEAD block holds.
         PutU32(preview, 8, 400000);  // rows far beyond the HEAD block
         SHOWWRITER w = Begin(&preview);
         return Finish(w);
     },
     0, 0},
    {"picture_rows_beyond_the_block",
     [] {
         SHOWWRITER w = Begin();
         ShowWriteText(&w, TextHeader(), "kept");
         ShowBytes dib = DibBytes(16, 16, 8);
         // The header claims 17 rows while 16 are stored. The show loads, and the picture is
         // refused when read.
         PutU32(dib, 8, 17);
         ShowWriteImage(&w, ImageHeader(), dib, true);
         return Finish(w);
     },
     1, 3, 1},
    {"picture_without_rows",
     [] {
         SHOWWRITER w = Begin();
         ShowBytes dib = DibBytes(16, 1, 24);
         // A huge width with no rows; the show loads, and the picture is refused on read.
         PutU32(dib, 4, 0x7FFFFFFF);
         PutU32(dib, 8, 0);
         ShowWriteImage(&w, ImageHeader(), dib, false);
         return Finish(w);
     },
     1, 2, 1},
    {"picture_run_length_encoded",
     [] {
         SHOWWRITER w = Begin();
         ShowBytes dib = DibBytes(16, 16, 8);
         PutU32(dib, 16, 1);  // BI_RLE8
         ShowWriteImage(&w, ImageHeader(), dib, false);
         return Finish(w);
     },
     1, 2, 1},
    {"picture_inflating_past_the_bound",
     [] {
         SHOWWRITER w = Begin();
         SCRIMAG image = ImageHeader();
         image.tag = TAG_IMAG;
         image.flags = BLOCK_VALID | BLOCK_COMPRESSED;
         // The stream inflates to one byte more than the lowered bound, so the picture is refused
         // on read, not at load.
         ShowWriteRaw(&w, &image, sizeof image, ZeroStream(TEST_INFLATE_LIMIT + 1));
         return Finish(w);
     },
     1, 2, 1},
    {"applet_with_four_billion_pictures",
     [] {
         SHOWWRITER w = Begin();
         SCRAPPL applet = AppletHeader();
         applet.tag = TAG_APPL;
         applet.flags = BLOCK_VALID;
         // The 64 payload bytes cannot hold that many picture records, so the load fails, leaving
         // HEAD alone.
         applet.pictureCount = 0xFFFFFFF0u;
         ShowWriteRaw(&w, &applet, sizeof applet, ShowBytes(64, 0));
         return Finish(w);
     },
     0, 1},
    {"applet_object_running_past_its_block",
     [] {
         SHOWWRITER w = Begin();
         ShowWriteApplet(&w, AppletHeader(), {}, {{1, TAG_WAVE, ShowBytes(30, 0)}}, "", false);
         ShowWriteText(&w, TextHeader(), "the next block's bytes must stay out of reach");
         ShowBytes show = Finish(w);
         // The sound record's size field, at offset 4 after the applet header, is set to 100 while
         // 30 bytes are stored, which would reach into the next block.
         PutU32(show, BlockAt(show, 0) + APPL_HEADER_SIZE + 4, 100);
         return show;
     },
     0, 1},
    {"applet_object_with_wrong_tag",
     [] {
         SHOWWRITER w = Begin();
         // A WAVE record sits in the picture list; the tag mismatch fails the load.
         ShowWriteApplet(&w, AppletHeader(), {{1, TAG_WAVE, DibBytes(2, 2, 8)}}, {}, "", false);
         return Finish(w);
     },
     0, 1},
    {"applet_sound_with_picture_tag",
     [] {
         SHOWWRITER w = Begin();
         // The reverse: a PICT record in the sound list.
         ShowWriteApplet(&w, AppletHeader(), {}, {{1, TAG_PICT, ShowBytes(8, 0)}}, "", false);
         return Finish(w);
     },
     0, 1},
    {"applet_picture_that_is_no_picture",
     [] {
         SHOWWRITER w = Begin();
         // The tag is right but the 30 zero bytes are no bitmap, which is found only when the
         // applet's pictures are read.
         ShowWriteApplet(&w, AppletHeader(), {{1, TAG_PICT, ShowBytes(30, 0)}}, {}, "", true);
         return Finish(w);
     },
     1, 2, 1},
    {"corrupt_compressed_animation",
     [] {
         SHOWWRITER w = Begin();
         ShowWriteAnimation(&w, AnimationHeader(), ShowBytes(1000, 9), true);
         ShowBytes show = Finish(w);
         // Eight bytes just past the two-byte zlib header are inverted; the load succeeds, and the
         // read refuses the animation.
         for (size_t i = 0; i < 8; ++i)
             show[BlockAt(show, 0) + ANIM_HEADER_SIZE + 2 + i] ^= 0xFF;
         return show;
     },
     1, 2, 1},
};

// What the loader reads it checks at load; what stays in the file until its
// block starts (pictures, animations, applet pictures) is checked when it is
// read: a damaged payload is refused then, and the show still loads.
TEST_F(Loader, Cases)
{
    // A case's items after HEAD are read only when its load succeeded. Images and animations go
    // through ReadyBlockPayload with no display, and applets through ReadAppletPictures.
    for (const LoadCase& c : loadCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Load(c.show()), c.result);
        EXPECT_EQ(Count(), c.items);
        int refused = 0;
        for (int i = 1; c.result == 1 && i < Count(); ++i) {
            BLOCK b = Block(i);
            if (b.tag == TAG_IMAG || b.tag == TAG_ANIM) {
                HGLOBAL payload = ReadyBlockPayload(&set, b, 0, 0);
                refused += payload == nullptr;
                MovableFree(payload);
            } else if (b.tag == TAG_APPL) {
                refused += !ReadAppletPictures(&set, b);
                FreeAppletPictures(b);
            }
        }
        EXPECT_EQ(refused, c.refused);
        // The set is freed and leaks are checked per case, since SetUp and TearDown run only once
        // for the whole loop.
        FreeBlocks(w.window, &set);
        if (liveBefore >= 0) {
            EXPECT_EQ(LiveMovableBlocks(), liveBefore) << "movable blocks left behind";
        }
    }
}

// Every block type with bit 0 of its flags clear makes the show unreadable.
TEST_F(Loader, InvalidFlagFailsEveryKnownType)
{
    // One pass each for image, text, sound, applet and animation.
    for (int type = 0; type < 5; ++type) {
        SHOWWRITER writer = Begin();
        switch (type) {
        case 0: ShowWriteImage(&writer, ImageHeader(), DibBytes(2, 2, 8), false); break;
        case 1: ShowWriteText(&writer, TextHeader(), "t"); break;
        case 2: ShowWriteSound(&writer, SoundHeader(), ShowBytes(4, 0)); break;
        case 3: ShowWriteApplet(&writer, AppletHeader(), {}, {}, "end()", false); break;
        default: ShowWriteAnimation(&writer, AnimationHeader(), ShowBytes(4, 0), false); break;
        }
        ShowBytes show = Finish(writer);
        // Byte 8 is the low byte of the first block's flags; clearing BLOCK_VALID leaves the rest
        // of the show intact.
        show[BlockAt(show, 0) + 8] &= ~BLOCK_VALID;
        EXPECT_EQ(Load(show), 0) << type;
        // Only HEAD is listed; the block with its valid flag clear is not added.
        EXPECT_EQ(Count(), 1) << type;
        FreeBlocks(w.window, &set);
    }
}

TEST_F(Loader, UnknownBlocksTakeNoNumber)
{
    SHOWWRITER writer = Begin();
    ShowWriteText(&writer, TextHeader(), "zero");
    SCRBLOCKHEADER unknown{MakeTag("junk"), 0, BLOCK_VALID};
    ShowWriteRaw(&writer, &unknown, sizeof unknown, ShowBytes(10, 0));
    ShowWriteText(&writer, TextHeader(), "one");
    ShowWriteSound(&writer, SoundHeader(TAG_MIDI), ShowBytes(4, 0));
    ASSERT_EQ(Load(Finish(writer)), 1);
    ASSERT_EQ(Count(), 4);
    // HEAD and the first text both take number 0. The unknown block takes neither an item nor a
    // number, so the texts and the MIDI sound after it count 0, 1, 2.
    EXPECT_EQ(Block(0).number, 0);
    EXPECT_EQ(Block(0).tag, TAG_HEAD);
    EXPECT_EQ(Block(1).number, 0);
    EXPECT_EQ(Block(2).number, 1);
    EXPECT_EQ(Block(3).number, 2);
    EXPECT_EQ(Block(3).sond.kind, TAG_MIDI);
    EXPECT_EQ(std::string(set.fileName), file.path());
}

TEST_F(Loader, PayloadsArriveAsStoredOrInflated)
{
    const ShowBytes dib = DibBytes(33, 7, 24);
    const ShowBytes anim(500, 0x42);
    SHOWWRITER writer = Begin();
    // ImageHeader(5, 3) sets the image's effectIn and effectOut, checked below.
    ShowWriteImage(&writer, ImageHeader(5, 3), dib, true);
    ShowWriteImage(&writer, ImageHeader(), dib, false);
    ShowWriteText(&writer, TextHeader(), "");
    ShowWriteSound(&writer, SoundHeader(), ShowBytes(77, 5));
    ShowWriteAnimation(&writer, AnimationHeader(), anim, true);
    ASSERT_EQ(Load(Finish(writer)), 1);

    auto bytes = [](HGLOBAL mem) {
        GlobalLockGuard<uint8_t> p(mem);
        return ShowBytes(p.get(), p.get() + GlobalSize(mem));
    };
    // Pictures and animations are read when their block starts.
    auto read = [&](int index) {
        // Each read returns a new block, which is freed once its bytes are copied.
        HGLOBAL payload = ReadBlockPayload(&set, Block(index));
        const ShowBytes b = bytes(payload);
        MovableFree(payload);
        return b;
    };
    BLOCK image = Block(1);
    EXPECT_EQ(image.imag.effectIn, 5);
    EXPECT_EQ(image.imag.effectOut, 3);
    EXPECT_EQ(image.payload, nullptr) << "no picture is read at load";
    EXPECT_TRUE(read(1) == dib);
    EXPECT_TRUE(read(2) == dib);
    // An empty text becomes 16 zero bytes after its own terminator.
    EXPECT_TRUE(bytes(Block(3).payload) == ShowBytes(17, 0));
    EXPECT_TRUE(bytes(Block(4).payload) == ShowBytes(77, 5));
    // The animation's payload, like the pictures', is null at load.
    EXPECT_EQ(Block(5).payload, nullptr);
    EXPECT_TRUE(read(5) == anim);
    // On-demand reads depend on this: the file stays open in the set after the load.
    EXPECT_EQ(set.showFileOpen, 1) << "the show file stays open for the saver's life";
}

// A read in steps, as the next picture is made ready while a slide waits,
// gives what a read at once gives.
TEST_F(Loader, ReadsInStepsGiveTheSamePayload)
{
    // The same 24-bit picture is written twice, once with true and once with false, and both
    // readers must rebuild it exactly.
    const ShowBytes dib = DibBytes(300, 200, 24);
    SHOWWRITER writer = Begin();
    ShowWriteImage(&writer, ImageHeader(), dib, true);
    ShowWriteImage(&writer, ImageHeader(), dib, false);
    ASSERT_EQ(Load(Finish(writer)), 1);
    for (int index : {1, 2}) {
        SCOPED_TRACE(index);
        const BLOCK b = Block(index);
        // The reader carries the item index it was started with.
        PAYLOADREADER* reader = StartPayloadReader(&set, BlockPayloadPlace(b), index);
        ASSERT_NE(reader, nullptr);
        EXPECT_EQ(PayloadReaderIndex(reader), index);
        int steps = 0;
        // With a step argument of 1000, this picture takes more than five steps.
        while (StepPayloadReader(&set, reader, 1000))
            ++steps;
        EXPECT_GT(steps, 5);
        // Finishing hands over the payload as a new block, which the test frees.
        HGLOBAL payload = FinishPayloadReader(&set, reader);
        ASSERT_NE(payload, nullptr);
        {
            GlobalLockGuard<uint8_t> p(payload);
            EXPECT_TRUE(ShowBytes(p.get(), p.get() + GlobalSize(payload)) == dib);
        }
        MovableFree(payload);
    }
    // A reader given up half way leaves nothing behind.
    PAYLOADREADER* reader = StartPayloadReader(&set, BlockPayloadPlace(Block(1)), 1);
    // The TearDown leak check proves FreePayloadReader released the half-read state.
    StepPayloadReader(&set, reader, 1000);
    FreePayloadReader(reader);
}

// A picture that asks to be fitted comes out at the size it takes on the
// set's display, keeping its shape (fill: covering it); without a display,
// as the tools read it, and when it cannot be scaled, as stored.
TEST_F(Loader, FittedPicturesTakeTheirSizeOnTheDisplay)
{
    // The full bound is needed here, since the largest scaled picture, 4320 by 2160 at 24 bits,
    // exceeds 1 MiB.
    inflateLimit = MAX_INFLATED_SIZE;
    SCRIMAG fit = ImageHeader(), fill = ImageHeader(), both = ImageHeader();
    fit.flags = IMAG_FIT;
    fill.flags = IMAG_FILL;
    both.flags = IMAG_FIT | IMAG_FILL;
    SHOWWRITER writer = Begin();
    ShowWriteImage(&writer, fit, DibBytes(400, 300, 24), true);
    ShowWriteImage(&writer, fill, DibBytes(400, 200, 8), true);
    ShowWriteImage(&writer, both, DibBytes(400, 200, 24), false);
    ShowWriteImage(&writer, ImageHeader(), DibBytes(400, 200, 24), false);
    ASSERT_EQ(Load(Finish(writer)), 1);
    // Fit keeps the smaller scale: 400x300 on 1920x1080 scales by min(4.8, 3.6) = 3.6 and gives
    // 1440x1080. Fill, alone or with fit, takes the larger: 400x200 on 1024x768 scales by
    // max(2.56, 3.84) = 3.84 and gives 1536x768. A 0x0 display and the unflagged block 4 keep
    // their stored size.
    const struct {
        int displayWidth, displayHeight;
        int sizes[4][2];   // of blocks 1 to 4
    } displays[] = {
        {0, 0, {{400, 300}, {400, 200}, {400, 200}, {400, 200}}},
        {1024, 768, {{1024, 768}, {1536, 768}, {1536, 768}, {400, 200}}},
        {1920, 1080, {{1440, 1080}, {2160, 1080}, {2160, 1080}, {400, 200}}},
        {3840, 2160, {{2880, 2160}, {4320, 2160}, {4320, 2160}, {400, 200}}},
    };
    for (const auto& d : displays) {
        SCOPED_TRACE(testing::Message() << "display " << d.displayWidth << "x" << d.displayHeight);
        for (int index = 1; index <= 4; ++index) {
            // The guard frees each payload at the end of its iteration.
            GlobalBlockGuard payload(ReadyBlockPayload(&set, Block(index), d.displayWidth, d.displayHeight));
            int w = 0, h = 0, bits = 0;
            ASSERT_TRUE(GetBitmapDimensions(payload.get(), &w, &h, &bits, nullptr)) << index;
            EXPECT_EQ(w, d.sizes[index - 1][0]) << index;
            EXPECT_EQ(h, d.sizes[index - 1][1]) << index;
            EXPECT_TRUE(DibIsValid(payload.get()));
            const bool scaled = w != 400 || h != (index == 1 ? 300 : 200);
            // Scaled pictures come out at 24 bits; unscaled ones keep their stored depth, which is
            // 8 only for block 2.
            EXPECT_EQ(bits, scaled || index == 4 || index == 1 || index == 3 ? 24 : 8) << index;
        }
    }
    // Too large to scale within the inflate limit: shown as stored.
    inflateLimit = 4u << 20;
    // At 4 MiB, the 2880 by 2160 scaling needs about 18.7 MB at 24 bits, so the 400x300 picture
    // comes back as stored.
    GlobalBlockGuard stored(ReadyBlockPayload(&set, Block(1), 3840, 2160));
    int w = 0, h = 0;
    ASSERT_TRUE(GetBitmapDimensions(stored.get(), &w, &h, nullptr, nullptr));
    EXPECT_EQ(w, 400);
    EXPECT_EQ(h, 300);
}

// A show may hold SHOW_MAX_BLOCKS blocks after its HEAD block, of known
// types or not; one more and it is refused.
TEST_F(Loader, BlockCountLimit)
{
    for (const bool known : {true, false})
        for (const int blocks : {SHOW_MAX_BLOCKS, SHOW_MAX_BLOCKS + 1}) {
            SCOPED_TRACE(testing::Message() << blocks << (known ? " texts" : " blocks of an unknown type"));
            SHOWWRITER writer = Begin();
            ShowWriteText(&writer, TextHeader(), "");
            // One text is written first, then blocks minus one more, so exactly `blocks` follow
            // HEAD.
            for (int i = 1; i < blocks; ++i) {
                if (known) {
                    ShowWriteText(&writer, TextHeader(), "");
                } else {
                    SCRBLOCKHEADER unknown{};
                    unknown.tag = 0x4B4E5558;   // "XUNK"
                    ShowWriteRaw(&writer, &unknown, sizeof unknown, {});
                }
            }
            // Unknown blocks are counted toward the limit just as known ones are.
            EXPECT_EQ(Load(Finish(writer)), blocks <= SHOW_MAX_BLOCKS ? 1 : 0);
            FreeBlocks(w.window, &set);
        }
}

TEST_F(Loader, AppletObjectsKeepNumbersAndInflatedSizes)
{
    const ShowBytes picture = DibBytes(20, 10, 8);
    SHOWWRITER writer = Begin();
    ShowWriteApplet(&writer, AppletHeader(), {{7, TAG_PICT, picture}, {3, TAG_PICT, DibBytes(2, 2, 1)}},
                    {{9, TAG_WAVE, ShowBytes(20, 1)}}, "print(\"hi\")\nend()\n", true);
    ASSERT_EQ(Load(Finish(writer)), 1);
    BLOCK applet = Block(1);
    ASSERT_EQ(applet.pictureCount, 2);
    ASSERT_EQ(applet.soundCount, 1);
    APPLETOBJECT object;
    // Before ReadAppletPictures, a picture record has no data, yet its tag and number are already
    // filled in.
    EXPECT_EQ(GetAppletObject(applet.pictures, 0, &object), nullptr) << "pictures are read when their applet starts";
    EXPECT_EQ(object.tag, TAG_PICT);
    EXPECT_EQ(object.number, 7);
    ASSERT_TRUE(ReadAppletPictures(&set, applet));
    // The lookup is by object number, not position; it returns 1 when found.
    ASSERT_EQ(FindNumberedAppletObject(&object, applet.pictures, applet.pictureCount, 7), 1);
    EXPECT_EQ(object.size, picture.size()) << "the inflated size";
    EXPECT_EQ(GlobalSize(object.data), picture.size());
    FreeAppletPictures(applet);
    // After FreeAppletPictures, the record is back to having no data.
    EXPECT_EQ(GetAppletObject(applet.pictures, 0, &object), nullptr) << "freed with its applet";
    // Sound objects are loaded with the applet, unlike its pictures.
    ASSERT_EQ(FindNumberedAppletObject(&object, applet.sounds, applet.soundCount, 9), 1);
    EXPECT_EQ(object.size, 20u);
    GlobalLockGuard<char> script(applet.payload);
    EXPECT_STREQ(script.get(), "print(\"hi\")\nend()\n");
}

// With no object records, the whole payload is kept as the script.
TEST_F(Loader, AppletWithoutObjectsHasTheWholePayloadAsScript)
{
    SHOWWRITER writer = Begin();
    ShowWriteApplet(&writer, AppletHeader(), {}, {}, "goto(:top)", false);
    ASSERT_EQ(Load(Finish(writer)), 1);
    BLOCK applet = Block(1);
    EXPECT_EQ(applet.pictures, nullptr);
    GlobalLockGuard<char> script(applet.payload);
    EXPECT_STREQ(script.get(), "goto(:top)");
}

TEST_F(Loader, BlocksBeforeAFailureStay)
{
    SHOWWRITER writer = Begin();
    ShowWriteText(&writer, TextHeader(), "one");
    ShowWriteApplet(&writer, AppletHeader(), {{1, TAG_PICT, DibBytes(3, 3, 8)}}, {{1, TAG_WAVE, ShowBytes(3, 0)}},
                    "end()", true);
    ShowBytes show = Finish(writer);
    // The applet's sound record carries a wrong tag: the picture read
    // before it is freed again, the text before the applet stays.
    const size_t applet = BlockAt(show, 1);
    uint32_t pictureSize;
    // The first object record's size field, at offset 4, gives the stored picture's length.
    std::memcpy(&pictureSize, show.data() + applet + APPL_HEADER_SIZE + 4, 4);
    // The sound record starts right after the picture record, at its header plus pictureSize; its
    // tag is the first field.
    PutU32(show, applet + APPL_HEADER_SIZE + OBJECT_HEADER_SIZE + pictureSize, MakeTag("XXXX"));
    // The applet is not listed; HEAD and the text before it stay.
    EXPECT_EQ(Load(show), 0);
    EXPECT_EQ(Count(), 2);
    EXPECT_EQ(Block(1).tag, TAG_TEXT);
}

TEST_F(Loader, HeaderBlockWithPreview)
{
    const ShowBytes preview = DibBytes(100, 80, 8);
    SHOWWRITER writer = Begin(&preview);
    ShowWriteText(&writer, TextHeader(), "not read");
    file.Write(Finish(writer));

    BLOCK head;
    // LoadHeaderBlock reads only the HEAD block and its preview, and adds nothing to the list.
    ASSERT_EQ(LoadHeaderBlock(nullptr, &head, file.path().c_str(), nullptr), 1);
    EXPECT_EQ(head.tag, TAG_HEAD);
    EXPECT_STREQ(head.head.title, "Loader test");
    EXPECT_EQ(head.head.backgroundColour, 0x00402010u);
    ASSERT_NE(head.payload, nullptr);
    {
        GlobalLockGuard<uint8_t> p(head.payload);
        ASSERT_EQ(GlobalSize(head.payload), preview.size());
        EXPECT_EQ(std::memcmp(p.get(), preview.data(), preview.size()), 0);
    }
    // DestroyBlock frees the preview the HEAD record owns.
    DestroyBlock(&head);
    EXPECT_EQ(Count(), 0);

    // The full load reads the same preview as the HEAD block's payload.
    ASSERT_EQ(LoadScrFile(w.list, &set, file.path().c_str()), 1);
    // The full load marks the preview and holds a block of the same size.
    EXPECT_EQ(Block(0).head.hasPreview, 1);
    EXPECT_EQ(GlobalSize(Block(0).payload), preview.size());
}

TEST_F(Loader, HeaderBlockFailures)
{
    BLOCK head;
    // A missing file and an empty file both fail.
    EXPECT_EQ(LoadHeaderBlock(nullptr, &head, (testing::TempDir() + "no-such-show.scr").c_str(), nullptr), 0);
    EXPECT_EQ(LoadHeaderBlock(nullptr, &head, file.Write({}).c_str(), nullptr), 0);
    // A null path makes LoadScrFile return 0.
    EXPECT_EQ(LoadScrFile(w.list, &set, nullptr), 0);
}

}  // namespace
