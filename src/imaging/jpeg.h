// Pictures stored as JPEG streams: the frame's size read from the stream's
// own markers, the limits a picture must keep before anything decodes it,
// and the packed 24-bit DIB it becomes. The decoding itself is the
// platform's (jpegDecoder): the Windows Imaging Component in the player
// (jpeg_wic.cpp); none natively, where tests and the tools install their
// own.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/kernel.h"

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
