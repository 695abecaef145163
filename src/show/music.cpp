/*
 * Checks a MUSC block's header and track table against the block's size and builds a heap
 * MUSICLIST that owns a copy of the track records. FreeMusicList releases both allocations. Any
 * failed check, or failed allocation, returns null and releases whatever was already allocated.
 */
#include "show/music.h"

#include <cstring>

#include "platform/limits.h"
#include "platform/memory.h"

MUSICLIST* ReadMusicList(BYTEREADER head, uint32_t blockSize, uint32_t blockAt)
{
    SCRMUSC header{};
    if (!head.Holds(0, MUSC_HEADER_SIZE))
        return nullptr;
    std::memcpy(&header, head.Span(0, MUSC_HEADER_SIZE), MUSC_HEADER_SIZE);
    // The count is widened to 64 bits, so a huge trackCount cannot overflow the table size before
    // it is compared.
    const uint64_t table = MusicTableBytes(header.trackCount);
    if (header.tag != TAG_MUSC || !(header.flags & BLOCK_VALID) || header.trackCount == 0 ||
        header.trackCount > MUSIC_MAX_TRACKS || header.size != blockSize || table > blockSize || !head.Holds(0, table))
        return nullptr;
    auto* list = static_cast<MUSICLIST*>(HeapAllocZeroed(sizeof(MUSICLIST)));
    auto* tracks = static_cast<MUSCTRACK*>(HeapAllocZeroed(header.trackCount * sizeof(MUSCTRACK)));
    if (list == nullptr || tracks == nullptr) {
        HeapRelease(list);
        HeapRelease(tracks);
        return nullptr;
    }
    std::memcpy(tracks, head.Span(MUSC_HEADER_SIZE, table - MUSC_HEADER_SIZE), table - MUSC_HEADER_SIZE);
    for (uint32_t i = 0; i < header.trackCount; ++i) {
        const MUSCTRACK& t = tracks[i];
        // Each track must start after the table and end inside the block. The test compares bytes
        // with blockSize - offset so that offset + bytes cannot wrap.
        if ((t.kind != TAG_MP3 && t.kind != TAG_WAVE) || t.offset < table || t.offset > blockSize ||
            t.bytes > blockSize - t.offset) {
            HeapRelease(list);
            HeapRelease(tracks);
            return nullptr;
        }
    }
    list->flags = header.flags & MUSC_SHUFFLE;
    // A volume of 0 or over 100 falls back to full volume.
    list->volume = header.volume == 0 || header.volume > 100 ? 100 : header.volume;
    list->count = header.trackCount;
    list->blockAt = blockAt;
    list->tracks = tracks;
    return list;
}

void FreeMusicList(MUSICLIST* list)
{
    if (list == nullptr)
        return;
    HeapRelease(list->tracks);
    HeapRelease(list);
}
