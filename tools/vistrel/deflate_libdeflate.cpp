/*
 * Compresses a payload into a zlib stream with libdeflate, sizing the output to the library's
 * worst-case bound and then shrinking it to the real length; 0 bytes means failure.
 */
#include <libdeflate.h>

#include "deflate.h"

bool DeflatePayload(const ShowBytes& data, int level, ShowBytes* stream)
{
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(level);
    if (compressor == nullptr)
        return false;
    stream->resize(libdeflate_zlib_compress_bound(compressor, data.size()));
    const size_t size = libdeflate_zlib_compress(compressor, data.data(), data.size(), stream->data(), stream->size());
    libdeflate_free_compressor(compressor);
    stream->resize(size);
    return size != 0;
}
