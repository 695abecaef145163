// Pictures stored as JPEG streams: the frame's size read from the stream's
// own markers, the limits a picture must keep before anything decodes it,
// and the packed 24-bit DIB it becomes. The decoding itself is the
// platform's (jpegDecoder): the Windows Imaging Component in the player
// (jpeg_wic.cpp); none natively, where tests and the tools install their
// own.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/bytereader.h"
#include "platform/kernel.h"

// Walks the segments of a JPEG stream's header, before its first scan, in
// order: `visit(marker, body)` gets each segment that has a length, its
// body being the bytes after the length field, and returns true to stop
// the walk. True when a visit stopped it; false at a stream that does not
// start as a JPEG, a damaged marker, a length past the stream, the scan
// or the stream's end. Fill bytes and the markers without a length are
// stepped over.
template <typename Visit>
bool WalkJpegSegments(BYTEREADER jpeg, Visit visit)
{
    if (jpeg.size() < 4 || jpeg.BigU16(0) != 0xFFD8)
        return false;
    jpeg.Seek(2);
    while (jpeg.left() >= 4) {
        const uint64_t at = jpeg.at();
        const uint8_t marker = jpeg.U8(at + 1);
        if (jpeg.U8(at) != 0xFF)
            return false;
        if (marker == 0xFF) {
            jpeg.Skip(1);
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            jpeg.Skip(2);
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA)
            return false;
        const uint32_t length = jpeg.BigU16(at + 2);
        if (length < 2 || length > jpeg.left() - 2)
            return false;
        if (visit(marker, jpeg.Part(at + 4, length - 2)))
            return true;
        jpeg.Skip(2 + uint64_t{length});
    }
    return false;
}

// The width and height of the first frame (SOF marker) of a JPEG stream,
// found by walking its markers within `bytes`; false when the stream does
// not start as a JPEG or no frame header is found within it.
bool GetJpegFrameSize(const uint8_t* jpeg, size_t bytes, int* width, int* height);

// Decodes the whole JPEG stream into top-down rows of blue, green, red
// bytes, `stride` bytes apart (the rows of a picture of exactly width x
// height); false when it cannot.
struct JPEGDECODER {
    bool (*decode)(const uint8_t* jpeg, size_t bytes, int width, int height, uint8_t* rows, size_t stride);
};
extern const JPEGDECODER* jpegDecoder;
extern const JPEGDECODER noJpegDecoder;

// A packed 24-bit DIB of the JPEG picture; none when its frame cannot be
// found, has no pixels, would take more than the inflate limit, or the
// decoder fails.
HGLOBAL DecodeJpegPicture(const uint8_t* jpeg, size_t bytes);
