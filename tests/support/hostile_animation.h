// Animation payloads that a hostile show could carry: every record and every
// frame lies within the payload and is a valid picture, but frames share
// bytes with the records or with each other. On a palette display the
// first frame is stored back reduced over its own bytes, which would then
// rewrite what it shares.
#pragma once

#include <cstring>

#include "show/writer.h"

namespace hostile_animation {

inline ShowBytes Picture24(int side)
{
    return ShowPaintDib(side, side, nullptr, 24, [](int x, int y) { return RGB(x * 6, y * 6, 255 - x); });
}

// One frame whose packed DIB starts inside its own record (in the bytes the
// player does not read), so that the record's tail is the DIB's header.
inline ShowBytes FrameOverTheRecords()
{
    const ShowBytes dib = Picture24(40);
    ANIMPAYLOAD header{};
    header.width = header.height = 40;
    header.frameCount = 1;
    ANIMFRAME record{};
    record.imageOffset = sizeof header + offsetof(ANIMFRAME, unread2);
    record.delay = 10;
    ShowBytes bytes(record.imageOffset + dib.size());
    std::memcpy(bytes.data(), &header, sizeof header);
    std::memcpy(bytes.data() + sizeof header, &record, sizeof record);
    std::memcpy(bytes.data() + record.imageOffset, dib.data(), dib.size());
    return bytes;
}

// Two frames of 40 x 40 at 24 bits; the second frame's header lies inside
// the first frame's pixels, where the first frame reduced to 8 bits would be
// stored.
inline ShowBytes FrameInsideAnotherFrame()
{
    const ShowBytes first = Picture24(40), second = Picture24(40);
    ANIMPAYLOAD header{};
    header.width = header.height = 40;
    header.frameCount = 2;
    ANIMFRAME records[2] = {};
    records[0].imageOffset = sizeof header + sizeof records;
    records[1].imageOffset = records[0].imageOffset + 40 + 2000;
    records[0].delay = records[1].delay = 10;
    ShowBytes bytes(records[1].imageOffset + second.size());
    std::memcpy(bytes.data(), &header, sizeof header);
    std::memcpy(bytes.data() + sizeof header, records, sizeof records);
    std::memcpy(bytes.data() + records[0].imageOffset, first.data(), first.size());
    std::memcpy(bytes.data() + records[1].imageOffset, second.data(), second.size());
    return bytes;
}

}  // namespace hostile_animation
