// Payloads on demand. The loader keeps, for each picture, animation and
// applet picture, where its payload lies in the show file; the payload is
// read (and inflated, and a JPEG picture decoded) when its block starts and
// freed when the block is released. The show file stays open in the
// BLOCKSET for the saver's life. A reader can also go in steps, so that the
// next picture is made ready while the current slide waits.
#pragma once

#include <cstdint>

#include "show/block.h"

// What a stored payload needs on its way to memory.
constexpr uint32_t PAYLOAD_COMPRESSED = 0x1;   // a zlib stream
constexpr uint32_t PAYLOAD_JPEG = 0x2;         // a JPEG picture, decoded into a packed DIB
constexpr uint32_t PAYLOAD_PICTURE = 0x4;      // must be a valid packed DIB
constexpr uint32_t PAYLOAD_FIT = 0x8;          // a picture scaled to fit the set's display
constexpr uint32_t PAYLOAD_FILL = 0x10;        // ... or to cover it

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
// Ends the reader: reads what is left, decodes a JPEG picture, checks a
// picture and scales one that asks to be fitted to the set's display (when
// it has one, and leaves it as stored when it cannot be scaled); the
// payload (the caller owns it), or none when it is damaged.
// The reader is freed either way.
HGLOBAL FinishPayloadReader(const BLOCKSET* set, PAYLOADREADER* reader);
void FreePayloadReader(PAYLOADREADER* reader);

// The whole payload of a block at once; none when the block has none in
// the file, or it is damaged.
HGLOBAL ReadBlockPayload(const BLOCKSET* set, const BLOCK& block);
// Reads an applet block's pictures into its picture list (each object's
// data and inflated size); false when one is damaged, with none left read.
bool ReadAppletPictures(const BLOCKSET* set, BLOCK& block);
// Frees what ReadAppletPictures read; the objects keep their places.
void FreeAppletPictures(BLOCK& block);

// Reading ahead: the payload of block `index` of the show is made ready in
// steps of `budget` stored bytes (a JPEG picture decoded in the last); a
// read of another block is given up first. True while there is more to do.
bool ReadAhead(BLOCKSET* set, const BLOCK& block, int32_t index, uint32_t budget);
// The payload of block `index`: what was read ahead for it (finished now
// when it was still being read), else read at once; the caller owns it.
// Anything read ahead for another block is given up.
HGLOBAL TakeBlockPayload(BLOCKSET* set, const BLOCK& block, int32_t index);
// Gives up what is read ahead.
void EndReadAhead(BLOCKSET* set);

// Closes the show file and ends a read-ahead, for the set's end.
void CloseShowFile(BLOCKSET* set);
