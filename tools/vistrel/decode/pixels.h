// What the Windows decoders' pixels go through before the builder takes
// them, in code of the tool's own (tested natively): turning a picture
// upright by its EXIF orientation, flattening its transparency over a
// background, cutting rows out of a DIB, composing an animated GIF's frames
// by their disposal, and the date of an EXIF date field.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "decode/decode.h"

// Blue, green, red, alpha rows of width x height turned upright by an EXIF
// orientation (1 to 8; anything else is 1): 4 bytes a pixel in `bytes`.
PIXELS OrientBgra(std::vector<uint8_t> bgra, int width, int height, int orientation);

// The pixels of `bgra` over `background`, as the bottom-up rows of a 24-bit
// DIB, `stride` bytes apart.
void FlattenBgra(const PIXELS& bgra, COLORREF background, uint8_t* rows, size_t stride);

// The top-down red, green, blue rows of `crop` of a 24-bit DIB.
PIXELS CropDibRows(const BITMAPINFOHEADER* dib, RECT crop);

// One frame of an animated GIF as its file gives it.
struct GIFFRAME {
    int left = 0, top = 0, width = 0, height = 0;
    int disposal = 0;   // 2: the area goes back to transparent, 3: to what was before
    int delayMs = 0;
    std::vector<uint8_t> bgra;   // straight alpha; 0 where the frame is transparent
};
struct GIFFRAMES {
    int width = 0, height = 0;   // the logical screen
    uint32_t loops = 0;
    std::vector<GIFFRAME> frames;
};

// Each frame as a viewer shows it: drawn over what the frames before left
// by their disposal, RGBA.
ANIMATEDPIXELS ComposeGifFrames(const GIFFRAMES& gif);

// "2019:07:14 18:32:10" (and what follows it) as "2019-07-14"; empty when
// the text does not start with a date.
std::string ExifDate(const std::string& value);
