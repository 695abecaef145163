// The saver window playing a show loaded from a file, as the saver loads
// its own: the show is written block by block with the show writer, then
// loaded in place of the fixture's blocks.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>

#include "imaging/display.h"
#include "player/saver_fixture.h"
#include "show/loader.h"
#include "support/show_fixture.h"

namespace saver_fixture {

// A picture block's header: no effects, `holdTime` seconds of wait, moving
// on after one cycle.
inline SCRIMAG Quick(int32_t holdTime = 0)
{
    SCRIMAG header = ImageHeader(EFFECT_NONE, EFFECT_NONE);
    header.holdTime = holdTime;
    return header;
}

inline ShowBytes Bytes(HGLOBAL dib) { return ShowTakeDib(dib); }

// A JPEG picture block: the stream stored as it is.
inline void WriteJpeg(SHOWWRITER* writer, SCRIMAG header, const ShowBytes& jpeg)
{
    header.flags |= IMAG_JPEG;
    ShowWriteImage(writer, header, jpeg, false);
}

class LoadedShow : public Sequencer {
protected:
    void SetUp() override
    {
        Sequencer::SetUp();
        ShowWriterBegin(&writer);
        ShowWriteHead(&writer, ShowDefaultHead("loaded", BACKGROUND));
    }

    void TearDown() override
    {
        Sequencer::TearDown();
        devicebits = 24;
    }

    // Sets flags of the HEAD block written first (before Load).
    void HeadFlags(uint32_t flags)
    {
        uint32_t value = 0;
        std::memcpy(&value, writer.bytes.data() + offsetof(SCRHEAD, flags), sizeof value);
        value |= flags;
        std::memcpy(writer.bytes.data() + offsetof(SCRHEAD, flags), &value, sizeof value);
    }

    // Loads the show written so far in place of the fixture's blocks.
    void Load()
    {
        const std::string& path = file.Write(ShowWriterFinish(&writer));
        BLOCKSET* set = Set();
        FreeBlocks(window, set);
        std::strcpy(set->fileName, path.c_str());
        const int loaded = LoadScrFile(list, set, path.c_str());
        Unlock();
        ASSERT_EQ(loaded, 1);
    }

    // Ticks the current slide until the show moves to another block.
    void UntilNextBlock()
    {
        const int from = Current();
        for (int guard = 0; guard < 10000 && Current() == from; ++guard)
            Tick(TIMER_CELL);
    }

    // The origin of the current picture.
    POINT Origin()
    {
        BLOCK block = Play()->block;
        POINT p{};
        int x = 0, y = 0;
        GetImageOrigin(&x, &y, &block, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
        p.x = x, p.y = y;
        return p;
    }

    SHOWWRITER writer{};
    ShowFileFixture file{"loaded-show"};
};

}  // namespace saver_fixture
