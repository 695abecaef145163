// The show's music as the loader keeps it: the playlist of a MUSC block (its
// header and track records; the tracks stay in the show file and are read
// as they play), and the order a pass over it takes.
#pragma once

#include <cstdint>

#include "platform/bytereader.h"
#include "show/format.h"

struct MUSICLIST {
    uint32_t flags;        // MUSC_SHUFFLE
    uint32_t volume;       // percent, 1 to 100
    uint32_t count;
    uint32_t blockAt;      // where the block begins in the show file; track offsets count from it
    MUSCTRACK* tracks;     // `count` records, the list's own (ordinary heap)
};

// The playlist of a MUSC block of `blockSize` bytes at `blockAt` in the
// file, from `head` (its header and as much of its track table as the block
// holds): none when it has no tracks, more than MUSIC_MAX_TRACKS, a table
// past the block, a track of another kind or whose bytes lie outside the
// block's tracks, or memory runs out. The show then plays without music.
MUSICLIST* ReadMusicList(BYTEREADER head, uint32_t blockSize, uint32_t blockAt);
void FreeMusicList(MUSICLIST* list);

// The file position of a track's bytes.
inline uint64_t TrackAt(const MUSICLIST& list, const MUSCTRACK& track) { return uint64_t{list.blockAt} + track.offset; }

// The bytes of the header and track table a block of `trackCount` tracks
// takes.
inline uint64_t MusicTableBytes(uint64_t trackCount) { return MUSC_HEADER_SIZE + trackCount * MUSC_TRACK_SIZE; }
