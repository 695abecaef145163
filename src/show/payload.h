// Payloads on demand. The loader keeps, for each picture, animation and
// applet picture, where its payload lies in the show file; the payload is
// read (and inflated) when its block starts and freed when the block is
// released. The show file stays open in the BLOCKSET for the saver's life.
// A reader can also go in steps, so that the next picture is read while the
// current slide waits. What a picture then needs to be shown (a JPEG
// stream decoded, the picture fitted to a screen) is the player's
// (player/payloads.h).
#pragma once

#include <cstdint>

#include "show/block.h"

// A payload read from the show file in steps.
struct PAYLOADREADER;

// What a stored payload needs on its way to memory.
constexpr uint32_t PAYLOAD_COMPRESSED = 0x1;   // a zlib stream
constexpr uint32_t PAYLOAD_JPEG = 0x2;         // a JPEG picture, decoded into a packed DIB
constexpr uint32_t PAYLOAD_PICTURE = 0x4;      // must be a valid packed DIB
constexpr uint32_t PAYLOAD_FIT = 0x8;          // a picture scaled to fit the screen it plays on
constexpr uint32_t PAYLOAD_FILL = 0x10;        // ... or to cover it
constexpr uint32_t PAYLOAD_MOTION = 0x20;      // a picture that moves: 32-bit pixels at the size its path needs
// A JPEG's EXIF orientation less one, which it is turned by once decoded.
constexpr uint32_t PAYLOAD_ORIENTATION = 0x700;
constexpr int PAYLOAD_ORIENTATION_SHIFT = 8;

// Where one payload lies and what it needs.
struct PAYLOADPLACE {
    uint32_t at;        // in the show file
    uint32_t stored;    // bytes
    uint32_t needs;     // PAYLOAD_*
};

// The place of a block's own payload (pictures and animations); stored 0
// for a block whose payload was read at load.
PAYLOADPLACE BlockPayloadPlace(const BLOCK& block);

// Starts reading a payload from the set's show file; none without memory
// or without an open show file. `index` names the block it is for.
PAYLOADREADER* StartPayloadReader(const BLOCKSET* set, PAYLOADPLACE place, int32_t index);
// Reads (and inflates) up to `budget` more stored bytes; false when the
// reader is done, or failed.
bool StepPayloadReader(const BLOCKSET* set, PAYLOADREADER* reader, uint32_t budget);
// The block the reader is for.
int32_t PayloadReaderIndex(const PAYLOADREADER* reader);
// Ends the reader: reads what is left; the payload as stored, inflated
// (the caller owns it), or none when it is damaged. The reader is freed
// either way.
HGLOBAL FinishPayloadReader(const BLOCKSET* set, PAYLOADREADER* reader);
void FreePayloadReader(PAYLOADREADER* reader);

// The whole payload of a block at once, as stored (inflated); none when
// the block has none in the file, or it is damaged.
HGLOBAL ReadBlockPayload(const BLOCKSET* set, const BLOCK& block);
// Reads an applet block's pictures into its picture list (each object's
// data and inflated size); false when one is damaged (it does not inflate,
// or is not a valid packed DIB), with none left read.
bool ReadAppletPictures(const BLOCKSET* set, BLOCK& block);
// Frees what ReadAppletPictures read; the objects keep their places.
void FreeAppletPictures(BLOCK& block);

// `bytes` of the show file at `at` (the music's tracks, read as they play);
// false unless all of them were read.
bool ReadShowBytes(const BLOCKSET* set, uint64_t at, void* buffer, uint32_t bytes);

// Closes the show file, for the set's end.
void CloseShowFile(BLOCKSET* set);
