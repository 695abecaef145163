/*
 * Reads a block's stored payload from the open show file into a movable block, either all at once
 * or in budgeted steps between other work. BlockPayloadPlace turns a block header into a
 * PAYLOADPLACE, and StartPayloadReader checks that place and sets up either a raw destination
 * block or an INFLATESTEPS inflater. StepPayloadReader moves a file offset kept in the reader
 * forward, at most 64 KiB per read. FinishPayloadReader reads what is left, hands the payload to
 * the caller and frees the reader. Once a reader exists, a failure only sets its failed flag, so
 * the caller sees it as a null payload at the end.
 */
#include "show/payload.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "imaging/dib.h"
#include "platform/guards.h"
#include "platform/memory.h"
#include "show/compress.h"
#include "show/objects.h"

// A payload on its way from the file: the stored bytes are read a budget at
// a time, into a block of their own (when they are the payload or a JPEG
// stream) or through the inflater.
struct PAYLOADREADER {
    PAYLOADPLACE place;
    int32_t index;
    uint32_t done = 0;            // stored bytes read
    // Once set it is never cleared: every later step returns false and Finish returns no payload.
    bool failed = false;
    HGLOBAL raw = nullptr;        // stored bytes, when not compressed
    // Built with placement new in heap memory, so the destructor is run by hand before that memory
    // is released.
    INFLATESTEPS* inflater = nullptr;

    PAYLOADREADER(PAYLOADPLACE p, int32_t i) : place(p), index(i) {}
    // Frees whatever the reader still owns. FinishPayloadReader nulls raw before this runs when it
    // hands the block on, so that block is not freed here.
    ~PAYLOADREADER()
    {
        if (raw)
            MovableFree(raw);
        if (inflater) {
            inflater->~INFLATESTEPS();
            HeapRelease(inflater);
        }
    }
};

namespace {

// The most bytes read from the file at once, and the size of the stack buffer that feeds the
// inflater.
constexpr uint32_t CHUNK = 64 * 1024;

// Positions are cast to LONG for the seek, which is why callers keep offsets within 0x7FFFFFFF.
bool ReadAt(const BLOCKSET* set, uint32_t at, void* buffer, uint32_t bytes)
{
    if (!set->showFileOpen || _llseek(set->showFile, static_cast<LONG>(at), FILE_BEGIN) != static_cast<LONG>(at))
        return false;
    return _lread(set->showFile, buffer, bytes) == bytes;
}

// A stored length the player takes: within the inflate limit for what is
// read as it is, within 32 bits of file for what is inflated.
bool Readable(PAYLOADPLACE place)
{
    // The subtraction keeps at + stored from wrapping. With stored 0x1000, at may be at most
    // 0x7FFFEFFF, so the payload ends at 0x7FFFFFFF.
    return place.stored > 0 && place.at <= 0x7FFFFFFFu - place.stored &&
           ((place.needs & PAYLOAD_COMPRESSED) || place.stored <= inflateLimit);
}

}  // namespace

PAYLOADPLACE BlockPayloadPlace(const BLOCK& block)
{
    uint32_t needs = 0;
    if (block.tag == TAG_IMAG) {
        const uint32_t flags = block.imag.flags;
        // FILL wins over FIT when both are set, and every IMAG payload is marked as a picture.
        needs = PAYLOAD_PICTURE | ((flags & BLOCK_COMPRESSED) ? PAYLOAD_COMPRESSED : 0) |
                ((flags & IMAG_JPEG) ? PAYLOAD_JPEG : 0) |
                ((flags & IMAG_FILL) ? PAYLOAD_FILL : (flags & IMAG_FIT) ? PAYLOAD_FIT : 0) |
                ((flags & IMAG_MOTION) ? PAYLOAD_MOTION : 0);
        // Only JPEGs carry an orientation. The IMAG field is shifted down to a plain number, then
        // up into PAYLOAD_ORIENTATION, so a field value of 5 becomes 0x500.
        if (flags & IMAG_JPEG)
            needs |= ((flags & IMAG_ORIENTATION) >> IMAG_ORIENTATION_SHIFT) << PAYLOAD_ORIENTATION_SHIFT;
    } else if (block.tag == TAG_ANIM) {
        needs = (block.anim.flags & BLOCK_COMPRESSED) ? PAYLOAD_COMPRESSED : 0;
    } else {
        // Stored 0 makes ReadBlockPayload return none for every other tag.
        return PAYLOADPLACE{0, 0, 0};
    }
    return PAYLOADPLACE{block.payloadAt, block.payloadStored, needs};
}

// Returns null only when there is no set, no open file or no memory for the reader. A bad place or
// a failed allocation gives a reader already marked failed, so callers keep to one path.
PAYLOADREADER* StartPayloadReader(const BLOCKSET* set, PAYLOADPLACE place, int32_t index)
{
    if (set == nullptr || !set->showFileOpen)
        return nullptr;
    void* memory = HeapAllocZeroed(sizeof(PAYLOADREADER));
    if (memory == nullptr)
        return nullptr;
    auto* reader = new (memory) PAYLOADREADER(place, index);
    if (!Readable(place)) {
        reader->failed = true;
    } else if (place.needs & PAYLOAD_COMPRESSED) {
        void* inflater = HeapAllocZeroed(sizeof(INFLATESTEPS));
        if (inflater)
            reader->inflater = new (inflater) INFLATESTEPS(place.stored);
        reader->failed = inflater == nullptr;
    } else {
        // Uncompressed bytes go straight into a zeroed movable block of the stored size, and each
        // step fills it in place.
        reader->raw = MovableAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, place.stored);
        reader->failed = reader->raw == nullptr;
    }
    return reader;
}

