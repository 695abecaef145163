// The zlib streams of compressed payloads, at a level from 1 (fastest) to 12
// (smallest): libdeflate on Linux (deflate_libdeflate.cpp), several times
// faster than zlib at the same ratio. The player inflates any zlib stream.
#pragma once

#include "show/writer.h"

bool DeflatePayload(const ShowBytes& data, int level, ShowBytes* stream);
