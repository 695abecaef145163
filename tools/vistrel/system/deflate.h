// The zlib streams of compressed payloads, at a level from 1 (fastest) to 12
// (smallest; zlib's own levels end at 9, and the levels above mean 9).
// zlib on every platform, the same version from the system's packages, so
// that the Linux and the Windows tool write the same bytes.
#pragma once

#include "show/writer.h"

bool DeflatePayload(const ShowBytes& data, int level, ShowBytes* stream);