// True while there is more to read, so a caller loops until false and then learns the outcome from
// failed.
bool StepPayloadReader(const BLOCKSET* set, PAYLOADREADER* reader, uint32_t budget)
{
    if (reader == nullptr || reader->failed)
        return false;
    const PAYLOADPLACE& place = reader->place;
    while (budget > 0) {
        if (reader->inflater ? reader->inflater->Done() : reader->done >= place.stored)
            return false;
        // Takes the smallest of budget, CHUNK and what is left. A 150 KiB budget on a fresh 200
        // KiB payload reads 64, 64 and 22 KiB, then returns true.
        const uint32_t want = std::min({budget, CHUNK, place.stored - reader->done});
        if (reader->inflater) {
            uint8_t buffer[CHUNK];
            if (!ReadAt(set, place.at + reader->done, buffer, want) || !reader->inflater->Feed(buffer, want)) {
                reader->failed = true;
                return false;
            }
        } else {
            GlobalLockGuard<uint8_t> raw(reader->raw);
            if (!raw || !ReadAt(set, place.at + reader->done, raw.get() + reader->done, want)) {
                reader->failed = true;
                return false;
            }
        }
        reader->done += want;
        budget -= want;
    }
    // Reports whether another call would still have work to do.
    return reader->inflater ? !reader->inflater->Done() : reader->done < place.stored;
}

// -1 when there is no reader.
int32_t PayloadReaderIndex(const PAYLOADREADER* reader) { return reader ? reader->index : -1; }

HGLOBAL FinishPayloadReader(const BLOCKSET* set, PAYLOADREADER* reader)
{
    if (reader == nullptr)
        return nullptr;
    // An unlimited budget drains the reader in one call, and the empty body suffices because the
    // step does all the work.
    while (StepPayloadReader(set, reader, UINT32_MAX)) {
    }
    GlobalBlockGuard payload;
    if (!reader->failed) {
        if (reader->inflater) {
            // The inflated length is discarded here, and ReadAppletPictures takes sizes from
            // GlobalSize instead.
            unsigned long length = 0;
            payload.reset(reader->inflater->Finish(&length));
        } else {
            payload.reset(reader->raw);
            // Cleared so the destructor run by FreePayloadReader does not free the block the guard
            // now holds.
            reader->raw = nullptr;
        }
    }
    FreePayloadReader(reader);
    return payload.release();
}

void FreePayloadReader(PAYLOADREADER* reader)
{
    if (reader == nullptr)
        return;
    // The destructor runs first, then the heap memory is released, matching the placement new in
    // StartPayloadReader.
    reader->~PAYLOADREADER();
    HeapRelease(reader);
}

HGLOBAL ReadBlockPayload(const BLOCKSET* set, const BLOCK& block)
{
    const PAYLOADPLACE place = BlockPayloadPlace(block);
    if (place.stored == 0)
        return nullptr;
    // A null reader from Start passes through Finish as a null payload.
    return FinishPayloadReader(set, StartPayloadReader(set, place, block.number));
}

bool ReadAppletPictures(const BLOCKSET* set, BLOCK& block)
{
    const uint32_t needs = PAYLOAD_PICTURE | ((block.appl.flags & BLOCK_COMPRESSED) ? PAYLOAD_COMPRESSED : 0);
    for (int32_t i = 0; i < block.pictureCount; ++i) {
        APPLETOBJECT object{};
        GetAppletObject(block.pictures, i, &object);
        // Objects that already hold data are skipped, so a repeated call reads only what is
        // missing.
        if (object.data == nullptr) {
            object.data = FinishPayloadReader(
                set, StartPayloadReader(set, PAYLOADPLACE{object.storedAt, object.storedSize, needs}, block.number));
            // A picture whose header promises more than its data hold is
            // refused before anything reads its pixels.
            if (object.data != nullptr && !DibIsValid(object.data)) {
                MovableFree(object.data);
                object.data = nullptr;
            }
            // One bad picture undoes them all. Earlier ones are freed, and this one was never put
            // back, so its object has no data.
            if (object.data == nullptr) {
                FreeAppletPictures(block);
                return false;
            }
            object.size = static_cast<uint32_t>(GlobalSize(object.data));
            PutAppletObject(block.pictures, i, &object);
        }
    }
    return true;
}

void FreeAppletPictures(BLOCK& block)
{
    for (int32_t i = 0; i < block.pictureCount; ++i) {
        APPLETOBJECT object{};
        GetAppletObject(block.pictures, i, &object);
        // Only objects with a stored size came from the file, and the others keep their data.
        if (object.storedSize != 0 && object.data != nullptr) {
            MovableFree(object.data);
            object.data = nullptr;
            PutAppletObject(block.pictures, i, &object);
        }
    }
}

bool ReadShowBytes(const BLOCKSET* set, uint64_t at, void* buffer, uint32_t bytes)
{
    // Offsets above 0x7FFFFFFF are refused before the narrowing cast.
    return at <= 0x7FFFFFFF && ReadAt(set, static_cast<uint32_t>(at), buffer, bytes);
}

void CloseShowFile(BLOCKSET* set)
{
    if (set->showFileOpen)
        _lclose(set->showFile);
    // Cleared on every call, so later reads fail and a second close is skipped.
    set->showFileOpen = 0;
}
