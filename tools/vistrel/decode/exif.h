// The two EXIF fields the builder uses, read from a JPEG's APP1 segment by
// the tool itself where the platform's metadata readers differ by version
// (the Windows build): the orientation and the date the picture was taken.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct EXIFFIELDS {
    int orientation = 1;   // 1 to 8
    std::string taken;     // DateTimeOriginal, else DateTime, as the file gives it
};

// Reads the fields from the start of a JPEG file; the defaults for anything
// missing, damaged or out of bounds.
EXIFFIELDS ReadJpegExif(const uint8_t* bytes, size_t size);
