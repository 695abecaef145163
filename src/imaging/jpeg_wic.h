// JPEG pictures decoded by the Windows Imaging Component (windowscodecs,
// reached through COM, part of every supported Windows).
#pragma once

#include "imaging/jpeg.h"

extern const JPEGDECODER wicJpegDecoder;
