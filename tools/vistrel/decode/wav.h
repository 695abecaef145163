// WAV files read by the tool itself where no library does it for it (the
// Windows build): PCM of 8 to 32 bits and IEEE float, plain or in the
// extensible format, as the 8- or 16-bit PCM the player takes, converted
// as libsndfile converts them on Linux, so that both tools store the same
// samples.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "decode/decode.h"

enum class WAVREAD { NotWav, Read, Damaged };

// `problem` says what is wrong when the file is a damaged or unplayable WAV.
WAVREAD ReadWav(const std::vector<uint8_t>& file, PCMSOUND* sound, std::string* problem);
