#include <zlib.h>

#include <algorithm>
#include <cstdint>

#include "system/deflate.h"

bool DeflatePayload(const ShowBytes& data, int level, ShowBytes* stream)
{
    // zlib's levels end at 9: the levels above it mean its smallest.
    const int zlibLevel = std::clamp(level, 1, Z_BEST_COMPRESSION);
    // zlib's lengths are 32 bits on Windows.
    if (data.size() > UINT32_MAX / 2)
        return false;
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    stream->resize(size);
    if (compress2(stream->data(), &size, data.data(), static_cast<uLong>(data.size()), zlibLevel) != Z_OK)
        return false;
    stream->resize(size);
    return true;
}
